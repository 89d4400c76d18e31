# Shared by the benchmarks that time a program in a detached tmux session, sourced after
# $socket (the tmux server's name) and $work (a scratch directory) are set:
#
#   new_session 120 40 "program arguments$(end_mark)"   # a fresh server and session running it
#   until screen | grep -q 'ready'; do sleep 0.005; done
#   tmux -L "$socket" send-keys ...; wait_ended         # until the command line has run out
#
# For commands timed inside a program: start_tev / quit_tev (tev on the drives of $drives, from
# $build), wait_screen PATTERN, retype TEXT (a dialog field), timed_action (from the confirming
# key to the screen that shows the command done, answering its questions), and for the peer a
# plain shell (start_shell) in which shell_timed times a typed command line from its Enter.
now() { date +%s%N; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : int((v[NR/2] + v[NR/2+1]) / 2)}'; }
screen() { tmux -L "$socket" capture-pane -p 2>/dev/null || true; }

# The end of a session's command line: it marks the round ended. A file rather than tmux's
# wait-for: a signal sent while the last session closes can go with the ending server, and
# the round then waited for ever (or its waiter failed with the server).
end_mark() { printf "; touch '%s/ended'" "$work"; }
wait_ended() { until [ -e "$work/ended" ]; do sleep 0.005; done; }

# A fresh server with one session of the given size running the command line; the server of
# the round before may still be ending.
new_session() {
  local width=$1 height=$2 command=$3
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -f "$work/ended"
  until tmux -L "$socket" new-session -d -x "$width" -y "$height" "$command" 2>/dev/null; do sleep 0.1; done
}

# Whether the round's program wrote status 0 to $work/status; else says so, as a wrong result.
ended_well() {
  [ "$(cat "$work/status" 2>/dev/null)" = 0 ] && return 0
  echo "wrong result: tev ended with status $(cat "$work/status" 2>/dev/null || echo '(none)')" >&2
  return 1
}

# Polls the screen until it matches the extended regular expression; after `limit` seconds
# (default 60) says what it waited for, shows the screen and fails.
wait_screen() {
  local pattern=$1 limit=${2:-60} deadline shot
  deadline=$(($(now) + limit * 1000000000))
  until shot=$(screen) && grep -qE -- "$pattern" <<<"$shot"; do
    if [ "$(now)" -gt "$deadline" ]; then
      echo "waited ${limit} s in vain for: $pattern" >&2
      echo "$shot" >&2
      return 1
    fi
    sleep 0.005
  done
}

# Replaces the text of the field that has the keyboard (a field holds far less than 80).
retype() {
  tmux -L "$socket" send-keys -N 80 BSpace
  tmux -L "$socket" send-keys -l -- "$1"
}

# A fresh session running tev on the given paths, with DOSDRIVES="$drives", up to its first
# complete screen; its status goes to $work/status.
start_tev() {
  local args="" a
  for a in "$@"; do args+=" '$a'"; done
  rm -f "$work/status"
  new_session 120 40 "cd '$work' && DOSDRIVES='$drives' '$build/tev'$args; echo \$? >'$work/status'$(end_mark)"
  wait_screen 'Esc-Quit F10-Menu'
}

# Leaves tev (Esc, Enter) and checks that it ended with status 0.
quit_tev() {
  tmux -L "$socket" send-keys Escape
  wait_screen 'Quitting program\.' || return 1
  tmux -L "$socket" send-keys Enter
  wait_ended
  ended_well
}

