# Shared by the benchmarks that time a program in a detached tmux session, sourced after
# $socket (the tmux server's name) and $work (a scratch directory) are set:
#
#   new_session 120 40 "program arguments$(end_mark)"   # a fresh server and session running it
#   until screen | grep -q 'ready'; do sleep 0.005; done
#   tmux -L "$socket" send-keys ...; wait_ended         # until the command line has run out
now() { date +%s%N; }
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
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
