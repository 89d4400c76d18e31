#!/usr/bin/env bash
# Copying a tree of 20,000 small files in 100 directories (0 to 4,095 bytes each, half of the
# names long names) with tev's copy command, beside `cp -a` of the same tree, in the same run.
# tev runs in a detached tmux session on D:\SRC: Alt-C, "D:\OURS" typed as the destination,
# and the copy is timed from the Enter that confirms the dialog to the screen that shows it
# done (the dialog gone, D:\OURS a shown path), its questions answered at once (the time
# between seeing a question and answering it is left out). cp -a is typed into a plain shell
# in the same kind of session and timed from its Enter to the shell's marker after it. Both
# write to a fresh destination in the same file system, after `sync`, alternating which runs first;
# each copy is compared with the source (diff -r, and names, kinds, modes, sizes, stamps to
# the nanosecond and owners) and removed.
#
# RESULT copy_small_tree: tev's median over cp -a's (target 1.3). Exits with 1 when a copy is
# wrong or the ratio misses its target.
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
socket="tevcopysmall$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/lib/tmux_rounds.sh"
source "$(dirname "$0")/lib/write_rounds.sh"

ok=1 wrong=0
make_small_tree "$work/SRC"
echo "tree: $(find "$work/SRC" -type f | wc -l) files in $(find "$work/SRC" -mindepth 1 -type d | wc -l) directories, $(du -sh "$work/SRC" | cut -f1) in $work"
copy_rounds "$rounds" "$limit" "cp -a SRC PEER"
report_rounds copy_small_tree "tev copy (Alt-C)" "cp -a" "$target"
[ "$wrong" = 0 ] || echo "copy_small_tree: a copy was wrong or failed (see above)"
[ "$ok" = 1 ] && [ "$wrong" = 0 ]
