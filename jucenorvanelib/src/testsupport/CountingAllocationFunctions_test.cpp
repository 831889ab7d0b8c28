// The jucenorvanelib test program's replaced global allocation functions, so that any of its tests
// can count allocations with Norvane::testing::AllocationCounter. Once per test program.
#include "basictools/testsupport/AllocationCounter.h"

KESTREL_COUNTING_ALLOCATION_FUNCTIONS
