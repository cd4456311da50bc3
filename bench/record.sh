#!/usr/bin/env bash
# Recording the 1920×1080 display at 30 frames a second with system sound and the
# microphone, beside ffmpeg's x11grab and pulse inputs with the same size, rate and x264
# settings, both while a player shows moving pictures with a white flash and a beep every
# two seconds. Prints frames delivered, the longest gap, CPU seconds (the recorder plus the
# X server), memory and the sound's offset from the picture.
# Usage: bench/record.sh BIN_FOLDER [SECONDS]   (needs the desktop of scripts/lib/desktop.sh)
set -euo pipefail
bin=$(cd "$1" && pwd)
seconds=${2:-60}
fps=30
work=$(mktemp -d)
player=""
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

xserver=$(pgrep -f "^Xvfb $DISPLAY " | head -1)
[ -n "$xserver" ] || { echo "record: no Xvfb for $DISPLAY"; exit 1; }
clock_ticks=$(getconf CLK_TCK)
cpu_of() { awk -v t="$clock_ticks" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }

# Moving pictures 640×360 at (640, 360), flashing white with a 1 kHz beep for 0.1 s every 2 s.
ffplay -loglevel quiet -noborder -left 640 -top 360 -f lavfi \
  "testsrc2=s=640x360:r=30,drawbox=color=white:t=fill:enable='lt(mod(t,2),0.1)'[out0];aevalsrc=exprs='0.5*sin(2*PI*1000*t)*lt(mod(t,2),0.1)':s=48000[out1]" &
player=$!
sleep 2

# Runs "$@" in the background, samples its peak resident size until it ends; sets
# peak_mb and job_cpu (user + system seconds of the process).
run_measured() {
  "$@" >"$work/out.txt" 2>"$work/err.txt" &
  local pid=$! peak=0 now cpu=0
  while kill -0 "$pid" 2>/dev/null; do
    now=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$now" ] && peak=$now
    cpu=$(cpu_of "$pid" 2>/dev/null || echo "$cpu")
    sleep 0.5
  done
  wait "$pid" || { echo "record: $1 failed"; cat "$work/err.txt"; exit 1; }
  peak_mb=$(awk -v k="$peak" 'BEGIN { printf "%.0f", k / 1024 }')
  job_cpu=$cpu
}

# Frames, longest gap in frame intervals, and the median offset of beep onsets from flash
# onsets (ms, positive when the sound is late) of a take.
analyse() {
  local take=$1
  ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$take" |
    sort -g > "$work/pts.txt"
  frames=$(wc -l < "$work/pts.txt")
  gap=$(awk -v f="$fps" 'NR > 1 && $1 - p > m { m = $1 - p } { p = $1 } END { printf "%.1f", m * f }' "$work/pts.txt")
  ffmpeg -v error -i "$take" -vf "crop=640:360:640:360,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=$work/video.txt" -an -f null -
  ffmpeg -v error -i "$take" -af "bandpass=f=1000:width_type=q:width=8,asetnsamples=240,astats=metadata=1:reset=1,ametadata=print:key=lavfi.astats.Overall.RMS_level:file=$work/sound.txt" -vn -f null -
  awk -F'[: =]+' '/pts_time/ { t = $NF } /YAVG/ { v = $NF; if (v > 200 && !on) { print t; on = 1 } else if (v < 150) on = 0 }' "$work/video.txt" > "$work/flashes.txt"
  awk -F'[: =]+' '/pts_time/ { t = $NF } /RMS_level/ { v = $NF; if (v != "-inf" && v > -30 && !on) { print t; on = 1 } else if (v == "-inf" || v < -45) on = 0 }' "$work/sound.txt" > "$work/beeps.txt"
  offset=$(awk 'NR == FNR { b[n++] = $1; next } { best = ""; for (i = 0; i < n; i++) { d = b[i] - $1; if (d > -0.5 && d < 0.5 && (best == "" || (d < 0 ? -d : d) < (best < 0 ? -best : best))) best = d } if (best != "") print best * 1000 }' \
    "$work/beeps.txt" "$work/flashes.txt" | sort -g | awk '{ v[NR] = $1 } END { if (NR) printf "%.0f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; else print "n/a" }')
}

