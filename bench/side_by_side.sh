#!/usr/bin/env bash
# Side-by-side benchmark: opening Compare two copies (Alt-W) on two copies of a 100 MB text
# file that differ in 1,000 places (edits, added and removed lines), on a terminal of 200
# columns, beside `diff -y -W 200 A B | less` typed in a shell of the same size, in the same
# run, both copies read once beforehand so both find them in the page cache. Each is timed
# from its key (Alt-W, Enter) to the screen showing the first rows of both copies side by
# side; the median of the rounds counts.
#
# RESULT line: tev's time over the peer's (target 1.5: tev runs diff for the same comparison
# and then lays out every row of both copies in a file the browser reads, where less shows
# diff's first screen as soon as diff prints it). Exits with 1 on a wrong run or a miss.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
work=$(mktemp -d)
socket="tevsidebyside$$"
drives="D=$work"
rounds=${ROUNDS:-5}
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/lib/tmux_rounds.sh"

mkdir -p "$work/a" "$work/b"
# 1.2 million lines of 86 bytes; every 1,200th line differs in the newer copy: edited, a line
# added after it, or removed, in turn.
awk -v a="$work/a/big.txt" -v b="$work/b/big.txt" 'BEGIN {
  for (i = 1; i <= 1200000; ++i) {
    line = sprintf("filler line %07d of the big text, long enough to look like a line of a real file", i)
    print line > a
    if (i % 1200 != 600) { print line > b; continue }
    kind = int(i / 1200) % 3
    if (kind == 0) print "edited " line > b
    else if (kind == 1) { print line > b; print "added after line " i > b }
  }
}'
touch -d '2020-01-01 00:00:00' "$work/a/big.txt"
touch -d '2021-01-01 00:00:00' "$work/b/big.txt"
changes=$(diff "$work/a/big.txt" "$work/b/big.txt" | grep -c '^[0-9]' || true)
echo "copies: $(stat -c %s "$work/a/big.txt") and $(stat -c %s "$work/b/big.txt") bytes, $changes changes"
[ "$changes" -eq 1000 ] || { echo "wrong fixture: $changes changes, not 1000"; exit 1; }
cat "$work/a/big.txt" "$work/b/big.txt" >/dev/null

first_rows='filler line 0000001 of the big text[^│]*filler line 0000001 of the big text'
side_by_side_shown() { [[ $1 =~ $first_rows ]]; }

tev_round() {
  rm -f "$work/status"
  new_session 200 50 "cd '$work' && DOSDRIVES='$drives' '$build/tev' 'D:\\A' 'D:\\B'; echo \$? >'$work/status'$(end_mark)"
  wait_screen 'BIG\.TXT' || return 1
  tmux -L "$socket" send-keys Down
  sleep 0.3
  timed_action M-w side_by_side_shown 120 || return 1
  wait_screen '\+\+\+ D:\\B\\BIG\.TXT' || return 1
  echo "$elapsed_us"
  tmux -L "$socket" send-keys Escape
  wait_screen 'File Lists Viewer' >/dev/null || return 1
  quit_tev >&2 || return 1
}

peer_round() {
  new_session 200 50 "cd '$work' && env -i PATH='$PATH' HOME='$work' HISTFILE=/dev/null PS1='$ ' TERM=\"\$TERM\" bash --norc --noprofile -i$(end_mark)"
  wait_screen '^\$ ?$' || return 1
  tmux -L "$socket" send-keys -l -- "diff -y -W 200 a/big.txt b/big.txt | less"
  wait_screen 'less$' || return 1
  timed_action Enter side_by_side_shown 120 || return 1
  echo "$elapsed_us"
  tmux -L "$socket" send-keys q
  wait_screen '^\$ ?$' >/dev/null || return 1
  tmux -L "$socket" send-keys -l -- "exit"
  tmux -L "$socket" send-keys Enter
  wait_ended
}

versus_rounds side_by_side 1.5 tev_round peer_round "tev Alt-W, side by side at 200 columns" "diff -y -W 200 | less"
