// The key_decoder fuzz target, compiled for replaying its seeds and kept findings.
#define TEV_FUZZ_REPLAY 1
#include "fuzz/fuzz_key_decoder.cpp"