x_before=$(cpu_of "$xserver")
run_measured "$bin/record_tool" "$work/ours.mp4" "$seconds" "$fps" 1920
x_ours=$(awk -v a="$x_before" -v b="$(cpu_of "$xserver")" 'BEGIN { printf "%.3f", b - a }')
ours_cpu=$(awk '/^cpu_s/ { print $2 }' "$work/out.txt")
ours_peak=$peak_mb
ours_rss=$(awk '/^rss_mb/ { $1 = ""; print }' "$work/out.txt")
ours_recorded=$(awk '/^recorded_ms/ { print $2 / 1000 }' "$work/out.txt")
ours_dropped=$(awk '/^frames_dropped/ { print $2 }' "$work/out.txt")
analyse "$work/ours.mp4"
ours_frames=$frames ours_gap=$gap ours_offset=$offset

x_before=$(cpu_of "$xserver")
run_measured ffmpeg -v error -y \
  -f x11grab -framerate "$fps" -video_size 1920x1080 -draw_mouse 1 -i "$DISPLAY+0,0" \
  -f pulse -sample_rate 48000 -channels 2 -i @DEFAULT_MONITOR@ \
  -f pulse -sample_rate 48000 -channels 2 -i default \
  -filter_complex "[1:a][2:a]amix=inputs=2:normalize=0[sound]" -map 0:v -map "[sound]" \
  -fps_mode passthrough -t "$seconds" \
  -c:v libx264 -preset veryfast -crf 18 -bf 0 -threads 4 -pix_fmt yuv420p \
  -c:a aac -b:a 160k -movflags +empty_moov+default_base_moof -frag_duration 1000000 \
  "$work/baseline.mp4"
x_base=$(awk -v a="$x_before" -v b="$(cpu_of "$xserver")" 'BEGIN { printf "%.3f", b - a }')
base_cpu=$job_cpu
base_peak=$peak_mb
analyse "$work/baseline.mp4"
base_frames=$frames base_gap=$gap base_offset=$offset

awk -v s="$seconds" -v f="$fps" -v rec="$ours_recorded" \
  -v of="$ours_frames" -v bf="$base_frames" -v og="$ours_gap" -v bg="$base_gap" -v od="$ours_dropped" \
  -v oc="$ours_cpu" -v ox="$x_ours" -v bc="$base_cpu" -v bx="$x_base" \
  -v op="$ours_peak" -v bp="$base_peak" -v oo="$ours_offset" -v bo="$base_offset" -v rss="$ours_rss" 'BEGIN {
  printf "recording %d s of 1920x1080 at %d fps with system sound and microphone\n", s, f
  printf "  frames delivered        ours %5d of %5d (%.2f %%, %d dropped)   baseline %5d of %5d (%.2f %%)\n",
    of, rec * f, 100 * of / (rec * f), od, bf, s * f, 100 * bf / (s * f)
  printf "  longest gap (intervals) ours %5.1f   baseline %5.1f\n", og, bg
  printf "  CPU s (+ X server)      ours %.1f + %.1f = %.1f   baseline %.1f + %.1f = %.1f   ratio %.3f\n",
    oc, ox, oc + ox, bc, bx, bc + bx, (oc + ox) / (bc + bx)
  printf "  peak memory MB          ours %d   baseline %d   ratio %.3f\n", op, bp, op / bp
  printf "  resident MB every 10 s  ours%s\n", rss
  if (oo == "n/a") oo = "n/a (no flash met a beep)"
  if (bo == "n/a") bo = "n/a (no flash met a beep)"
  printf "  sound after picture ms  ours %s   baseline %s (both include the player'"'"'s own offset)\n", oo, bo
}'
