# Shared by the benchmarks of the write commands (copy and delete), sourced after
# tmux_rounds.sh, with $build, $work and $socket set. The trees live in $work, which is tev's
# drive D: ($drives), so D:\SRC is $work/SRC. A script makes $work with mktemp -d under
# $TEV_BENCH_DIR when that is set, else on the disk ($TMPDIR or /tmp) where the work is the
# disk's (big files, a sparse file), else in memory (/dev/shm) where the disk's journal would
# drown the figures (trees of small files).
#
#   make_small_tree, make_deep_chain, make_shallow_chains   # the trees
#   tev_copy FROM TO LIMIT / tev_delete DIR LIMIT           # one timed step of tev (elapsed_us)
#   peer_timed "command line" LIMIT                         # one timed step of the peer
#   same_tree SOURCE COPY [walk|listing]                    # the copy equals the source
#   copy_rounds / delete_rounds ROUNDS LIMIT "peer line"    # alternating rounds of both sides
#   report_rounds NAME / ratio_result NAME OURS PEER TARGET # medians and the RESULT line
#   timing_floor                                            # what the timing costs by itself
# A script sets ok=1 and wrong=0 first; a missed target sets ok=0, a wrong result wrong=1.
drives="D=$work"

# Fails, saying so, when the file system of $work has less than `bytes` free.
require_free() {
  local bytes=$1 what=$2 free
  free=$(df -B1 --output=avail "$work" | tail -1 | tr -d ' ')
  if [ "$free" -lt "$bytes" ]; then
    echo "skipped: $what needs $((bytes >> 30)) GiB free on the file system of $work, which has $((free >> 30)) GiB"
    return 1
  fi
}

