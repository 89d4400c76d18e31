// The stall seam of the terminal tests: the variable read once, the pause a short sleep.
#include "platform/dos/dos_test_stall.h"

#include <time.h>

#include <cstdlib>
#include <string>

namespace dos {

// Only test builds read the variable: an installed program never waits on an environment.
#ifdef TEV_TEST_SEAMS
bool StallsAt(std::string_view hostName) {
  static const char* const at = std::getenv("TEV_TEST_STALL_AT");
  return at != nullptr && *at != '\0' && hostName == at;
}
#else
bool StallsAt(std::string_view) { return false; }
#endif

void StallAMoment() {
  const struct timespec pause = {0, 10 * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

}  // namespace dos
