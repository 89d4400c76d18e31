# Shared by the remote benchmarks, sourced after $work is set: a tree of $files files (100
# folders of files/100) in $work/tree, its local copy in $work/copy (one file in each
# folder changed), and `rclone serve sftp` on 127.0.0.1 serving the tree with a generated key
# and password, named "srv" in the generated configuration $work/rclone.conf (exported as
# RCLONE_CONFIG). Nothing listens on or reaches any other address.
build_remote_fixture() {
  local per=$((files / 100)) d
  mkdir -p "$work/tree"
  for d in $(seq -w 0 99); do
    mkdir -p "$work/tree/D0$d"
    (cd "$work/tree/D0$d" && seq -w 1 "$per" | sed 's/^/file number /; s/$/.txt/' | xargs -d '\n' touch)
  done
  cp -a "$work/tree" "$work/copy"
  for d in $(seq -w 0 99); do echo changed >"$work/copy/D0$d/file number $(printf "%0${#per}d" 1).txt"; done
  ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
  : >"$work/no_keys"
  local port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$work/host_key.pub")" >"$work/known_hosts"
  cat >"$work/rclone.conf" <<CONF
[srv]
type = sftp
host = 127.0.0.1
port = $port
user = bench
pass = $(rclone --config /dev/null obscure bench-password)
known_hosts_file = $work/known_hosts
CONF
  export RCLONE_CONFIG="$work/rclone.conf"
  env -u RCLONE_CONFIG rclone --config /dev/null serve sftp "$work/tree" --addr "127.0.0.1:$port" \
    --user bench --pass bench-password --key "$work/host_key" --authorized-keys "$work/no_keys" \
    >"$work/server.log" 2>&1 &
  server_pid=$!
  until rclone lsf srv: >/dev/null 2>&1; do sleep 0.1; done
}
