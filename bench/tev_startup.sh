#!/usr/bin/env bash
# Start-up benchmark: the time from starting tev on two directories of 10,000 files each to
# its first complete screen, plus leaving it with Esc and Enter, beside `ls -l` of the same
# two directories, in the same run. Both run in a detached tmux session of the same size and
# are timed from the session's start to the program's end, so the terminal's own cost is on
# both sides; tev's screen counts as complete when the frame's legend and both path rows are
# painted. Each round checks that both path rows count their 10,000 files and that tev ends
# with status 0; the script exits with 1 on a wrong round or when the ratio misses its target.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
rounds=${ROUNDS:-5}
target=3
work=$(mktemp -d)
socket="tevbench$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/a" "$work/b"
for d in a b; do
  (cd "$work/$d" && for i in $(seq 1 10000); do printf 'x%.0s' $(seq 1 $((i % 7))) > "F$i.TXT"; done)
done

now() { date +%s%N; }
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

screen() { tmux -L "$socket" capture-pane -p 2>/dev/null || true; }

# Prints the round's time in microseconds; a wrong round says why on standard error and fails.
tev_round() {
  local start end rows
  rm -f "$work/status"
  start=$(now)
  tmux -L "$socket" new-session -d -x 120 -y 40 \
    "DOSDRIVES='D=$work' '$build/tev' 'D:\\A' 'D:\\B'; echo \$? >'$work/status'; tmux -L '$socket' wait-for -S done"
  until screen | grep -q 'Esc-Quit F10-Menu' && screen | grep -q 'D:\\B \*\.\*'; do sleep 0.005; done
  rows=$(screen)
  tmux -L "$socket" send-keys Escape
  until screen | grep -q 'Quitting program.'; do sleep 0.005; done
  tmux -L "$socket" send-keys Enter
  tmux -L "$socket" wait-for done
  end=$(now)
  tmux -L "$socket" kill-server 2>/dev/null || true
  for d in A B; do
    if ! grep -qF " 10000 D:\\$d *.*" <<<"$rows"; then
      echo "wrong result: the path row of D:\\$d does not count 10000 files:" >&2
      echo "$rows" >&2
      return 1
    fi
  done
  if [ "$(cat "$work/status" 2>/dev/null)" != 0 ]; then
    echo "wrong result: tev ended with status $(cat "$work/status" 2>/dev/null || echo '(none)')" >&2
    return 1
  fi
  echo $(((end - start) / 1000))
}

ls_round() {
  local start end
  start=$(now)
  tmux -L "$socket" new-session -d -x 120 -y 40 \
    "ls -l '$work/a' '$work/b'; tmux -L '$socket' wait-for -S done"
  tmux -L "$socket" wait-for done
  end=$(now)
  tmux -L "$socket" kill-server 2>/dev/null || true
  echo $(((end - start) / 1000))
}

tev_times=(); ls_times=()
for r in $(seq 1 "$rounds"); do
  t=$(tev_round) || exit 1
  tev_times+=("$t")
  ls_times+=("$(ls_round)")
done
tev_median=$(printf '%s\n' "${tev_times[@]}" | median)
ls_median=$(printf '%s\n' "${ls_times[@]}" | median)
echo "tev start, first screen, Esc Enter: median ${tev_median} us over $rounds rounds"
echo "ls -l of both directories (in tmux):   median ${ls_median} us"
ratio=$(awk -v a="$tev_median" -v b="$ls_median" 'BEGIN {printf "%.3f", a / b}')
held=$(awk -v r="$ratio" -v t="$target" 'BEGIN {print (r <= t) ? 1 : 0}')
[ "$held" = 1 ] || echo "tev_startup misses its target: $ratio > $target"
echo "RESULT tev_startup ratio=$ratio target=$target"
[ "$held" = 1 ]
