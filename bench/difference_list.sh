#!/usr/bin/env bash
# Every difference below (Alt-L) beside `rsync -rn -i --delete`, on two copies of a tree of
# ENTRIES entries (default 200,000: files of a few hundred bytes in 2,000 directories of three
# levels) with CHANGES scattered changes (default 1,000: a quarter each edits that change the
# size, touches, deletions and additions), page cache warm.
#
# tev runs in a detached tmux session on D:\A and D:\B and is timed from the Alt-L it is sent
# to the screen that shows the window of differences; the peer is typed into a plain shell in
# the same kind of session and timed from its Enter to its end (its listing goes to a file).
# Each round checks that tev's window counts CHANGES rows and rsync itemizes CHANGES paths.
#
# Then moves: a third copy M in which CHANGES files moved to another directory under another
# name. The list on A and M (every move found by content: 2 x CHANGES files digested) is timed
# against the list on A and B (no candidate of a move, nothing digested), and each round checks
# that the window counts CHANGES rows, one move each.
#
# RESULT lines: difference_list (tev over rsync, target 1.2) and difference_list_moves (the
# list with 1,000 moves over the list of 1,000 other changes, target 2.0). The script exits
# with 1 on a wrong round or when a ratio misses its target.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
entries=${ENTRIES:-200000}
changes=${CHANGES:-1000}
rounds=${ROUNDS:-5}
work=$(mktemp -d)
socket="tevbench$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
drives="D=$work"
source "$(dirname "$0")/lib/tmux_rounds.sh"

echo "making A ($entries entries), B ($changes changes) and M ($changes moves) in $work" >&2
python3 - "$work" "$entries" "$changes" <<'EOF'
import os, random, shutil, sys
work, entries, changes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(42)
top = os.path.join(work, "A")
dirs = []
for i in range(20):
    for j in range(10):
        for k in range(10):
            dirs.append(os.path.join(top, "project-%02d" % i, "module%d" % j, "part-%d" % k))
files_per_dir = max(1, -(-(entries - len(dirs) - 220) // len(dirs)))
files = []
for d in dirs:
    os.makedirs(d, exist_ok=True)
    for n in range(files_per_dir):
        name = ("source file %d.c" % n) if n % 2 else ("F%05d.TXT" % n)
        path = os.path.join(d, name)
        with open(path, "w") as f:
            f.write("%s\n" % path[len(work):] * 4)
        os.utime(path, (900000000 + n * 60, 900000000 + n * 60))
        files.append(path)
for name in ("B", "M"):
    shutil.copytree(top, os.path.join(work, name), symlinks=True, copy_function=shutil.copy2)
def there(path, tree):
    return os.path.join(work, tree, os.path.relpath(path, top))
chosen = random.sample(files, 2 * changes)
quarter = changes // 4
for n, path in enumerate(chosen[:changes]):
    p = there(path, "B")
    kind = n // quarter if quarter else 0
    if kind == 0:
        with open(p, "a") as f:
            f.write("edited\n")
        os.utime(p, (1000000000, 1000000000))
    elif kind == 1:
        os.utime(p, (1100000000, 1100000000))
    elif kind == 2:
        os.remove(p)
    else:
        with open(p + ".new", "w") as f:
            f.write("added %d\n" % n)
for n, path in enumerate(chosen[changes:]):
    p = there(path, "M")
    to = there(random.choice(dirs), "M")
    os.rename(p, os.path.join(to, "moved %d %s" % (n, os.path.basename(p))))
EOF
# The directories' own stamps take no part in either program: the moves set them anew in M.

tev_list() {
  local second=$1 expected=$2
  start_tev 'D:\A' "D:\\$second" >&2
  list_shown() { [[ $1 =~ Every\ difference\ below\ \(([0-9]+)\) ]]; }
  timed_action M-l list_shown 600 >&2 || return 1
  local shot count
  shot=$(screen)
  count=$(grep -oE 'Every difference below \([0-9]+\)' <<<"$shot" | grep -oE '[0-9]+')
  if [ "$count" != "$expected" ]; then
    echo "wrong result: the window counts $count rows, not $expected:" >&2
    echo "$shot" >&2
    return 1
  fi
  if [ "$second" = M ] && ! grep -q 'moved: ' <<<"$shot"; then
    echo "wrong result: no move shown:" >&2
    echo "$shot" >&2
    return 1
  fi
  tmux -L "$socket" send-keys Escape
  wait_screen 'File Lists Viewer' >&2
  quit_tev >&2 || return 1
  echo "$elapsed_us"
}

rsync_round() {
  start_shell >&2
  shell_timed "rsync -rn -i --delete A/ B/ >'$work/rsync.out'" >&2 || return 1
  local paths
  paths=$(grep -cv '^skipping' "$work/rsync.out" || true)
  if [ "$paths" != "$changes" ]; then
    echo "wrong result: rsync itemized $paths paths, not $changes" >&2
    return 1
  fi
  echo "$elapsed_us"
}

tev_b() { tev_list B "$changes"; }
tev_m() { tev_list M "$changes"; }

# A first walk of each tree fills the page cache.
tev_b >/dev/null
tev_m >/dev/null
rc=0
versus_rounds difference_list 1.2 tev_b rsync_round "tev Alt-L on A and B ($changes changes)" \
  "rsync -rn -i --delete A/ B/" || rc=1
versus_rounds difference_list_moves 2.0 tev_m tev_b "tev Alt-L on A and M ($changes moves)" \
  "tev Alt-L on A and B ($changes changes)" || rc=1
exit "$rc"
