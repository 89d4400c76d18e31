/*
 * Sends reports either to a memory buffer or straight to standard error, depending on one flag.
 */
#include "text/deferred_errors.h"

#include <iostream>
#include <sstream>

namespace {

// Built on first use, so even a report made during static initialization finds a live stream.
std::ostringstream& Held() {
  static std::ostringstream held;
  return held;
}

bool holdingErrors = false;

}  // namespace

std::ostream& DeferredErrors() {
  if (holdingErrors) return Held();
  return std::cerr;
}

void HoldErrors(bool holding) {
  holdingErrors = holding;
  if (!holding) FlushDeferredErrors();
}

void FlushDeferredErrors() {
  std::string text = Held().str();
  if (text.empty()) return;
  std::cerr << text << std::flush;
  // Emptied after writing, so a second flush repeats nothing.
  Held().str("");
}
