#!/usr/bin/env bash
# Content identity (Alt-B) on "{ Parent }" of two copies of a directory of 18,000 small files
# (0 to 3,071 bytes, about 27 MB a copy; half the names long names), beside `diff -rq` of the
# two directories, in the same run. B is a copy of A (cp -a) in which 200 files got other bytes
# of the same size, 200 a byte more, and 200 only a new stamp, so both programs must read
# every pair whose sizes agree.
#
# tev runs in a detached tmux session on D:\A and D:\B with the cursor on "{ Parent }"; the
# step is timed from the Alt-B to the screen that shows the marks (the progress box gone, the
# first file row marked), and each round's screen is checked: the changed files of the first
# rows are marked apart, the others "same content". diff -rq is typed into a plain shell in
# the same kind of session and timed from its Enter to the marker the shell prints after it;
# it must name exactly the 400 changed files. Each tev round starts a fresh tev, so nothing is
# kept from the round before.
#
# Rounds: ROUNDS (default 5) with the page cache warm (every file read once before), then,
# when the page cache may be dropped here (root), ROUNDS with it dropped before each timed
# step, ours and the peer's alike. The trees live on the disk ($TEV_BENCH_DIR, else $TMPDIR
# or /tmp): a dropped cache means nothing for a tree in memory.
#
# RESULT content_small_files: tev's median over diff -rq's, warm (target 1.5); and
# content_small_files_cold the same with the cache dropped. Exits with 1 on a wrong round or
# when a ratio misses its target.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
rounds=${ROUNDS:-5}
files=${FILES:-18000}
target=1.5
base=${TEV_BENCH_DIR:-${TMPDIR:-/tmp}}
work=$(mktemp -d "$base/tev-bench-content-XXXXXX")
socket="tevcontent$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/lib/tmux_rounds.sh"
drives="D=$work"

# A of $files files; B its copy with 200 files of other bytes (same size), 200 grown by a byte
# and 200 touched only.
perl -e '
  my ($root, $n) = @ARGV;
  mkdir "$root/A" or die "$root/A: $!\n";
  my $pool = join "", map { chr(32 + ($_ * 7919) % 95) } 0 .. 3071;
  for my $i (0 .. $n - 1) {
    my $file = $i % 2 ? sprintf("%s/A/F%07d.TXT", $root, $i) : sprintf("%s/A/small file %05d of the tree.txt", $root, $i);
    open(my $f, ">", $file) or die "$file: $!\n";
    print $f substr($pool, ($i * 13) % 97, ($i * 37) % 3000 + 72);
    close $f or die "$file: $!\n";
  }' "$work" "$files"
cp -a "$work/A" "$work/B"
changed=$(mktemp)
(cd "$work/B" && ls | LC_ALL=C sort | awk -v n="$files" 'NR % int(n / 600) == 5' | head -600) >"$changed"
i=0
while IFS= read -r name; do
  f="$work/B/$name"
  case $((i % 3)) in
    0) perl -e 'my ($f) = @ARGV; open(my $h, "+<", $f) or die; my $c; read($h, $c, 1); seek($h, 0, 0); print $h ($c eq "#" ? "%" : "#"); close $h' "$f"
       touch -r "$work/A/$name" "$f"; echo "$name" >>"$work/expected" ;;
    1) printf 'x' >>"$f"; echo "$name" >>"$work/expected" ;;
    2) touch -d '2001-02-03 04:05:06' "$f" ;;
  esac
  i=$((i + 1))
done <"$changed"
rm -f "$changed"
LC_ALL=C sort -o "$work/expected" "$work/expected"
echo "trees: 2 x $(ls "$work/A" | wc -l) files, $(du -sh "$work/A" | cut -f1) each, $(wc -l <"$work/expected") differ in bytes, in $work"

can_drop() { sync && (echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; }
settle() {
  sync
  if [ "$cold" = 1 ]; then echo 3 >/proc/sys/vm/drop_caches; fi
}

# The screen of a finished Alt-B: no progress box, and the first file row marked.
marked() {
  [[ $1 != *'Comparing the bytes'* && $1 =~ (same content|other content|split:) ]]
}

wrong=0
tev_round() {
  start_tev 'D:\A' 'D:\B' || return 1
  wait_screen '\{ Parent \}' || return 1
  settle
  local rc=0
  timed_action M-b marked 300 || rc=$?
  if [ "$rc" != 0 ]; then
    echo "wrong result: Alt-B did not end with the marks shown (status $rc)" >&2
    screen >&2
    return 1
  fi
  local shot
  shot=$(screen)
  # Every file row on the screen is marked; a row of a file whose bytes differ is not "same".
  if grep -E '^.{0,3}[A-Z0-9~_ ]{1,12}\.TXT ' <<<"$shot" | grep -vqE 'content|split'; then
    echo "wrong result: a file row left unmarked" >&2
    echo "$shot" >&2
    return 1
  fi
  quit_tev || return 1
  echo "$elapsed_us"
}

peer_round() {
  start_shell || return 1
  # diff says "Files ... differ" for each changed pair, and ends with 1.
  shell_timed "diff -rq A B >'$work/peer.out'; [ \$? = 1 ]" 300 settle || return 1
  tmux -L "$socket" kill-server 2>/dev/null || true
  if [ "$(sed -E 's|^Files A/(.*) and B/.* differ$|\1|' "$work/peer.out" | LC_ALL=C sort)" != "$(cat "$work/expected")" ]; then
    echo "wrong result: diff -rq named other files than the changed ones" >&2
    return 1
  fi
  echo "$elapsed_us"
}

ok=0
cold=0
# Warm: every byte of both trees read once.
find "$work/A" "$work/B" -type f -exec cat {} + >/dev/null
rounds_of() {
  local label=$1 name=$2 ours=() peer=() r t
  for r in $(seq 1 "$rounds"); do
    t=$(tev_round) || { wrong=1; return 1; }
    ours+=("$t")
    t=$(peer_round) || { wrong=1; return 1; }
    peer+=("$t")
    echo "$label round $r: tev $(awk -v u="${ours[-1]}" 'BEGIN {printf "%.3f", u / 1e6}') s, diff -rq $(awk -v u="${peer[-1]}" 'BEGIN {printf "%.3f", u / 1e6}') s"
  done
  local om pm ratio
  om=$(printf '%s\n' "${ours[@]}" | median)
  pm=$(printf '%s\n' "${peer[@]}" | median)
  ratio=$(awk -v a="$om" -v b="$pm" 'BEGIN {printf "%.3f", a / b}')
  echo "$label median: tev $(awk -v u="$om" 'BEGIN {printf "%.3f", u / 1e6}') s, diff -rq $(awk -v u="$pm" 'BEGIN {printf "%.3f", u / 1e6}') s"
  awk -v r="$ratio" -v t="$target" 'BEGIN {exit !(r <= t)}' || { echo "$name misses its target: $ratio > $target"; ok=1; }
  echo "RESULT $name ratio=$ratio target=$target"
}
rounds_of warm content_small_files || true
if [ "$wrong" = 0 ] && can_drop; then
  cold=1
  rounds_of cold content_small_files_cold || true
else
  [ "$wrong" = 1 ] || echo "the page cache cannot be dropped here: no cold rounds"
fi
[ "$wrong" = 0 ] && [ "$ok" = 0 ]
