#!/usr/bin/env bash
# Remote benchmark: the differences of a remote tree of 100,000 files (100 folders of 1,000,
# served by `rclone serve sftp` on 127.0.0.1) against its local copy, in which one file of
# each folder was changed: tev started on both, then subtree status (Alt-T) marking every
# folder different below, and out (Esc, Enter); beside `rclone check --size-only` of the same
# pair (rclone's comparison that reads no bytes, as tev's reads none). Both run in a detached
# tmux session of the same size, timed from the session's start to the program's end, in the
# same run. Each tev round checks that the folders are marked different below and that tev
# ends with status 0; each rclone round that it found the 100 differences.
#
# RESULT remote_differences: tev over rclone check (target 1.3). Exits with 1 on a wrong round
# or a miss.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
files=${FILES:-100000}
rounds=${ROUNDS:-3}
target=1.3
work=$(mktemp -d)
socket="tevremdiff$$"
server_pid=""
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; [ -n "$server_pid" ] && kill "$server_pid"; rm -rf "$work"' EXIT

source "$(dirname "$0")/lib/remote_fixture.sh"
source "$(dirname "$0")/lib/tmux_rounds.sh"
build_remote_fixture

tev_round() {
  local start end rows
  rm -f "$work/status"
  start=$(now)
  new_session 120 120 "RCLONE_CONFIG='$RCLONE_CONFIG' DOSDRIVES='D=$work' '$build/tev' 'D:\\COPY' 'srv:'; echo \$? >'$work/status'$(end_mark)"
  until screen | grep -q 'Esc-Quit F10-Menu' && screen | grep -qE ' srv: \*\.\*' && screen | grep -q '^│ D000 '; do
    sleep 0.005
  done
  tmux -L "$socket" send-keys M-t
  until screen | grep -q '^│ D099 .*different below'; do sleep 0.005; done
  rows=$(screen)
  tmux -L "$socket" send-keys Escape
  until screen | grep -q 'Quitting program.'; do sleep 0.005; done
  tmux -L "$socket" send-keys Enter
  wait_ended
  end=$(now)
  if [ "$(grep -c 'different below' <<<"$rows")" -lt 100 ]; then
    echo "wrong result: not every folder is marked different below:" >&2
    echo "$rows" >&2
    return 1
  fi
  ended_well || return 1
  echo $(((end - start) / 1000))
}

check_round() {
  local start end
  start=$(now)
  new_session 120 40 "rclone check --size-only '$work/copy' srv: >'$work/check.out' 2>&1$(end_mark)"
  wait_ended
  end=$(now)
  if ! grep -q '100 differences found' "$work/check.out"; then
    echo "wrong result: rclone check did not find the 100 differences:" >&2
    tail -3 "$work/check.out" >&2
    return 1
  fi
  echo $(((end - start) / 1000))
}

versus_rounds remote_differences "$target" tev_round check_round \
  "tev on D:\\COPY and srv: ($files files), Alt-T, Esc Enter" \
  "rclone check --size-only of the same pair (in tmux)"
