#!/usr/bin/env bash
# Builds TEV (installing what is missing) and starts it on the given paths,
# or on the current directory when none is given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEV_TESTS=OFF
exec "$root/build/tev" "$@"
