#!/usr/bin/env bash
# Tar benchmark from outside: with tev open on a .tar.gz of 100,000 members (100 folders of
# 1,000), entering a folder (Enter on D000) until its 1,000 members show, beside `tar tzf` of
# the whole archive in a tmux session, in the same run. The archive's listing is kept from the
# first screen (a capture, read once until the archive changes), so a folder costs no read of
# the stream; each round checks the folder's path row counts its 1,000 members.
#
# RESULT tar_folder: entering the folder over tar tzf (target 0.1). Exits with 1 on a miss.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
members=${MEMBERS:-100000}
rounds=${ROUNDS:-3}
target=0.1
work=$(mktemp -d)
socket="tevtarf$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/lib/tar_fixture.sh"
source "$(dirname "$0")/lib/tmux_rounds.sh"
build_tar_fixture
per=$((members / 100))
drives="D=$work/z"

folder_shown() { [[ $1 =~ \ $per\ D:\\ARCH\.TGZ\\D000\ \*\.\* ]] && [[ $1 == *Esc-Quit\ F10-Menu* ]]; }

folder_round() {
  start_tev 'D:\ARCH.TGZ' || return 1
  wait_screen '^│ D000 ' || return 1
  tmux -L "$socket" send-keys Down
  wait_screen '^│ D000 .*' || return 1
  timed_action Enter folder_shown 60 || { echo "the folder never showed" >&2; screen >&2; return 1; }
  quit_tev || return 1
  echo "$elapsed_us"
}

tar_round() {
  local start end
  start=$(now)
  new_session 120 40 "tar tzf '$work/z/ARCH.TGZ'$(end_mark)"
  wait_ended
  end=$(now)
  echo $(((end - start) / 1000))
}

versus_rounds tar_folder "$target" folder_round tar_round \
  "tev entering a folder of a .tar.gz of $members members" \
  "tar tzf of the same archive (in tmux)"
