#!/usr/bin/env bash
# Bringing one tree up to date from the other (Alt-U on { Parent }) beside `rsync -a`, on two
# copies of a tree of ENTRIES entries (default 200,000: files of a few hundred bytes in 2,000
# directories of three levels) with CHANGES scattered changes in the source A (default 1,000:
# a third each edits that change the size, touches without change, additions).
#
# tev runs in a detached tmux session on D:\A and D:\B and is timed from the Alt-U it is sent
# to the report that shows the plan carried out: its questions (write to A: no, to B: yes, no
# mirror, carry out the plan) are answered at once and the time between seeing a question and
# answering it is left out. `rsync -a A/ B/` is typed into a plain shell in the same kind of
# session and timed from its Enter to its end. Before each run B is put back as it was (the
# changed paths only, from a pristine copy); after each, B must equal A (diff -r, and the
# stamps of the changed files) and tev's report must count CHANGES entries done.
#
# RESULT bring_up_to_date: tev's median over rsync's (target 1.5). Exits with 1 on a wrong
# round or when the ratio misses its target.
set -euo pipefail
build=${TEV_BUILD:?run through bench/run}
entries=${ENTRIES:-200000}
changes=${CHANGES:-1000}
rounds=${ROUNDS:-5}
base=${TEV_BENCH_DIR:-/dev/shm}
[ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/tev-bench-XXXXXX")
socket="tevbringup$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
drives="D=$work"
source "$(dirname "$0")/lib/tmux_rounds.sh"

echo "making A ($entries entries, $changes changes) and B in $work" >&2
python3 - "$work" "$entries" "$changes" <<'EOF'
import os, random, shutil, sys
work, entries, changes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(42)
top = os.path.join(work, "B0")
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
for name in ("A", "B"):
    shutil.copytree(top, os.path.join(work, name), symlinks=True, copy_function=shutil.copy2)
changed = []
third = changes // 3
for n, path in enumerate(random.sample(files, changes)):
    rel = os.path.relpath(path, top)
    p = os.path.join(work, "A", rel)
    kind = min(2, n // third) if third else 0
    if kind == 0:
        with open(p, "a") as f:
            f.write("edited\n")
        os.utime(p, (1000000000, 1000000000))
    elif kind == 1:
        os.utime(p, (1100000000, 1100000000))
    else:
        rel += ".new"
        with open(os.path.join(work, "A", rel), "w") as f:
            f.write("added %d\n" % n)
    changed.append(rel)
with open(os.path.join(work, "changed"), "w") as f:
    f.write("\0".join(changed) + "\0")
EOF

# B as it was before any round: each changed path from the pristine copy, or gone.
restore_b() {
  (cd "$work" && while IFS= read -r -d '' rel; do
    if [ -e "B0/$rel" ]; then cp -a "B0/$rel" "B/$rel"; else rm -f "B/$rel"; fi
  done <changed)
  sync
}

# B equals A: every byte, and the changed files' stamps.
check_b() {
  if ! diff -r "$work/A" "$work/B" >/dev/null; then
    echo "wrong result: B differs from A after the run" >&2
    return 1
  fi
  local rel
  while IFS= read -r -d '' rel; do
    if [ "$(stat -c %Y "$work/A/$rel")" != "$(stat -c %Y "$work/B/$rel")" ]; then
      echo "wrong result: $rel has another stamp in B" >&2
      return 1
    fi
  done <"$work/changed"
}

tev_round() {
  restore_b
  start_tev 'D:\A' 'D:\B' >&2
  report_shown() { [[ $1 =~ Bring\ up\ to\ date:\ ([0-9]+)\ done ]]; }
  timed_action M-u report_shown 600 \
    'write to every shown path' n \
    'write to D:.A\?' n \
    'write to D:.B\?' y \
    'Mirror: also delete' n \
    'Press Y, A or N' y >&2 || return 1
  local shot count
  shot=$(screen)
  count=$(grep -oE 'Bring up to date: [0-9]+ done' <<<"$shot" | grep -oE '[0-9]+')
  if [ "$count" != "$changes" ]; then
    echo "wrong result: the report counts $count entries done, not $changes:" >&2
    echo "$shot" >&2
    return 1
  fi
  tmux -L "$socket" send-keys Enter
  wait_screen 'Esc-Quit F10-Menu' >&2
  quit_tev >&2 || return 1
  check_b || return 1
  echo "$elapsed_us"
}

rsync_round() {
  restore_b
  start_shell >&2
  shell_timed "rsync -a A/ B/" >&2 || return 1
  check_b || return 1
  echo "$elapsed_us"
}

# A first run of each fills the page cache.
tev_round >/dev/null
rsync_round >/dev/null
versus_rounds bring_up_to_date 1.5 tev_round rsync_round "tev Alt-U on { Parent } of A and B ($changes changes)" \
  "rsync -a A/ B/"
