#!/usr/bin/env bash
# Compressed-log benchmark from outside: with tev open on a directory holding a 200 MB log
# compressed by gzip, Enter on it and End at once (as a user types them), until the log's last
# line shows in the File Viewer, beside `zcat LOG.GZ | tail` in a tmux session of the same
# size, in the same run. tev shows the log decompressed: its archiver decompresses it once
# into the temporary directory, and End reads the last lines of that file.
#
# RESULT gz_log_browse: tev over zcat | tail (target 1.3). Exits with 1 on a wrong round or a miss.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
megabytes=${MEGABYTES:-200}
rounds=${ROUNDS:-3}
target=1.3
work=$(mktemp -d)
socket="tevgz$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/lib/tmux_rounds.sh"
mkdir -p "$work/z"
# Lines of a system log, numbered, until the size is reached; the last one says so.
lines=$((megabytes * 1024 * 1024 / 80))
awk -v n="$lines" 'BEGIN {
  for (i = 1; i < n; i++)
    printf "2027-01-03T01:%02d:%02d.%06d host service[%d]: request %d handled in %d ms\n", i % 60, i % 59, i, 1000 + i % 3000, i, i % 997
  printf "the last line of the log, number %d\n", n
}' | gzip -6 >"$work/z/LOG.GZ"
drives="D=$work/z"

last_line_shown() { [[ $1 == *"the last line of the log, number $lines"* ]]; }

tev_round() {
  local start
  start_tev 'D:\' || return 1
  tmux -L "$socket" send-keys Down
  wait_screen 'LOG\.GZ .*A---' || return 1
  clock_us; start=$REPLY
  tmux -L "$socket" send-keys Enter End
  local shot
  until shot=$(screen) && last_line_shown "$shot"; do
    clock_us
    if [ $((REPLY - start)) -gt 120000000 ]; then
      echo "the last line never showed:" >&2
      echo "$shot" >&2
      return 1
    fi
    poll_pause $((REPLY - start))
  done
  clock_us
  local elapsed=$((REPLY - start))
  if ! grep -q 'LOG\.GZ\[DECOMPRESSED\]' <<<"$shot"; then
    echo "wrong result: not the decompressed log:" >&2
    echo "$shot" >&2
    return 1
  fi
  tmux -L "$socket" send-keys Escape
  wait_screen 'File Lists Viewer' || return 1
  quit_tev || return 1
  echo "$elapsed"
}

zcat_round() {
  local start end
  start=$(now)
  new_session 120 40 "zcat '$work/z/LOG.GZ' | tail$(end_mark)"
  wait_ended
  end=$(now)
  echo $(((end - start) / 1000))
}

versus_rounds gz_log_browse "$target" tev_round zcat_round \
  "tev: Enter End on a ${megabytes} MB gzip'd log to its last line" \
  "zcat | tail of the same file (in tmux)"
