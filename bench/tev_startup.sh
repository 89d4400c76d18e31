#!/usr/bin/env bash
# Start-up benchmark: the time from starting tev on two directories of 10,000 files each to
# its first complete screen, plus leaving it with Esc and Enter, beside `ls -l` of the same
# two directories, in the same run. Both run in a detached tmux session of the same size and
# are timed from the session's start to the program's end, so the terminal's own cost is on
# both sides; tev's screen counts as complete when the frame's legend and both path rows are
# painted.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
rounds=${ROUNDS:-5}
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

tev_round() {
  local start end
  start=$(now)
  tmux -L "$socket" new-session -d -x 120 -y 40 \
    "DOSDRIVES='D=$work' '$build/tev' 'D:\\A' 'D:\\B'; tmux -L '$socket' wait-for -S done"
  until screen | grep -q 'Esc-Quit F10-Menu' && screen | grep -q 'D:\\B \*\.\*'; do sleep 0.005; done
  tmux -L "$socket" send-keys Escape
  until screen | grep -q 'Quitting program.'; do sleep 0.005; done
  tmux -L "$socket" send-keys Enter
  tmux -L "$socket" wait-for done
  end=$(now)
  tmux -L "$socket" kill-server 2>/dev/null || true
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
  tev_times+=("$(tev_round)")
  ls_times+=("$(ls_round)")
done
tev_median=$(printf '%s\n' "${tev_times[@]}" | median)
ls_median=$(printf '%s\n' "${ls_times[@]}" | median)
echo "tev start, first screen, Esc Enter: median ${tev_median} us over $rounds rounds"
echo "ls -l of both directories (in tmux):   median ${ls_median} us"
ratio=$(awk -v a="$tev_median" -v b="$ls_median" 'BEGIN {printf "%.2f", a / b}')
echo "RESULT tev_startup ratio=$ratio target=3"
