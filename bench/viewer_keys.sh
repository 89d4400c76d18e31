#!/usr/bin/env bash
# Key benchmark: stepping through a 1 GB text file in tev's file browser beside `less` doing
# the same, both in a detached tmux session of the same size, in the same run. The file's
# first 100,000 lines are numbered ("L0000001 ..."), the rest is filler up to 1 GB. Each
# program is started on the file and, once its first screen stands, gets a burst of keys
# (tmux send-keys -N): Down x 1,000, Down x 10,000, Down x 30,000 and PgDn x 1,000, each from
# a fresh start. A burst is timed from sending it to the last change of the screen (the
# screen is then watched until it has been still for half a second); each run checks that
# the line the keys lead to is on screen.
#
# RESULT lines: Down x 10,000 over less's (target 2), PgDn x 1,000 over less's (target 2),
# and tev's time per key at 30,000 keys over its time per key at 1,000 (target 1.2: no
# slowdown with use). Exits with 1 on a wrong run or when a ratio misses its target.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
work=$(mktemp -d)
socket="tevkeys$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/v"
file="$work/v/big.log"
awk 'BEGIN {for (i = 1; i <= 100000; ++i) printf "L%07d the quick brown fox jumps over the lazy dog in a big log\n", i}' >"$file"
# (yes ends on the broken pipe when head has taken enough.)
{ yes 'filler line of the big log file, long enough to look like a real line of text' || true; } |
  head -c $((1024 * 1024 * 1024 - $(stat -c %s "$file"))) >>"$file"

now() { date +%s%N; }
screen() { tmux -L "$socket" capture-pane -p 2>/dev/null || true; }

# Starts a program in tmux and waits until `ready` shows.
start() {
  local ready=$1; shift
  tmux -L "$socket" kill-server 2>/dev/null || true
  # The server of the previous run may still be going away: try again until it has.
  until tmux -L "$socket" new-session -d -x 100 -y 40 "$*" 2>/dev/null; do sleep 0.1; done
  until screen | grep -q "$ready"; do sleep 0.01; done
}

# Sends `count` of `key` and prints the microseconds to the screen's last change; the
# screen must then contain `expect`.
burst() {
  local key=$1 count=$2 expect=$3 start last shot previous=""
  previous=$(screen)
  start=$(now); last=$start
  tmux -L "$socket" send-keys -N "$count" "$key"
  while :; do
    shot=$(screen)
    if [ "$shot" != "$previous" ]; then last=$(now); previous=$shot; fi
    [ $(( $(now) - last )) -lt 500000000 ] || break
    sleep 0.005
  done
  if ! grep -q "$expect" <<<"$previous"; then
    echo "wrong result: after $count x $key the screen does not show $expect:" >&2
    echo "$previous" >&2
    return 1
  fi
  echo $(((last - start) / 1000))
}

tev_run() {
  start 'Esc-Quit' "DOSDRIVES='D=$work' '$build/tev' 'D:\\V'"
  tmux -L "$socket" send-keys Down Enter
  until screen | grep -q 'L0000002'; do sleep 0.01; done
  sleep 0.3
  burst "$@"
}

less_run() {
  start 'L0000002' "less '$file'"
  sleep 0.3
  burst "$@"
}

tev_1k=$(tev_run Down 1000 'L0001001') || exit 1
tev_10k=$(tev_run Down 10000 'L0010001') || exit 1
tev_30k=$(tev_run Down 30000 'L0030001') || exit 1
tev_pg=$(tev_run NPage 1000 'L00[3-4]') || exit 1
less_10k=$(less_run Down 10000 'L0010001') || exit 1
less_pg=$(less_run NPage 1000 'L00[3-4]') || exit 1
tmux -L "$socket" kill-server 2>/dev/null || true

echo "tev:  Down x 1,000 ${tev_1k} us, x 10,000 ${tev_10k} us, x 30,000 ${tev_30k} us, PgDn x 1,000 ${tev_pg} us"
echo "less: Down x 10,000 ${less_10k} us, PgDn x 1,000 ${less_pg} us"
ok=1
result() {
  local name=$1 ratio=$2 target=$3 held
  held=$(awk -v r="$ratio" -v t="$target" 'BEGIN {print (r <= t) ? 1 : 0}')
  [ "$held" = 1 ] || { echo "$name misses its target: $ratio > $target"; ok=0; }
  echo "RESULT $name ratio=$ratio target=$target"
}
result viewer_down_keys "$(awk -v a="$tev_10k" -v b="$less_10k" 'BEGIN {printf "%.3f", a / b}')" 2
result viewer_pgdn_keys "$(awk -v a="$tev_pg" -v b="$less_pg" 'BEGIN {printf "%.3f", a / b}')" 2
result viewer_key_growth "$(awk -v a="$tev_30k" -v b="$tev_1k" 'BEGIN {printf "%.3f", (a / 30000) / (b / 1000)}')" 1.2
[ "$ok" = 1 ]
