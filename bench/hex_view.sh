#!/usr/bin/env bash
# Hex view benchmark: End and then PgUp a hundred times on a 1 GB binary file in tev's File
# Viewer, in the hex view (F2) beside the text view, the same keys on the same file in the
# same run, each in a detached tmux session of 120 x 40 (the file read once beforehand, so
# both find it in the page cache). A round is timed from the keys to the screen showing the
# menu of an F10 sent after them (keys are handled in turn, so the menu shows once the last
# PgUp was done and drawn).
#
# RESULT line: the hex view's median over the text view's (target 1.5); the rounds check that
# the hex view ended on a hex row and the text view on a text row. Exits with 1 on a wrong
# run or when the ratio misses its target.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
socket="tevhex$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
. "$here/lib/tmux_rounds.sh"
mkdir -p "$work/v"
file="$work/v/big.bin"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$file"
cat "$file" >/dev/null
drives="D=$work"
rounds=3

pgups=()
for _ in $(seq 1 100); do pgups+=(PgUp); done

menu_shown() { [[ $1 =~ "Line Cursor Movement" ]]; }

# Opens the file (in hex when $1 is "hex") and prints the microseconds of End, PgUp x 100.
view_round() {
  start_tev 'D:\V'
  tmux -L "$socket" send-keys Down Enter
  wait_screen 'BIG\.BIN\[TEXT\]' >/dev/null
  if [ "$1" = hex ]; then
    tmux -L "$socket" send-keys F2
    wait_screen '^│ 00000000  ' >/dev/null
  fi
  sleep 0.3
  local start shot
  clock_us; start=$REPLY
  tmux -L "$socket" send-keys End "${pgups[@]}" F10
  until shot=$(screen) && menu_shown "$shot"; do sleep 0.002; done
  clock_us
  local elapsed=$((REPLY - start))
  # The view it ended in: hex rows start with an offset of eight hex digits.
  local hexRows
  hexRows=$(grep -cE '^│ [0-9A-F]{8}  ([0-9A-F]{2} ){8} ' <<<"$shot" || true)
  if [ "$1" = hex ] && [ "$hexRows" -lt 5 ]; then
    echo "wrong result: the hex view shows no hex rows" >&2; echo "$shot" >&2; return 1
  fi
  if [ "$1" = text ] && [ "$hexRows" -gt 0 ]; then
    echo "wrong result: the text view shows hex rows" >&2; echo "$shot" >&2; return 1
  fi
  tmux -L "$socket" send-keys Escape Escape
  wait_screen 'File Lists Viewer' >/dev/null
  quit_tev >/dev/null
  echo "$elapsed"
}
hex_round() { view_round hex; }
text_round() { view_round text; }

versus_rounds hex_view 1.5 hex_round text_round "tev hex view, End and PgUp x 100" "tev text view, the same keys"
