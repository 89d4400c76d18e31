#!/usr/bin/env bash
# Copying a sparse file of 5 GiB (4 MiB of data in four pieces at its start, at 1 GiB, near
# 3 GiB and at its end; holes between) with tev's copy command, beside `cp -a --sparse=auto`
# of the same directory, in the same run. tev runs in a detached tmux session on D:\SRC:
# Alt-C, "D:\OURS" typed as the destination, and the copy is timed from the Enter that
# confirms the dialog to the screen that shows it done (the dialog gone, D:\OURS a shown
# path), its questions answered at once (the time between seeing one and answering it is left
# out). cp is typed into a plain shell in the same kind of session and timed from its Enter to
# the shell's marker after it. Both after `sync`, alternating which runs first. Each copy is
# compared with the source (cmp, and name, mode, size, stamp to the nanosecond, owner), its
# allocated blocks are reported beside the source's, and it is removed before the next. As cp
# takes a few milliseconds, the report also gives what the timing costs by itself (the shell's
# `true`, tev's copy of one small file).
#
# RESULT copy_sparse: tev's median over cp's (target 1.5). Exits with 1 when a copy is wrong,
# when there is not room for a copy without holes, or when the ratio misses its target.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
rounds=${ROUNDS:-3}
limit=${LIMIT:-600}
target=1.5
work=$(mktemp -d "${TEV_BENCH_DIR:-${TMPDIR:-/tmp}}/tev-bench-XXXXXX")
socket="tevcopysparse$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/lib/tmux_rounds.sh"
source "$(dirname "$0")/lib/write_rounds.sh"

gib=$((1024 * 1024 * 1024))
require_free $((3 * 5 * gib)) "copying a sparse file of 5 GiB (a copy without holes takes 5 GiB)" || exit 1

ok=1 wrong=0
mkdir "$work/SRC"
file="$work/SRC/SPARSE.IMG"
truncate -s $((5 * gib)) "$file"
for offset in 0 $gib $((3 * gib - 12345)) $((5 * gib - 1024 * 1024)); do
  head -c 1M /dev/urandom | dd of="$file" bs=1M seek="$offset" oflag=seek_bytes conv=notrunc status=none
done
allocated() { echo $(($(stat -c '%b * %B' "$1") / 1024)); }
echo "source: $(stat -c %s "$file") bytes, $(allocated "$file") KiB allocated, in $work"

# The copy's bytes (cmp) and metadata equal the source's; its allocated blocks are noted.
declare -A blocks=()
sparse_check() {
  local copy=$2
  same_tree "$1" "$copy" listing || return 1
  blocks[$(basename "$copy")]+="$(allocated "$copy/SPARSE.IMG") "
  if ! cmp -s "$1/SPARSE.IMG" "$copy/SPARSE.IMG"; then
    echo "wrong result: the bytes of $copy/SPARSE.IMG differ from the source's: $(cmp "$1/SPARSE.IMG" "$copy/SPARSE.IMG" 2>&1 | head -1)" >&2
    return 1
  fi
}
copy_rounds "$rounds" "$limit" "cp -a --sparse=auto SRC PEER" sparse_check
timing_floor
echo "allocated KiB per round: source $(allocated "$file"), tev's copy ${blocks[OURS]:-(none)}, cp's copy ${blocks[PEER]:-(none)}"
report_rounds copy_sparse "tev copy (Alt-C)" "cp -a --sparse=auto" "$target"
[ "$wrong" = 0 ] || echo "copy_sparse: a copy was wrong or failed (see above)"
[ "$ok" = 1 ] && [ "$wrong" = 0 ]
