// The jucenorvanelib test program's replaced allocation functions, which let AllocationCounter count
// heap allocations. Exactly one source file of a test program may hold them.
#include "basictools/testsupport/AllocationCounter.h"

KESTREL_COUNTING_ALLOCATION_FUNCTIONS
