// The two switches of the terminal and what the environment adds to them.
#include "platform/console/console_options.h"

#include <cstdlib>

namespace {
bool mouseWanted = true;
// -1 while nobody chose: then NO_COLOR decides.
int coloursChosen = -1;

bool SetAndNotEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}
}  // namespace

void SetMouseWanted(bool wanted) { mouseWanted = wanted; }
void SetColoursWanted(bool wanted) { coloursChosen = wanted ? 1 : 0; }

namespace console {

bool MouseWanted() {
#ifdef TEV_TEST_SEAMS
  // The terminal tests' stand-in for --no-mouse, which the program's options provide.
  if (SetAndNotEmpty("TEV_TEST_NO_MOUSE")) return false;
#endif
  return mouseWanted;
}

// A choice the user made in the settings wins over NO_COLOR, as that convention asks of
// configuration files; without one, NO_COLOR set and not empty turns colours off.
bool ColoursWanted() { return coloursChosen >= 0 ? coloursChosen == 1 : !SetAndNotEmpty("NO_COLOR"); }

}  // namespace console
