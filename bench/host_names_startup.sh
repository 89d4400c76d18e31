#!/usr/bin/env bash
# Start-up on long names: tev on two directories of N files each (default 100,000), every name
# a long name with a shared prefix (each needs an alias), from the start to its first complete
# screen, in the 8.3 view and in the host-names view (-l), beside `ls -l` of both directories
# (to /dev/null) in the same run. tev runs in a detached tmux session; its screen counts as
# complete when the frame's legend and both path rows are painted, and each round checks that
# both path rows count their N files. tev is then left (Esc, Enter) outside the timing.
#
# Two RESULT lines: the 8.3 view's time over ls -l's (target 1.5) and the host-names view's
# (target 2). The script exits with 1 on a wrong round or when a ratio misses its target.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
n=${FILES:-100000}
rounds=${ROUNDS:-5}
work=$(mktemp -d)
socket="tevnames$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/lib/tmux_rounds.sh"

for d in a b; do
  mkdir -p "$work/$d"
  (cd "$work/$d" &&
    seq 1 "$n" | awk '{printf "holiday photos from the summer of %d - copy %d.jpeg\n", 1990 + $1 % 30, $1}' |
      xargs -d '\n' touch)
done

# Microseconds from the start to the first complete screen; a wrong round says why and fails.
# $1: "" for the 8.3 view, "-l" for the host-names view.
tev_round() {
  local option=$1 start end rows first second
  if [ -n "$option" ]; then first="$work/a \*\.\*"; second="$work/b \*\.\*"; else first='D:\\A \*\.\*'; second='D:\\B \*\.\*'; fi
  rm -f "$work/status"
  start=$(now)
  new_session 120 40 \
    "DOSDRIVES='D=$work' '$build/tev' $option 'D:\\A' 'D:\\B'; echo \$? >'$work/status'$(end_mark)"
  until rows=$(screen) && grep -q 'Esc-Quit F10-Menu' <<<"$rows" && grep -q "$first" <<<"$rows" &&
    grep -q "$second" <<<"$rows"; do sleep 0.005; done
  end=$(now)
  tmux -L "$socket" send-keys Escape
  until screen | grep -q 'Quitting program.'; do sleep 0.005; done
  tmux -L "$socket" send-keys Enter
  wait_ended
  tmux -L "$socket" kill-server 2>/dev/null || true
  if ! grep -qE " $n $first" <<<"$rows" || ! grep -qE " $n $second" <<<"$rows"; then
    echo "wrong result: the path rows do not count $n files each:" >&2
    echo "$rows" >&2
    return 1
  fi
  ended_well || return 1
  echo "$(((end - start) / 1000))"
}

ls_round() {
  local start end
  start=$(now)
  ls -l "$work/a" "$work/b" >/dev/null
  end=$(now)
  echo "$(((end - start) / 1000))"
}

short=(); long=(); peer=()
for r in $(seq 1 "$rounds"); do
  t=$(tev_round "") || exit 1
  short+=("$t")
  t=$(tev_round "-l") || exit 1
  long+=("$t")
  peer+=("$(ls_round)")
done
s=$(printf '%s\n' "${short[@]}" | median)
l=$(printf '%s\n' "${long[@]}" | median)
p=$(printf '%s\n' "${peer[@]}" | median)
printf '%10s %16s %16s %14s\n' files/dir "tev 8.3/us" "tev -l/us" "ls -l/us"
printf '%10s %16s %16s %14s\n' "$n" "$s" "$l" "$p"
ok=1
for view in 83 long; do
  if [ "$view" = 83 ]; then a=$s; target=1.5; else a=$l; target=2; fi
  ratio=$(awk -v a="$a" -v b="$p" 'BEGIN {printf "%.3f", a / b}')
  name="host_names_startup_$view"
  held=$(awk -v r="$ratio" -v t="$target" 'BEGIN {print (r <= t) ? 1 : 0}')
  [ "$held" = 1 ] || { echo "$name misses its target: $ratio > $target"; ok=0; }
  echo "RESULT $name ratio=$ratio target=$target"
done
[ "$ok" = 1 ]
