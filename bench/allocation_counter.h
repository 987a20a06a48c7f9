#pragma once

// Counts the heap allocations of this process (malloc, calloc, realloc and the aligned
// forms, which operator new goes through), so that a benchmark can show that a path makes
// none.
long long HeapAllocations();
