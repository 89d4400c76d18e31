#!/usr/bin/env bash
# ZIP benchmark from outside: starting tev on a ZIP of 100,000 members (half long names with
# shared prefixes, half 8.3 names, all at the archive's top level) to its first complete
# screen and out (Esc, Enter), beside `unzip -v` of the same archive, both in a detached tmux
# session of the same size and timed from the session's start to the program's end, in the
# same run. Each tev round checks that the path row counts the 100,000 members and that tev
# ends with status 0.
#
# RESULT zip_startup: tev over unzip -v (target 1.5). Exits with 1 on a wrong round or a miss.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
members=${MEMBERS:-100000}
rounds=${ROUNDS:-3}
target=1.5
work=$(mktemp -d)
socket="tevzip$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/m" "$work/z"
(cd "$work/m" &&
  seq 1 2 "$members" | awk '{printf "holiday photos from the summer of %d - copy %d.jpeg\n", 1990 + $1 % 30, $1}' |
    xargs -d '\n' touch &&
  seq 2 2 "$members" | awk '{printf "F%07d.TXT\n", $1}' | xargs -d '\n' touch &&
  find . -type f -printf '%P\n' | zip -q -@ "$work/z/ARCH.ZIP")
rm -rf "$work/m"

source "$(dirname "$0")/lib/tmux_rounds.sh"

tev_round() {
  local start end rows
  rm -f "$work/status"
  start=$(now)
  new_session 120 40 "DOSDRIVES='D=$work/z' '$build/tev' 'D:\\ARCH.ZIP'; echo \$? >'$work/status'$(end_mark)"
  # Complete: the legend and the path row with its count (a progress box names the archive
  # while it is read).
  until screen | grep -q 'Esc-Quit F10-Menu' && screen | grep -qE ' [0-9]+ D:\\ARCH\.ZIP \*\.\*'; do
    sleep 0.005
  done
  rows=$(screen)
  tmux -L "$socket" send-keys Escape
  until screen | grep -q 'Quitting program.'; do sleep 0.005; done
  tmux -L "$socket" send-keys Enter
  wait_ended
  end=$(now)
  if ! grep -qE " $members D:\\\\ARCH\\.ZIP" <<<"$rows"; then
    echo "wrong result: the path row does not count $members members:" >&2
    echo "$rows" >&2
    return 1
  fi
  ended_well || return 1
  echo $(((end - start) / 1000))
}

unzip_round() {
  local start end
  start=$(now)
  new_session 120 40 "unzip -v '$work/z/ARCH.ZIP'$(end_mark)"
  wait_ended
  end=$(now)
  echo $(((end - start) / 1000))
}

versus_rounds zip_startup "$target" tev_round unzip_round \
  "tev on a ZIP of $members members, first screen, Esc Enter" \
  "unzip -v of the same archive (in tmux)"
