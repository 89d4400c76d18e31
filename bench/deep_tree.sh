#!/usr/bin/env bash
# Copy and delete of a deep tree: tev's time per entry at depth 3,000 over its time per entry
# at depth 3, for trees of the same number of entries and the same directories. DEEP is one
# chain of 3,000 directories, each holding one file (6,000 entries, paths of 6,000 bytes,
# beyond PATH_MAX); SHALLOW is 1,000 chains of 3 such directories side by side (6,000 entries).
# Each round, for both trees (alternating which goes first): tev's copy command copies the tree
# to a fresh destination (tev on D:\DEEP, Alt-C, "D:\COPY", Enter), timed from that Enter to
# the screen that shows it done, and the copy is compared with the source (names, kinds,
# modes, sizes, stamps to the nanosecond, owners, and the bytes by a walk that goes down by
# chdir: diff -r, tar and cp -a stop at paths longer than PATH_MAX); then tev's delete command
# deletes everything in a fresh tree made like the first (untimed): tev on D:\COPY, Alt-D, mask *.*, Enter, Y, timed
# from that Enter to the screen that shows the path row counting no file. Questions are
# answered at once, the time between seeing one and answering it left out. An action that runs
# longer than LIMIT seconds (default 300) is stopped and counted at the limit, so its ratio is
# then a bound from below. Up to ROUNDS rounds (default 3), but no round begins once the
# rounds have taken BUDGET seconds (default 60): a slow deep tree shows in one round.
#
# RESULT deep_tree_copy and deep_tree_delete: time per entry at depth 3,000 over that at
# depth 3 (target 1.5 each). Exits with 1 when a copy or delete is wrong or a ratio misses.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
rounds=${ROUNDS:-3}
limit=${LIMIT:-300}
budget=${BUDGET:-60}
depth=${DEPTH:-3000}
target=1.5
# In memory (/dev/shm) unless TEV_BENCH_DIR says where: on this shared machine the disk's
# journal and write-back vary tenfold between rounds, and would drown both programs' figures.
base=${TEV_BENCH_DIR:-/dev/shm}
[ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/tev-bench-XXXXXX")
socket="tevdeep$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/lib/tmux_rounds.sh"
source "$(dirname "$0")/lib/write_rounds.sh"

ok=1 wrong=0
entries=$((2 * depth))
# DEEP or SHALLOW at the path given.
make_tree() {
  if [ "$1" = DEEP ]; then make_deep_chain "$2" "$depth"; else make_shallow_chains "$2" $((depth / 3)) 3; fi
}
echo "trees in $work"
make_tree DEEP "$work/DEEP"
make_tree SHALLOW "$work/SHALLOW"
for t in DEEP SHALLOW; do
  echo "$t: $(find "$work/$t" -mindepth 1 | wc -l) entries, $(find "$work/$t" -type d -printf '%d\n' | sort -n | tail -1) levels deep"
done

declare -A copy_us=() delete_us=() stopped=()
one_tree() {
  local tree=$1 r=$2 rc
  rm -rf "$work/COPY"
  rc=0
  tev_copy "$tree" COPY "$limit" || rc=$?
  if [ "$rc" = 0 ]; then
    same_tree "$work/$tree" "$work/COPY" walk || wrong=1
  elif [ "$rc" = 3 ]; then
    stopped[$tree]+="copy "
    echo "round $r: tev's copy of $tree did not end within $limit s" >&2
  else
    wrong=1
  fi
  [ "$rc" = 1 ] || copy_us[$tree]+="$elapsed_us "
  local copy_time=$elapsed_us
  rm -rf "$work/COPY"
  make_tree "$tree" "$work/COPY"
  rc=0
  tev_delete COPY "$limit" || rc=$?
  if [ "$rc" = 0 ]; then
    if [ -n "$(find "$work/COPY" -mindepth 1 -print -quit)" ]; then
      echo "wrong result: D:\\COPY is not left empty ($(find "$work/COPY" -mindepth 1 | wc -l) entries left)" >&2
      wrong=1
    fi
  elif [ "$rc" = 3 ]; then
    stopped[$tree]+="delete "
    echo "round $r: tev's delete in a copy of $tree did not end within $limit s" >&2
  else
    wrong=1
  fi
  [ "$rc" = 1 ] || delete_us[$tree]+="$elapsed_us "
  echo "round $r, $tree: copy $(seconds "$copy_time") s, delete $(seconds "$elapsed_us") s"
  rm -rf "$work/COPY"
}

began=$(now)
for r in $(seq 1 "$rounds"); do
  if [ $((r % 2)) = 1 ]; then one_tree SHALLOW "$r"; one_tree DEEP "$r"; else one_tree DEEP "$r"; one_tree SHALLOW "$r"; fi
  if [ "$r" -lt "$rounds" ] && [ $(($(now) - began)) -gt $((budget * 1000000000)) ]; then
    echo "after round $r the rounds have taken more than $budget s: no more rounds"
    break
  fi
done

per_entry() { tr ' ' '\n' <<<"$1" | grep . | median | awk -v n="$entries" '{printf "%.1f", $1 / n}'; }
printf '%-8s %22s %22s\n' tree "copy us/entry" "delete us/entry"
for t in SHALLOW DEEP; do
  printf '%-8s %22s %22s\n' "$t" "$(per_entry "${copy_us[$t]:-}")" "$(per_entry "${delete_us[$t]:-}")"
done
[ ${#stopped[@]} -eq 0 ] || echo "stopped at the limit of $limit s (their ratio is a bound from below): ${!stopped[*]} ${stopped[*]}"
for what in copy delete; do
  if [ "$what" = copy ]; then s=${copy_us[SHALLOW]:-}; d=${copy_us[DEEP]:-}; else s=${delete_us[SHALLOW]:-}; d=${delete_us[DEEP]:-}; fi
  if [ -z "$s" ] || [ -z "$d" ]; then
    echo "deep_tree_$what: no round of both trees ended well, so there is no ratio"
    wrong=1
    continue
  fi
  ratio_result "deep_tree_$what" "$(per_entry "$d")" "$(per_entry "$s")" "$target"
done
[ "$wrong" = 0 ] || echo "deep_tree: a copy or delete was wrong or failed (see above)"
[ "$ok" = 1 ] && [ "$wrong" = 0 ]
