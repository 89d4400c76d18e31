// The unsqueeze fuzz target, compiled for replaying. The stand-in archivers are a program,
// not a library: the decoder it tests is compiled in here.
#define TEV_FUZZ_REPLAY 1
#include "archivers/arc_squeeze.cpp"
#include "fuzz/fuzz_unsqueeze.cpp"
