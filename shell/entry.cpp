#include "shell/entry.h"

#include "shell/global_objects.h"

int RunTev(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
