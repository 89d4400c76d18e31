/*
 * Keeps one hook pointer shared by registration and the fatal exit, so a later registration
 * replaces the earlier one.
 */
#include "foundation/fatal_error.h"

#include <cstdio>
#include <cstdlib>

namespace {
void (*restoreHook)() = nullptr;
}

void SetFatalRestoreHook(void (*hook)()) { restoreHook = hook; }

void FatalError(const char* message) {
  if (void (*hook)() = restoreHook) {
    restoreHook = nullptr;  // a failure inside the hook must not loop
    hook();
  }
  std::fputs("\n\aFatal Error: ", stderr);
  if (message != nullptr) {
    std::fputs(message, stderr);
    std::fputs("\n", stderr);
  }
  std::fputs("Abnormal program termination\r\n", stderr);
  // _Exit need not flush stdio buffers, so the report is pushed out first.
  std::fflush(stderr);
  std::_Exit(3);
}

void UndefinedVirtual() { FatalError("Undefined virtual"); }
