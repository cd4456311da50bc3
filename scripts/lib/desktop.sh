# Sourced by scripts/test and scripts/bench: starts a private X server with a window
# manager and a PulseAudio daemon with a null sink, unless a display is already given,
# and stops them when the calling script exits.
desktop_dir=$(mktemp -d /tmp/brevanta-desktop.XXXXXX)
desktop_pids=()

stop_desktop() {
  for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$desktop_dir"
}
trap stop_desktop EXIT

if [ -z "${BREVANTA_KEEP_DISPLAY:-}" ] || [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display_number=$n; break; }
  done
  Xvfb ":$display_number" -screen 0 1920x1080x24 -nolisten tcp +extension RANDR \
    >"$desktop_dir/xvfb.log" 2>&1 &
  desktop_pids+=($!)
  export DISPLAY=":$display_number"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  openbox >"$desktop_dir/openbox.log" 2>&1 &
  desktop_pids+=($!)
fi

export XDG_RUNTIME_DIR="$desktop_dir/runtime"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
  --load="module-native-protocol-unix" \
  --load="module-null-sink sink_name=brevanta_null" \
  --load="module-sine-source source_name=brevanta_sine frequency=440" \
  >"$desktop_dir/pulse.log" 2>&1 &
desktop_pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl set-default-sink brevanta_null >/dev/null 2>&1 || true
pactl set-default-source brevanta_sine >/dev/null 2>&1 || true
