#!/usr/bin/env bash
# Installs the Debian packages TEV needs to build and test (only those missing),
# then configures and builds into the given build directory.
# Usage: scripts/setup.sh BUILD_DIR [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build directory}; shift

packages=(g++ cmake ninja-build pkg-config libncurses-dev googletest libgtest-dev
          libarchive-dev libxxhash-dev tmux zip unzip jlha-utils arc unar rclone openssh-client
          tar gzip bzip2 xz-utils zstd lz4 ncompress 7zip cpio genisoimage dpkg rpm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
fi

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
cmake -S "$root" -B "$root/$build" -G Ninja "$@" >&2
cmake --build "$root/$build" -j "$jobs" >&2
