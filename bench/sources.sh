#!/usr/bin/env bash
# "listSources" with 50 windows of another program on screen, beside xwininfo listing the
# window tree; a source still of the display, beside ffmpeg grabbing one frame and writing
# it scaled as PNG. Needs the display of scripts/lib/desktop.sh.
# Usage: bench/sources.sh BIN_FOLDER [RUNS]
set -euo pipefail
bin=$(cd "$1" && pwd)
runs=${2:-20}
source "$(dirname "$0")/lib/side_by_side.sh"
startup() { "$bin/sources_tool" help; }
work=$(mktemp -d)
cd "$work"

# Fifty windows, kept open until this script ends.
mkfifo hold
"$bin/sources_tool" windows 50 <hold >windows.log &
windows_pid=$!
exec 3>hold
trap 'exec 3>&-; wait "$windows_pid" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q ready windows.log 2>/dev/null && break; sleep 0.05; done
sleep 1  # the window manager takes them up
"$bin/sources_tool" list 100

list_ours() { "$bin/sources_tool" list; }
list_cli() { xwininfo -root -tree; }
side_by_side "listSources, 50 windows vs xwininfo -tree" "$runs" list_ours list_cli startup

size=$(xdpyinfo | awk '/dimensions:/ { s = $2 } END { print s }')
"$bin/sources_tool" still display 0 360 20
still_ours() { "$bin/sources_tool" still display 0 360; }
still_cli() { ffmpeg -v error -y -f x11grab -video_size "$size" -i "$DISPLAY" -frames:v 1 \
  -vf scale=360:-1 still-cli.png; }
side_by_side "source still 360 px vs ffmpeg x11grab" "$runs" still_ours still_cli startup
