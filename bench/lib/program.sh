# The real program run for the benchmarks that drive it over its control socket (sourced by
# bench/*.sh, which set $bin first). The program sees only its own HOME, runtime and
# temporary folders under $work/home; the sound server stays the one of the desktop.
# Requests go through socat, one connection each. A script that starts helpers of its own
# ends them in its own cleanup, which then calls end_program_work.

# A short folder: the socket path must fit the 108 bytes of a Unix socket address.
work=$(mktemp -d /tmp/bvbench.XXXXXX)
home=$work/home
sock=$home/runtime/brevanta/control.sock
recordings=$home/Videos/Brevanta
brevanta_pid=""
export PULSE_RUNTIME_PATH=${PULSE_RUNTIME_PATH:-${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/pulse}

run_brevanta() {
  mkdir -p "$home/runtime" "$home/tmp"
  chmod 700 "$home/runtime"
  HOME=$home XDG_RUNTIME_DIR=$home/runtime TMPDIR=$home/tmp \
    XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= "$bin/brevanta" >>"$work/brevanta.log" 2>&1 &
  brevanta_pid=$!
}
stop_brevanta() {
  [ -n "$brevanta_pid" ] || return 0
  kill "$brevanta_pid" 2>/dev/null || true
  wait "$brevanta_pid" 2>/dev/null || true
  brevanta_pid=""
}

# One request over a connection of its own; prints the reply line.
request() { printf '%s\n' "$1" | socat -t 600 - UNIX-CONNECT:"$sock"; }
# Fails unless the reply is ok.
call() {
  local reply
  reply=$(request "$1")
  [[ $reply == *'"ok":true'* ]] || { echo "request $1 failed: $reply" >&2; return 1; }
  printf '%s\n' "$reply"
}
wait_ready() {
  for _ in $(seq 3000); do
    [ -S "$sock" ] && request '{"method":"schema"}' 2>/dev/null | grep -q '"ok":true' && return 0
    sleep 0.01
  done
  echo "no control socket; log:" >&2
  cat "$work/brevanta.log" >&2
  return 1
}
wait_idle() {
  for _ in $(seq 600); do
    call '{"method":"status"}' | grep -q '"phase":"idle"' && return 0
    sleep 0.05
  done
  return 1
}

# Ends the program and removes $work.
end_program_work() {
  stop_brevanta
  wait 2>/dev/null
  rm -rf "$work"
}
