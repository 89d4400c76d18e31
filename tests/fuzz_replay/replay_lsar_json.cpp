// The lsar JSON fuzz target, compiled for replaying. The stand-in archivers are a program,
// not a library: the reader it tests is compiled in here.
#define TEV_FUZZ_REPLAY 1
#include "archivers/json_value.cpp"
#include "fuzz/fuzz_lsar_json.cpp"
