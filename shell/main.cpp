// The entry point: runs the program on the paths of its command line.
#include "shell/entry.h"

int main(int argc, char** argv) { return RunTev(argc, argv); }
