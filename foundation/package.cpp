/*
 * Compares the package's mark and ends the program on a mismatch.
 */
#include "foundation/package.h"

#include "foundation/fatal_error.h"

void CheckReady(const Package& package) {
  if (!package.IsReady()) FatalError("Package not ready!\n");
}