# Whether the page cache may be dropped here (root, and /proc/sys writable).
can_drop_caches() { sync && (echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; }

# Run just before each timed step, ours and the peer's alike: nothing waits to be written back,
# so neither side pays for the other's writes; with drop_caches=1 the page cache is emptied too,
# so each side reads its source from the disk.
settle() {
  sync
  if [ "${drop_caches:-0}" = 1 ]; then echo 3 >/proc/sys/vm/drop_caches; fi
}

# 100 directories of 200 small files (0 to 4,095 bytes), 20,000 files in all; half the names
# are long names (an alias each), half 8.3 names; every tenth file is executable.
make_small_tree() {
  perl -e '
    my ($root) = @ARGV;
    mkdir $root or die "$root: $!\n";
    my $pool = join "", map { chr(32 + ($_ * 7919) % 95) } 0 .. 4095;
    for my $d (0 .. 99) {
      my $dir = $d % 2 ? sprintf("%s/project module %02d", $root, $d) : sprintf("%s/DIR%05d", $root, $d);
      mkdir $dir or die "$dir: $!\n";
      for my $i (0 .. 199) {
        my $n = $d * 200 + $i;
        my $file = $n % 2 ? sprintf("%s/F%07d.TXT", $dir, $n) : sprintf("%s/small file %05d of the tree.txt", $dir, $n);
        open(my $f, ">", $file) or die "$file: $!\n";
        print $f substr($pool, 0, ($n * 37) % 4096);
        close $f or die "$file: $!\n";
        chmod 0755, $file if $n % 10 == 0;
      }
    }' "$1"
}

# A chain of `depth` directories D\D\...\D, each holding one file F.TXT: 2 x depth entries.
make_deep_chain() {
  perl -e '
    my ($root, $depth) = @ARGV;
    mkdir $root or die "$root: $!\n";
    chdir $root or die;
    for my $level (1 .. $depth) {
      mkdir "D" or die "level $level: $!\n";
      chdir "D" or die;
      open(my $f, ">", "F.TXT") or die "level $level: $!\n";
      print $f "level $level\n";
      close $f or die;
    }' "$1" "$2"
}

# `chains` chains of `depth` directories side by side (C0001\D\D, C0002\D\D, ...), each
# directory holding one file F.TXT: 2 x chains x depth entries, each directory like one of the
# deep chain's.
make_shallow_chains() {
  perl -e '
    my ($root, $chains, $depth) = @ARGV;
    mkdir $root or die "$root: $!\n";
    for my $c (1 .. $chains) {
      my $dir = sprintf("%s/C%04d", $root, $c);
      for my $level (1 .. $depth) {
        mkdir $dir or die "$dir: $!\n";
        open(my $f, ">", "$dir/F.TXT") or die "$dir: $!\n";
        print $f "chain $c level $level\n";
        close $f or die;
        $dir .= "/D";
      }
    }' "$1" "$2" "$3"
}

# Every entry below a directory with what the copy keeps: name, kind, mode (with the setuid,
# setgid and sticky bits), size (not a directory's: that depends on the file system's history
# of the directory), modification stamp to the nanosecond, owner, link target.
tree_listing() {
  (cd "$1" && find . -mindepth 1 -printf '%P\t%y\t%m\t%s\t%T@\t%U:%G\t%l\n' |
    awk -F '\t' -v OFS='\t' '$2 == "d" {$4 = "-"} {print}' | LC_ALL=C sort)
}

# Every file below a directory with its bytes (in hex), one a line, whatever the depth: the
# walk goes down by chdir, as diff -r, tar and cp, which stop at paths longer than PATH_MAX,
# do not. For trees of small files.
content_walk() {
  (cd "$1" && perl -e '
    sub walk {
      my ($rel) = @_;
      opendir(my $d, ".") or die "$rel: $!\n";
      my @names = sort grep { $_ ne "." && $_ ne ".." } readdir $d;
      closedir $d;
      for my $n (@names) {
        my $p = $rel eq "" ? $n : "$rel/$n";
        if (-l $n) {
          print "$p\tlink ", readlink($n), "\n";
        } elsif (-d _) {
          chdir $n or die "$p: $!\n";
          walk($p);
          chdir ".." or die "$p/..: $!\n";
        } else {
          open(my $f, "<", $n) or die "$p: $!\n";
          local $/;
          my $bytes = <$f>;
          close $f;
          print "$p\t", unpack("H*", $bytes // ""), "\n";
        }
      }
    }
    walk("");')
}

# Whether COPY holds exactly what SOURCE holds (the top directories' own stamps aside: tev
# makes the destination, cp -a copies it): every entry's metadata as tree_listing gives it,
# and every file's bytes by diff -r, or by content_walk when the third argument is "walk" (with
# "listing", the caller compares the bytes). Otherwise says how they differ and fails.
same_tree() {
  local a=$1 b=$2 how=${3:-diff}
  if ! diff <(tree_listing "$a") <(tree_listing "$b") >"$work/tree.diff"; then
    echo "wrong result: $b differs from $a in names, kinds, modes, sizes, stamps or owners" \
      "($(grep -c '^[<>]' "$work/tree.diff") lines differ; < source, > copy; name, kind, mode, size, stamp, owner):" >&2
    head -12 "$work/tree.diff" | cut -c 1-160 >&2
    return 1
  fi
  if [ "$how" = listing ]; then
    return 0
  elif [ "$how" = walk ]; then
    if ! cmp -s <(content_walk "$a") <(content_walk "$b"); then
      echo "wrong result: the bytes of the files of $b differ from those of $a" >&2
      return 1
    fi
  elif ! diff -r -q "$a" "$b" >"$work/tree.diff" 2>&1; then
    echo "wrong result: the bytes of $b differ from those of $a:" >&2
    head -5 "$work/tree.diff" | cut -c 1-160 >&2
    return 1
  fi
}

# The screen of a finished copy: the dialog has gone and the destination is a shown path.
copy_done() {
  local row="D:\\\\$done_path \\*\\.\\*"
  [[ $1 != *'Copy regular or directory files'* && $1 =~ $row ]]
}

# The screen of a finished delete: the dialog has gone and the path row counts no file.
delete_done() {
  local row=" 0 +0 D:\\\\$done_path \\*\\.\\*"
  [[ $1 != *'Delete regular or directory files'* && $1 =~ $row ]]
}

# What a failed command shows.
fail_pattern='Copy failed\.|Delete failed\.|Error code|No files specified'

# One copy with tev's copy command: tev on D:\FROM, Alt-C, "D:\TO" (not there yet) typed into
# "Destination Path", the mask left at *.*; timed from the Enter that confirms the dialog to the
# screen that shows the copy done and D:\TO among the shown paths, answering "It must be
# created." with Enter and the overwrite question with Y. Sets elapsed_us; returns as
# timed_action, and leaves tev (checking its status) unless the copy failed or ran out of time.
tev_copy() {
  local from=$1 to=$2 limit=$3 rc=0
  start_tev "D:\\$from" || return 1
  wait_screen "D:\\\\$from \\*\\.\\*" || return 1
  tmux -L "$socket" send-keys M-c
  wait_screen 'Destination Path Templates' || return 1
  retype "D:\\$to"
  wait_screen "D:\\\\$to +│" || return 1
  done_path=$to
  settle
  timed_action Enter copy_done "$limit" 'It must be created\.' Enter '\(Y/N\)' y || rc=$?
  if [ "$rc" = 0 ]; then quit_tev || return 1; else tmux -L "$socket" kill-server 2>/dev/null || true; fi
  return "$rc"
}

# One delete with tev's delete command: tev on D:\DIR, Alt-D, mask *.*, Enter, the question
# ("will be destroyed!") answered with Y; timed from that Enter to the screen that shows the
# dialog gone and the path row counting no file. Returns and leaves tev as tev_copy.
tev_delete() {
  local dir=$1 limit=$2 rc=0
  start_tev "D:\\$dir" || return 1
  wait_screen "D:\\\\$dir \\*\\.\\*" || return 1
  tmux -L "$socket" send-keys M-d
  wait_screen 'Mask of files to delete' || return 1
  retype '*.*'
  wait_screen '│ \*\.\* +│' || return 1
  done_path=$dir
  settle
  timed_action Enter delete_done "$limit" 'will be destroyed!' y '\(Y/N\)' y || rc=$?
  if [ "$rc" = 0 ]; then quit_tev || return 1; else tmux -L "$socket" kill-server 2>/dev/null || true; fi
  return "$rc"
}

# One round of the peer: the command line typed into a plain shell in tmux and timed from its
# Enter to the shell's marker after it, settled as tev's rounds are. Sets elapsed_us.
peer_timed() {
  start_shell || return 1
  shell_timed "$1" "$2" settle || return 1
  tmux -L "$socket" kill-server 2>/dev/null || true
}

# Rounds of tev's copy of D:\SRC to D:\OURS beside the peer's command line, which copies SRC
# to PEER, alternating which runs first; each copy is checked with `check SOURCE COPY`
# (default same_tree), then removed. Fills ours_us and peer_us (a time per round); sets
# wrong=1 on a wrong or failed copy, and timed_out=1 when tev's copy ran out of its `limit`
# seconds (its time is then the limit: a bound from below). An untimed copy by the peer's
# command comes first, so that no side's first round pays alone for the disk's first writes
# after the source was made.
copy_rounds() {
  local rounds=$1 limit=$2 peer=$3 check=${4:-same_tree} r side rc order round_note
  ours_us=(); peer_us=()
  peer_timed "$peer" "$limit" || wrong=1
  echo "warm-up copy by the peer (untimed): $(seconds "$elapsed_us") s"
  rm -rf "$work/PEER"
  for r in $(seq 1 "$rounds"); do
    order="ours peer" round_note=""
    [ $((r % 2)) = 1 ] || order="peer ours"
    for side in $order; do
      if [ "$side" = ours ]; then
        rm -rf "$work/OURS"
        rc=0
        tev_copy SRC OURS "$limit" || rc=$?
        if [ "$rc" = 0 ]; then
          ours_us+=("$elapsed_us")
          "$check" "$work/SRC" "$work/OURS" || wrong=1
        elif [ "$rc" = 3 ]; then
          ours_us+=("$elapsed_us"); timed_out=1
          echo "round $r: tev's copy did not end within $limit s" >&2
        else
          wrong=1
        fi
        [ -z "$asked" ] || tev_asked=$asked
        round_note=${asked_at:+ (questions seen at ${asked_at% } s)}
        rm -rf "$work/OURS"
      else
        rm -rf "$work/PEER"
        if peer_timed "$peer" "$limit"; then
          peer_us+=("$elapsed_us")
          "$check" "$work/SRC" "$work/PEER" || wrong=1
        else
          wrong=1
        fi
        rm -rf "$work/PEER"
      fi
    done
    echo "round $r ($(first_of "$order") first): tev $(last_seconds "${ours_us[@]}") s$round_note, peer $(last_seconds "${peer_us[@]}") s"
  done
}

# Rounds of tev's delete of everything in D:\OURS beside the peer's command line, which
# deletes PEER; both are fresh copies of SRC (cp -a, untimed) made before the round. Checks that
# OURS is left empty and PEER is gone. Fills ours_us, peer_us; sets wrong and timed_out as
# copy_rounds.
delete_rounds() {
  local rounds=$1 limit=$2 peer=$3 r side rc order round_note
  ours_us=(); peer_us=()
  for r in $(seq 1 "$rounds"); do
    rm -rf "$work/OURS" "$work/PEER"
    cp -a "$work/SRC" "$work/OURS"
    cp -a "$work/SRC" "$work/PEER"
    order="ours peer" round_note=""
    [ $((r % 2)) = 1 ] || order="peer ours"
    for side in $order; do
      if [ "$side" = ours ]; then
        rc=0
        tev_delete OURS "$limit" || rc=$?
        if [ "$rc" = 0 ]; then
          ours_us+=("$elapsed_us")
          if [ ! -d "$work/OURS" ] || [ -n "$(find "$work/OURS" -mindepth 1 -print -quit)" ]; then
            echo "wrong result: D:\\OURS is not left empty ($(find "$work/OURS" -mindepth 1 2>/dev/null | wc -l) entries left)" >&2
            wrong=1
          fi
        elif [ "$rc" = 3 ]; then
          ours_us+=("$elapsed_us"); timed_out=1
          echo "round $r: tev's delete did not end within $limit s" >&2
        else
          wrong=1
        fi
        [ -z "$asked" ] || tev_asked=$asked
        round_note=${asked_at:+ (question seen at ${asked_at% } s)}
      else
        if peer_timed "$peer" "$limit"; then
          peer_us+=("$elapsed_us")
          [ ! -e "$work/PEER" ] || { echo "wrong result: PEER is still there" >&2; wrong=1; }
        else
          wrong=1
        fi
      fi
    done
    rm -rf "$work/OURS" "$work/PEER"
    echo "round $r ($(first_of "$order") first): tev $(last_seconds "${ours_us[@]}") s$round_note, peer $(last_seconds "${peer_us[@]}") s"
  done
}

# What the timing costs by itself, printed for a peer that takes a few milliseconds: `true`
# typed into the shell, and tev's copy of a directory that holds one small file, each timed as
# the rounds time them (median of three).
timing_floor() {
  local shell_us=() tev_us=() i
  mkdir -p "$work/FLOOR"
  echo small >"$work/FLOOR/ONE.TXT"
  for i in 1 2 3; do
    peer_timed true 60 && shell_us+=("$elapsed_us")
    rm -rf "$work/FLOORCPY"
    tev_copy FLOOR FLOORCPY 60 && tev_us+=("$elapsed_us")
  done
  rm -rf "$work/FLOOR" "$work/FLOORCPY"
  echo "timing floor: \`true\` in the shell $(printf '%s\n' "${shell_us[@]:-0}" | median) us," \
    "tev's copy of one small file $(printf '%s\n' "${tev_us[@]:-0}" | median) us"
}

# Prints the medians of ours_us and peer_us beside each other and the RESULT line of their
# ratio; sets ok=0 when it misses the target. Without a time of both sides there is no ratio
# (the script then fails, as a wrong result).
report_rounds() {
  local name=$1 what_ours=$2 what_peer=$3 target=$4 a b
  if [ ${#ours_us[@]} -eq 0 ] || [ ${#peer_us[@]} -eq 0 ]; then
    echo "$name: no round of both sides ended well, so there is no ratio"
    wrong=1
    return
  fi
  a=$(printf '%s\n' "${ours_us[@]}" | median)
  b=$(printf '%s\n' "${peer_us[@]}" | median)
  [ -z "${tev_asked:-}" ] || echo "tev asked (and was answered): $(echo $tev_asked | sed 's/\\//g')"
  echo "$what_ours: median $(seconds "$a") s over ${#ours_us[@]} rounds${timed_out:+ (some stopped at the limit: a bound from below)}"
  echo "$what_peer: median $(seconds "$b") s over ${#peer_us[@]} rounds"
  ratio_result "$name" "$a" "$b" "$target"
}

# Prints the RESULT line of ours over the peer's; sets ok=0 when the ratio misses the target.
ratio_result() {
  local name=$1 ours=$2 peer=$3 target=$4 ratio held
  ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN {printf "%.3f", a / b}')
  held=$(awk -v r="$ratio" -v t="$target" 'BEGIN {print (r <= t) ? 1 : 0}')
  [ "$held" = 1 ] || { echo "$name misses its target: $ratio > $target"; ok=0; }
  echo "RESULT $name ratio=$ratio target=$target"
}

# Microseconds as seconds, for the tables; last_seconds: the last of its arguments ("-" without);
# first_of: who ran first in a round's order.
seconds() { awk -v u="$1" 'BEGIN {printf "%.3f", u / 1e6}'; }
first_of() { if [ "${1%% *}" = ours ]; then echo tev; else echo peer; fi; }
last_seconds() { if [ $# -eq 0 ]; then echo -; else seconds "${!#}"; fi; }
