#pragma once

// Symbols of the host's core library, as seen by the host program and by plug-in modules.
#define HOST_API __attribute__((visibility("default")))
