#!/usr/bin/env bash
# Copying 20 files of 200 MiB (random bytes, 4,000 MiB in all) with tev's copy command, beside
# `cp -a` of the same directory, in the same run. tev runs in a detached tmux session on
# D:\SRC: Alt-C, "D:\OURS" typed as the destination, and the copy is timed from the Enter that
# confirms the dialog to the screen that shows it done (the dialog gone, D:\OURS a shown
# path), its questions answered at once (the time between seeing one and answering it is left
# out). cp -a is typed into a plain shell in the same kind of session and timed from its Enter
# to the shell's marker after it. Before each timed copy: `sync`, and the page cache dropped
# (echo 3 > /proc/sys/vm/drop_caches) where that is permitted, so both read their source from
# the disk (the report says when it is not); the two alternate which runs first. Each copy is
# compared with the source (diff -r, and names, modes, sizes, stamps to the nanosecond and
# owners) and removed before the next, so at most twice the data is on the disk at once; the
# benchmark is skipped (exit 1) when less than three times the data is free.
#
# RESULT copy_big_files: tev's median over cp -a's (target 1.2). Exits with 1 when a copy is
# wrong, when there is not room, or when the ratio misses its target.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
rounds=${ROUNDS:-3}
limit=${LIMIT:-600}
files=${FILES:-20}
mib=${MIB:-200}
target=1.2
work=$(mktemp -d "${TEV_BENCH_DIR:-${TMPDIR:-/tmp}}/tev-bench-XXXXXX")
socket="tevcopybig$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/lib/tmux_rounds.sh"
source "$(dirname "$0")/lib/write_rounds.sh"

require_free $((3 * files * mib * 1024 * 1024)) "copying $files files of $mib MiB" || exit 1
if can_drop_caches; then
  drop_caches=1
  echo "the page cache is dropped before each timed copy"
else
  drop_caches=0
  echo "the page cache may not be dropped here (not root, or /proc/sys is read-only): each copy reads" \
    "what the cache still holds of its source; only sync runs before it"
fi

ok=1 wrong=0
mkdir "$work/SRC"
for i in $(seq -w 1 "$files"); do head -c "${mib}M" /dev/urandom >"$work/SRC/BIG$i.BIN"; done
echo "source: $files files of $mib MiB, $(du -sh "$work/SRC" | cut -f1) in $work"
copy_rounds "$rounds" "$limit" "cp -a SRC PEER"
report_rounds copy_big_files "tev copy (Alt-C)" "cp -a" "$target"
[ "$wrong" = 0 ] || echo "copy_big_files: a copy was wrong or failed (see above)"
[ "$ok" = 1 ] && [ "$wrong" = 0 ]
