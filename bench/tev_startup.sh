#!/usr/bin/env bash
# Start-up benchmark: starting tev on two directories of N files each, to its first complete
# screen and out again (Esc, Enter), beside mc opening the same two directories in its two
# panels and leaving (F10), in the same run, at each size of SIZES (default 100,000 and
# 500,000 files per directory). Half the names are long names with shared prefixes (they need
# an alias), half are 8.3 names, as in a real tree. Both programs run in a detached tmux
# session of the same size and are timed from the session's start to the program's end; peak
# memory is the program's maximum resident set (GNU time). tev's screen counts as complete when
# the frame's legend and both path rows are painted, mc's when both panels show their
# directory. Each round checks that both path rows count their N files and that tev ends with
# status 0.
#
# vifm opens the same two directories in its two panes in the same rounds and is shown beside
# mc (its panes count as complete when both paths head them and the status line counts the
# N files and ".."). After the sizes, one run on 2 x MILLION files (default 1,000,000) checks
# that tev opens them and prints its peak memory.
#
# Per size two RESULT lines: time over mc's (target 1.0) and peak memory over mc's (target
# 1.0); and for the largest size the peak memory per listed file over 250 bytes (target 1.0).
# The script exits with 1 on a wrong round or when a ratio misses its target.
# mc and vifm come from Debian; this script installs them when they are missing (apt-get, as
# root or sudo).
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
sizes=${SIZES:-100000 500000}
rounds=${ROUNDS:-3}
work=$(mktemp -d)
socket="tevbench$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

million=${MILLION:-1000000}
for peer in mc vifm; do
  if ! command -v "$peer" >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y -qq "$peer" >&2
  fi
done

source "$(dirname "$0")/lib/tmux_rounds.sh"

# N files in each of a and b: half "holiday photos from the summer of 1997 - NNN.jpeg"
# and the like (shared prefixes, an alias each), half "FNNNNNNN.TXT".
make_trees() {
  local n=$1 d
  rm -rf "$work/a" "$work/b"
  mkdir -p "$work/a" "$work/b"
  for d in a b; do
    (cd "$work/$d" &&
      seq 1 2 "$n" | awk '{printf "holiday photos from the summer of %d - copy %d.jpeg\n", 1990 + $1 % 30, $1}' |
        xargs -d '\n' touch &&
      seq 2 2 "$n" | awk '{printf "F%07d.TXT\n", $1}' | xargs -d '\n' touch)
  done
}

# Prints "microseconds peak-kilobytes" for one round; a wrong round says why and fails.
tev_round() {
  local n=$1 start end rows
  rm -f "$work/status" "$work/rss"
  start=$(now)
  new_session 120 40 \
    "DOSDRIVES='D=$work' /usr/bin/time -f %M -o '$work/rss' '$build/tev' 'D:\\A' 'D:\\B'; echo \$? >'$work/status'$(end_mark)"
  until screen | grep -q 'Esc-Quit F10-Menu' && screen | grep -q 'D:\\B \*\.\*'; do sleep 0.005; done
  rows=$(screen)
  tmux -L "$socket" send-keys Escape
  until screen | grep -q 'Quitting program.'; do sleep 0.005; done
  tmux -L "$socket" send-keys Enter
  wait_ended
  end=$(now)
  tmux -L "$socket" kill-server 2>/dev/null || true
  for d in A B; do
    if ! grep -qE " $n D:\\\\$d \\*\\.\\*" <<<"$rows"; then
      echo "wrong result: the path row of D:\\$d does not count $n files:" >&2
      echo "$rows" >&2
      return 1
    fi
  done
  ended_well || return 1
  echo "$(((end - start) / 1000)) $(tail -1 "$work/rss")"
}

mc_round() {
  local start end
  rm -f "$work/rss"
  mkdir -p "$work/home"
  start=$(now)
  new_session 120 40 \
    "HOME='$work/home' /usr/bin/time -f %M -o '$work/rss' mc -u -a '$work/a' '$work/b'$(end_mark)"
  until screen | grep -q "$work/a" && screen | grep -q "$work/b"; do sleep 0.005; done
  tmux -L "$socket" send-keys F10
  wait_ended
  end=$(now)
  tmux -L "$socket" kill-server 2>/dev/null || true
  echo "$(((end - start) / 1000)) $(tail -1 "$work/rss")"
}

