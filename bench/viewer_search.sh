#!/usr/bin/env bash
# Search benchmark: finding a word near the end of a 1 GB text file in tev's file browser
# (F7) beside `less` doing `/word`, both in a detached tmux session of the same size, in the
# same run, the file read once beforehand so both find it in the page cache. The search is
# timed from its Enter to the screen first showing the line of the match; each program runs
# three times and its best time counts.
#
# RESULT line: tev's time over less's (target 1.2). Exits with 1 on a wrong run or when the
# ratio misses its target.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
work=$(mktemp -d)
socket="tevsearch$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/v"
file="$work/v/big.log"
{ yes 'filler line of the big log file, long enough to look like a real line of text' || true; } |
  head -c $((1024 * 1024 * 1024 - 4096)) >"$file"
for i in $(seq 1 40); do echo "last lines $i, one of them has the word"; done >>"$file"
echo "here is the zanzibarneedle at last" >>"$file"
echo "and one more line" >>"$file"
cat "$file" >/dev/null

now() { date +%s%N; }
screen() { tmux -L "$socket" capture-pane -p 2>/dev/null || true; }

start() {
  local ready=$1; shift
  tmux -L "$socket" kill-server 2>/dev/null || true
  until tmux -L "$socket" new-session -d -x 100 -y 40 "$*" 2>/dev/null; do sleep 0.1; done
  until screen | grep -q "$ready"; do sleep 0.01; done
}

# Presses Enter and prints the microseconds until the screen shows the match's line.
enter_and_wait() {
  local begin
  begin=$(now)
  tmux -L "$socket" send-keys Enter
  until screen | grep -q 'zanzibarneedle at last'; do sleep 0.002; done
  echo $((($(now) - begin) / 1000))
}

tev_run() {
  start 'Esc-Quit' "DOSDRIVES='D=$work' '$build/tev' 'D:\\V'"
  tmux -L "$socket" send-keys Down Enter
  until screen | grep -q 'filler line'; do sleep 0.01; done
  tmux -L "$socket" send-keys F7
  until screen | grep -q 'Text to search for'; do sleep 0.01; done
  tmux -L "$socket" send-keys -l 'zanzibarneedle'
  sleep 0.3
  enter_and_wait
}

less_run() {
  start 'filler line' "less '$file'"
  tmux -L "$socket" send-keys -l '/zanzibarneedle'
  sleep 0.3
  enter_and_wait
}

best() { printf '%s\n' "$@" | sort -n | head -1; }
tev_times=() less_times=()
for round in 1 2 3; do
  tev_times+=("$(tev_run)")
  less_times+=("$(less_run)")
done
tmux -L "$socket" kill-server 2>/dev/null || true
tev_best=$(best "${tev_times[@]}")
less_best=$(best "${less_times[@]}")
echo "tev:  ${tev_times[*]} us (best ${tev_best})"
echo "less: ${less_times[*]} us (best ${less_best})"
ratio=$(awk -v a="$tev_best" -v b="$less_best" 'BEGIN {printf "%.3f", a / b}')
echo "RESULT viewer_search ratio=$ratio target=1.2"
awk -v r="$ratio" 'BEGIN {exit !(r <= 1.2)}' || { echo "viewer_search misses its target: $ratio > 1.2"; exit 1; }
