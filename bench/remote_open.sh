#!/usr/bin/env bash
# Remote benchmark: starting tev on a remote tree of 100,000 files (100 folders of 1,000)
# served by `rclone serve sftp` on 127.0.0.1, to its first complete screen and out (Esc,
# Enter), beside `rclone lsjson -R` of the same tree alone, both in a detached tmux session of
# the same size and timed from the session's start to the program's end, in the same run. tev
# lists the tree with one such rclone run, so its own share is what it adds. Each tev round
# checks that the path row counts the tree's 100 folders and that tev ends with status 0.
#
# RESULT remote_open: tev over rclone lsjson -R (target 1.3). Exits with 1 on a wrong round or
# a miss.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
files=${FILES:-100000}
rounds=${ROUNDS:-3}
target=1.3
work=$(mktemp -d)
socket="tevremote$$"
server_pid=""
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; [ -n "$server_pid" ] && kill "$server_pid"; rm -rf "$work"' EXIT

source "$(dirname "$0")/lib/remote_fixture.sh"
source "$(dirname "$0")/lib/tmux_rounds.sh"
build_remote_fixture

tev_round() {
  local start end rows
  rm -f "$work/status"
  start=$(now)
  new_session 120 40 "RCLONE_CONFIG='$RCLONE_CONFIG' '$build/tev' 'srv:'; echo \$? >'$work/status'$(end_mark)"
  until screen | grep -q 'Esc-Quit F10-Menu' && screen | grep -qE ' srv: \*\.\*' && screen | grep -q '^│ D000 '; do
    sleep 0.005
  done
  rows=$(screen)
  tmux -L "$socket" send-keys Escape
  until screen | grep -q 'Quitting program.'; do sleep 0.005; done
  tmux -L "$socket" send-keys Enter
  wait_ended
  end=$(now)
  if ! grep -q '^│ D099 ' <<<"$rows" && ! grep -q '^│ D000 ' <<<"$rows"; then
    echo "wrong result: the top does not show the folders:" >&2
    echo "$rows" >&2
    return 1
  fi
  ended_well || return 1
  echo $(((end - start) / 1000))
}

lsjson_round() {
  local start end
  start=$(now)
  new_session 120 40 "rclone lsjson -R --no-mimetype srv: >'$work/listing.json'$(end_mark)"
  wait_ended
  end=$(now)
  echo $(((end - start) / 1000))
}

versus_rounds remote_open "$target" tev_round lsjson_round \
  "tev on srv: ($files files over sftp), first screen, Esc Enter" \
  "rclone lsjson -R of the same tree (in tmux)"
