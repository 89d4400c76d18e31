#!/usr/bin/env bash
# Builds TEV with its tests (installing what is missing) and runs every test.
# With --sanitize the build uses AddressSanitizer and UndefinedBehaviorSanitizer
# in a build directory of its own. CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL, when
# set, bound the jobs of the build and of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=build-test
args=(-DCMAKE_BUILD_TYPE=Debug -DTEV_TESTS=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  args+=(-DTEV_SANITIZE=ON)
  # The terminal libraries keep some memory to the end; sanitized programs run slower, so
  # the terminal tests wait longer.
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
  export TEV_TEST_TIMEOUT_SCALE=4
  # Alt-letters arrive as Esc and the letter; a slow program gets longer to see them as one.
  export ESCDELAY=200
fi
"$root/scripts/setup.sh" "$build" "${args[@]}"
cd "$root/$build"
ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"
