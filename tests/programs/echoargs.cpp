// A child program for the tests of RunProgram: writes each argument as "<arg>" on standard
// output, then "to stderr" on standard error; an argument "exit=N" ends it with code N.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int code = 0;
  for (int i = 1; i < argc; ++i) {
    std::printf("<%s>", argv[i]);
    if (std::strncmp(argv[i], "exit=", 5) == 0) code = std::atoi(argv[i] + 5);
  }
  std::printf("\n");
  std::fflush(stdout);
  std::fprintf(stderr, "to stderr\n");
  return code;
}
