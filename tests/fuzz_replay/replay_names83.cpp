// The names83 fuzz target, compiled for replaying its seeds and kept findings.
#define TEV_FUZZ_REPLAY 1
#include "fuzz/fuzz_names83.cpp"
