// The two switches of the terminal and what the environment adds to them.
#include "platform/console/console_options.h"

#include <cstdlib>

namespace {
bool mouseWanted = true;
bool coloursWanted = true;

bool SetAndNotEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}
}  // namespace

void SetMouseWanted(bool wanted) { mouseWanted = wanted; }
void SetColoursWanted(bool wanted) { coloursWanted = wanted; }

namespace console {

bool MouseWanted() {
#ifdef TEV_TEST_SEAMS
  // The terminal tests' stand-in for --no-mouse, which the program's options provide.
  if (SetAndNotEmpty("TEV_TEST_NO_MOUSE")) return false;
#endif
  return mouseWanted;
}

bool ColoursWanted() { return coloursWanted && !SetAndNotEmpty("NO_COLOR"); }

}  // namespace console
