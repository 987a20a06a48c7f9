#pragma once

// Puts the stand-in host's process-wide state back as a fresh process has it (undo stack,
// animate mode, ticks per frame, drawing record, the module-wide flags of the controllers
// linked into this program), so that every input runs from the same start.
void ResetHostState();
