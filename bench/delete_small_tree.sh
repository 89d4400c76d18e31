#!/usr/bin/env bash
# Deleting a tree of 20,000 small files in 100 directories (the tree of copy_small_tree) with
# tev's delete command, beside `rm -rf` of the same tree, in the same run. Each round makes two
# fresh copies of the tree (cp -a, untimed), OURS and PEER. tev runs in a detached tmux session
# on D:\OURS: Alt-D, mask *.*, and the delete is timed from the Enter that confirms the dialog
# to the screen that shows it done (the dialog gone, the path row counting no file), the
# question ("will be destroyed!") answered with Y at once (the time between seeing it and
# answering is left out; the counting before it is tev's work and counted). `rm -rf PEER` is
# typed into a plain shell in the same kind of session and timed from its Enter to the shell's
# marker after it. Both after `sync`, alternating which runs first; OURS must be left empty
# and PEER gone.
#
# RESULT delete_small_tree: tev's median over rm -rf's (target 1.3). Exits with 1 when a
# delete is wrong or the ratio misses its target.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
rounds=${ROUNDS:-5}
limit=${LIMIT:-300}
target=1.3
# In memory (/dev/shm) unless TEV_BENCH_DIR says where: on this shared machine the disk's
# journal and write-back vary tenfold between rounds, and would drown both programs' figures.
base=${TEV_BENCH_DIR:-/dev/shm}
[ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/tev-bench-XXXXXX")
socket="tevdeletesmall$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/lib/tmux_rounds.sh"
source "$(dirname "$0")/lib/write_rounds.sh"

ok=1 wrong=0
make_small_tree "$work/SRC"
echo "tree: $(find "$work/SRC" -type f | wc -l) files in $(find "$work/SRC" -mindepth 1 -type d | wc -l) directories, $(du -sh "$work/SRC" | cut -f1) in $work"
delete_rounds "$rounds" "$limit" "rm -rf PEER"
report_rounds delete_small_tree "tev delete (Alt-D)" "rm -rf" "$target"
[ "$wrong" = 0 ] || echo "delete_small_tree: a delete was wrong or failed (see above)"
[ "$ok" = 1 ] && [ "$wrong" = 0 ]