# The clock in microseconds, read without starting a process (the timed loops below poll the
# screen as fast as tmux answers, so that a poll's delay is a few milliseconds).
clock_us() { REPLY=${EPOCHREALTIME//[.,]/}; }

# The pause between two polls of the screen once a timed step has run for `elapsed`
# microseconds: none in its first two seconds, where the polls' delay would weigh, then a
# little, so that a long step does not keep a processor busy.
poll_pause() { if [ "$1" -gt 2000000 ]; then sleep 0.02; fi; }

# Times a command of the program in the session: sends `key` (the keystroke that confirms the
# command) and waits until the function `done_check` accepts the screen (given as $1; it may
# match with [[ =~ ]], no process to start). Each question on the way is answered: the
# arguments after `limit` are pairs of an extended regular expression and the keys that answer
# it, tried in order. The user's part is left out: from the start of the poll that saw a
# question to the moment its answer is handed to tmux. A question shows at some moment
# between the screen shots of two polls, one poll's time apart; counting it from the start of
# the poll that saw it counts, on the average, exactly the time until it showed (the peer
# answers no question, so a question's poll delay left in would be charged to tev alone).
# Answers go through a control client of the session (answer_client), which hands a key on at
# once: a `tmux send-keys` process delivers its key before it ends, and tev's work in its last
# milliseconds would be left out with the user's part. The screen that shows a question gone
# is also checked for the end, as every other screen is. Sets `elapsed_us`
# (microseconds), `asked` (the patterns answered, one a line) and
# `asked_at` (when each was seen, in seconds of the step's time, blank-separated), and
# returns 0 when done; 1, showing the screen, when it matches $fail_pattern; 3 after
# `limit` seconds (elapsed_us is then the limit).
timed_action() {
  local rc=0
  answer_client_open
  timed_steps "$@" || rc=$?
  answer_client_close
  return "$rc"
}

# A control client of the session (no output of its own, no say in the window's size) that
# the answers to questions are written to: `answer_with KEYS` hands KEYS to the pane at once.
answer_client_open() {
  local i
  exec {answer_fd}> >(exec tmux -L "$socket" -C attach >/dev/null 2>&1)
  echo "refresh-client -f no-output" >&"$answer_fd"
  for ((i = 0; i < 400; ++i)); do
    [ "$(tmux -L "$socket" display -p '#{session_attached}' 2>/dev/null)" = 1 ] && return 0
    sleep 0.005
  done
  echo "the control client did not attach: answers go through send-keys" >&2
  exec {answer_fd}>&-
  answer_fd=""
}
# Closes the control client and waits until it has left the session, so that no key sent
# afterwards meets its leaving.
answer_client_close() {
  local i
  [ -n "$answer_fd" ] || return 0
  exec {answer_fd}>&-
  for ((i = 0; i < 400; ++i)); do
    [ "$(tmux -L "$socket" display -p '#{session_attached}' 2>/dev/null || echo 0)" = 0 ] && return 0
    sleep 0.005
  done
}
answer_with() {
  if [ -n "$answer_fd" ]; then
    echo "send-keys $1" >&"$answer_fd"
  else
    tmux -L "$socket" send-keys "$1"
  fi
}

timed_steps() {
  local key=$1 done_check=$2 limit=$3
  shift 3
  local start deadline shot polled seen waited=0 i j pattern answer shown
  asked="" asked_at=""
  clock_us; start=$REPLY
  deadline=$((start + limit * 1000000))
  tmux -L "$socket" send-keys "$key"
  clock_us; polled=$REPLY
  shot=$(tmux -L "$socket" capture-pane -p 2>/dev/null) || true
  while :; do
    if "$done_check" "$shot"; then
      clock_us
      elapsed_us=$((REPLY - start - waited))
      return 0
    fi
    if [ -n "${fail_pattern:-}" ] && [[ $shot =~ $fail_pattern ]]; then
      echo "the command failed:" >&2
      echo "$shot" >&2
      return 1
    fi
    for ((i = 1; i < $#; i += 2)); do
      pattern=${!i}
      if [[ $shot =~ $pattern ]]; then
        seen=$polled
        asked_at+="$(awk -v u=$((seen - start - waited)) 'BEGIN {printf "%.3f", u / 1e6}') "
        answer=$((i + 1))
        answer_with "${!answer}"
        clock_us; waited=$((waited + REPLY - seen))
        asked+="$pattern"$'\n'
        # Answered once: wait until the question has gone before looking again, every text of
        # it that another pattern matches too (a box's "(Y/N)"), so a box half painted over is
        # not taken for a question of its own; the shot that shows it gone is looked at next
        # like any other.
        shown=()
        for ((j = 1; j < $#; j += 2)); do
          [[ $shot =~ ${!j} ]] && shown+=("${!j}")
        done
        while :; do
          # A poll that fails shows nothing: the question is not taken for gone.
          shot=$(tmux -L "$socket" capture-pane -p 2>/dev/null) && ! matches_any "$shot" "${shown[@]}" && break
          clock_us
          [ "$REPLY" -lt "$deadline" ] || break
          poll_pause $((REPLY - start))
        done
        clock_us
        if [ "$REPLY" -gt "$deadline" ]; then
          elapsed_us=$((limit * 1000000))
          return 3
        fi
        continue 2
      fi
    done
    clock_us
    if [ "$REPLY" -gt "$deadline" ]; then
      elapsed_us=$((limit * 1000000))
      return 3
    fi
    poll_pause $((REPLY - start))
    clock_us; polled=$REPLY
    shot=$(tmux -L "$socket" capture-pane -p 2>/dev/null) || true
  done
}

# Whether the text matches any of the extended regular expressions after it.
matches_any() {
  local text=$1 p
  shift
  for p in "$@"; do
    [[ $text =~ $p ]] && return 0
  done
  return 1
}

# A fresh session running a plain interactive shell (no start-up files) in $work, up to its
# prompt.
start_shell() {
  new_session 120 40 "cd '$work' && env -i PATH='$PATH' HOME='$work' HISTFILE=/dev/null PS1='$ ' TERM=\"\$TERM\" bash --norc --noprofile -i$(end_mark)"
  wait_screen '^\$ ?$'
}

# Times a command line in the shell of start_shell as a user runs it: the line is typed first,
# then timed from its Enter to the screen showing that it ended (a marker the shell prints
# after it, "ended:STATUS:42", whose 42 the typed line only computes). A third argument is a
# command run just before the Enter, outside the timing. Sets elapsed_us; fails when the
# command ended with another status than 0, or after `limit` seconds.
shell_timed() {
  local line=$1 limit=${2:-600} before=${3:-:} start end shot
  tmux -L "$socket" send-keys -l -- "$line; echo \"ended:\$?:\$((6 * 7))\""
  wait_screen '\(6 \* 7\)\)"$' || return 1
  "$before"
  local marker='ended:[0-9]+:42' deadline
  clock_us; start=$REPLY
  deadline=$((start + limit * 1000000))
  tmux -L "$socket" send-keys Enter
  # (The typed line holds "ended:$?:$((6 * 7))", which the marker's pattern does not match.)
  until shot=$(tmux -L "$socket" capture-pane -p 2>/dev/null) && [[ $shot =~ $marker ]]; do
    clock_us
    if [ "$REPLY" -gt "$deadline" ]; then
      echo "waited $limit s in vain for the end of: $line" >&2
      return 1
    fi
    poll_pause $((REPLY - start))
  done
  clock_us; end=$REPLY
  elapsed_us=$((end - start))
  if ! grep -qx 'ended:0:42' <<<"$shot"; then
    echo "wrong result: the command ended with another status than 0: $line" >&2
    echo "$shot" >&2
    return 1
  fi
}

# Rounds of our action beside the peer's, one each per round (ours first), then the medians,
# their ratio against the target and the RESULT line; false on a wrong round or a miss.
#   versus_rounds NAME TARGET OURS_FUNCTION PEER_FUNCTION "our label" "peer label"
versus_rounds() {
  local name=$1 target=$2 ours_round=$3 peer_round=$4 ours_label=$5 peer_label=$6
  local ours=() peer=() t r ours_median peer_median ratio
  for r in $(seq 1 "$rounds"); do
    t=$("$ours_round") || return 1
    ours+=("$t")
    peer+=("$("$peer_round")")
  done
  ours_median=$(printf '%s\n' "${ours[@]}" | median)
  peer_median=$(printf '%s\n' "${peer[@]}" | median)
  printf '%-62s median %s us\n' "$ours_label:" "$ours_median" "$peer_label:" "$peer_median"
  ratio=$(awk -v a="$ours_median" -v b="$peer_median" 'BEGIN {printf "%.3f", a / b}')
  local held
  held=$(awk -v r="$ratio" -v t="$target" 'BEGIN {print (r <= t) ? 1 : 0}')
  [ "$held" = 1 ] || echo "$name misses its target: $ratio > $target"
  echo "RESULT $name ratio=$ratio target=$target"
  [ "$held" = 1 ]
}
