// Counts the heap allocations of the program's own code (everything linked into the
// executable, the runtime libraries included): the replaced global operator new, and the C
// runtime's malloc, calloc, realloc and _strdup, whose entries in the executable's import
// table are redirected through counters when the program starts. Allocations inside system
// libraries are not counted.
#pragma once

namespace bench {

// Allocations so far (operator new and the C allocators together).
long long AllocationCount();

}  // namespace bench
