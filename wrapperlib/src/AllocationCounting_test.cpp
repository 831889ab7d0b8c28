// The counting allocation functions of the wrapperlib_tests program, so that its tests can show
// with Norvane::testing::AllocationCounter that real-time paths allocate nothing. Exactly one file
// of a test program may hold them: this one.
#include "basictools/testsupport/AllocationCounter.h"

KESTREL_COUNTING_ALLOCATION_FUNCTIONS
