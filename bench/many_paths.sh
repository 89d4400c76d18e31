#!/usr/bin/env bash
# Many paths on the command line: tev started on MANY directories (default 4,000), timed from
# the session's start to the first screen that shows the path list, per path, over the same
# per path for FEW directories (default 400). The directories are side by side in one
# directory, each holding one file, as a user's `tev */` names them; the screen must show
# the first path and count one file on it. A start that grows with the square of the paths
# (each path making the rows of all paths before it again, or reading its parent's names
# again) shows as a ratio near MANY/FEW; a linear one as about 1. Best of ROUNDS (default 3).
#
# RESULT many_paths: per-path time for MANY over per-path time for FEW (target 1.5). Exits
# with 1 on a wrong screen or when the ratio misses its target.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
many=${MANY:-4000}
few=${FEW:-400}
rounds=${ROUNDS:-3}
target=1.5
# In memory (/dev/shm) unless TEV_BENCH_DIR says where: a busy /tmp (other programs' files
# coming and going) has its names read again at every path, which is not what is timed here.
base=${TEV_BENCH_DIR:-/dev/shm}
[ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d -p "$base")
socket="tevpaths$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/lib/tmux_rounds.sh"

for n in "$few" "$many"; do
  mkdir -p "$work/t$n"
  (cd "$work/t$n" && seq 1 "$n" | awk '{printf "dir%05d\n", $1}' | xargs mkdir &&
    for d in dir*; do : >"$d/f"; done)
done
# Settled: a directory changed within the last seconds has its names read again each time.
sleep 3

# Prints the microseconds of one start on the n directories of t$n.
round() {
  local n=$1 start
  start=$(now)
  new_session 160 50 "cd '$work/t$n' && exec '$build/tev' dir*"
  wait_screen 'DIR00001 +\*\.\*' 120
  echo $((($(now) - start) / 1000))
  tmux -L "$socket" kill-server 2>/dev/null || true
}

best() {
  local n=$1 b="" t i
  for i in $(seq 1 "$rounds"); do
    t=$(round "$n")
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
  done
  echo "$b"
}

few_us=$(best "$few")
many_us=$(best "$many")
ratio=$(awk -v a="$many_us" -v b="$few_us" -v m="$many" -v f="$few" 'BEGIN {printf "%.2f", (a / m) / (b / f)}')
echo "start on $few paths: $((few_us / 1000)) ms ($((few_us / few)) us a path)"
echo "start on $many paths: $((many_us / 1000)) ms ($((many_us / many)) us a path)"
echo "RESULT many_paths ratio=$ratio target=$target"
awk -v r="$ratio" -v t="$target" 'BEGIN {exit !(r <= t)}'