vifm_round() {
  local n=$1 start end
  rm -f "$work/rss"
  mkdir -p "$work/vifmhome"
  start=$(now)
  new_session 120 40 \
    "HOME='$work/vifmhome' /usr/bin/time -f %M -o '$work/rss' vifm '$work/a' '$work/b'$(end_mark)"
  until screen | grep -q "$work/a .*$work/b" && screen | grep -qE " 1/$((n + 1))\$"; do sleep 0.005; done
  tmux -L "$socket" send-keys ':q' Enter
  wait_ended
  end=$(now)
  tmux -L "$socket" kill-server 2>/dev/null || true
  echo "$(((end - start) / 1000)) $(tail -1 "$work/rss")"
}

ok=1
printf '%10s %12s %11s %12s %11s %12s %11s %10s\n' files/dir "tev time/us" "tev peak/kB" \
  "mc time/us" "mc peak/kB" "vifm time/us" "vifm peak/kB" "tev B/file"
for n in $sizes; do
  make_trees "$n"
  tev_t=(); tev_m=(); mc_t=(); mc_m=(); vi_t=(); vi_m=()
  for r in $(seq 1 "$rounds"); do
    read -r t m < <(tev_round "$n") || exit 1
    [ -n "${t:-}" ] || exit 1
    tev_t+=("$t"); tev_m+=("$m")
    read -r t m < <(mc_round)
    mc_t+=("$t"); mc_m+=("$m")
    read -r t m < <(vifm_round "$n")
    vi_t+=("$t"); vi_m+=("$m")
  done
  tt=$(printf '%s\n' "${tev_t[@]}" | median); tm=$(printf '%s\n' "${tev_m[@]}" | median)
  mt=$(printf '%s\n' "${mc_t[@]}" | median); mm=$(printf '%s\n' "${mc_m[@]}" | median)
  vt=$(printf '%s\n' "${vi_t[@]}" | median); vm=$(printf '%s\n' "${vi_m[@]}" | median)
  per=$(awk -v m="$tm" -v n="$n" 'BEGIN {printf "%.0f", m * 1024 / (2 * n)}')
  printf '%10s %12s %11s %12s %11s %12s %11s %10s\n' "$n" "$tt" "$tm" "$mt" "$mm" "$vt" "$vm" "$per"
  for what in time memory; do
    if [ "$what" = time ]; then a=$tt; b=$mt; else a=$tm; b=$mm; fi
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", a / b}')
    name="tev_startup_${what}_$n"
    held=$(awk -v r="$ratio" 'BEGIN {print (r <= 1.0) ? 1 : 0}')
    [ "$held" = 1 ] || { echo "$name misses its target: $ratio > 1"; ok=0; }
    echo "RESULT $name ratio=$ratio target=1"
  done
  largest=$n; largest_per=$per
done
# Two directories of a million files each: they open (both path rows count them); the peak
# memory is printed.
if [ "$million" -gt 0 ]; then
  make_trees "$million"
  read -r t m < <(tev_round "$million") || exit 1
  [ -n "${t:-}" ] || exit 1
  per=$(awk -v m="$m" -v n="$million" 'BEGIN {printf "%.0f", m * 1024 / (2 * n)}')
  echo "2 x $million files: tev opens them in $t us, peak memory $m kB ($per bytes per listed file)"
fi
# Memory per listed file at the largest size: at most 250 bytes of peak memory.
ratio=$(awk -v p="$largest_per" 'BEGIN {printf "%.3f", p / 250}')
held=$(awk -v r="$ratio" 'BEGIN {print (r <= 1.0) ? 1 : 0}')
[ "$held" = 1 ] || { echo "tev_startup_bytes_per_file_$largest misses its target: $largest_per bytes per file > 250"; ok=0; }
echo "RESULT tev_startup_bytes_per_file_$largest ratio=$ratio target=1"

[ "$ok" = 1 ]
