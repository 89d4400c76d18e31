#!/usr/bin/env bash
# Tar benchmark from outside: starting tev on a .tar.gz of 100,000 members (100 folders of
# 1,000) to its first complete screen and out (Esc, Enter), beside `tar tzf` of the same
# archive, both in a detached tmux session of the same size and timed from the session's start
# to the program's end, in the same run. A tar has no directory: tev's archiver reads the whole
# stream once, as tar does. Each tev round checks that the top shows the 100 folders and that
# tev ends with status 0.
#
# RESULT tar_startup: tev over tar tzf (target 1.3). Exits with 1 on a wrong round or a miss.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
members=${MEMBERS:-100000}
rounds=${ROUNDS:-3}
target=1.3
work=$(mktemp -d)
socket="tevtar$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/lib/tar_fixture.sh"
source "$(dirname "$0")/lib/tmux_rounds.sh"
build_tar_fixture

tev_round() {
  local start end rows
  rm -f "$work/status"
  start=$(now)
  new_session 120 40 "DOSDRIVES='D=$work/z' '$build/tev' 'D:\\ARCH.TGZ'; echo \$? >'$work/status'$(end_mark)"
  until screen | grep -q 'Esc-Quit F10-Menu' && screen | grep -qE ' 100 D:\\ARCH\.TGZ \*\.\*' &&
    screen | grep -q '^│ D000 '; do
    sleep 0.005
  done
  rows=$(screen)
  tmux -L "$socket" send-keys Escape
  until screen | grep -q 'Quitting program.'; do sleep 0.005; done
  tmux -L "$socket" send-keys Enter
  wait_ended
  end=$(now)
  if ! grep -q '^│ D000 ' <<<"$rows"; then
    echo "wrong result: the top does not show the folders:" >&2
    echo "$rows" >&2
    return 1
  fi
  ended_well || return 1
  echo $(((end - start) / 1000))
}

tar_round() {
  local start end
  start=$(now)
  new_session 120 40 "tar tzf '$work/z/ARCH.TGZ'$(end_mark)"
  wait_ended
  end=$(now)
  echo $(((end - start) / 1000))
}

versus_rounds tar_startup "$target" tev_round tar_round \
  "tev on a .tar.gz of $members members, first screen, Esc Enter" \
  "tar tzf of the same archive (in tmux)"
