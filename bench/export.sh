#!/usr/bin/env bash
# Export of a 60 s 1080p30 cut of five spans with a look, beside the ffmpeg command line
# running the equivalent filter graph with the same encoder settings (x264 veryfast
# crf 18, AAC 160 kbit/s, faststart). Then exports without a look of a 10-minute 1080p30
# recording cut into five spans between keyframes, and of a cut of two recordings: the
# picture copied, beside cp of the same bytes, the export that encodes every frame and
# the command line's re-encode of the same cut. Usage: bench/export.sh BIN_FOLDER [RUNS]
set -euo pipefail
bin=$(cd "$1" && pwd)
runs=${2:-3}
source "$(dirname "$0")/lib/side_by_side.sh"
source "$(dirname "$0")/lib/fixtures.sh"
startup() { "$bin/media_tool" help; }
in_scratch_folder

# A 75 s take with moving content and a tone, as the recorder would write it.
make_take take.mp4 1920x1080 30 75 440 -preset veryfast -crf 23

# The look: ground #1e1e2e, padding 32, corner radius 12 → picture 1806 × 1016 at
# (56, 32), rounded at 24. The command line draws the rounding through a mask image
# made once, merged as alpha and overlaid on the ground.
ffmpeg -v error -y -f lavfi -i color=white:s=1806x1016:d=1 -frames:v 1 \
  -vf "format=gray,geq=lum='255*clip(24.5-hypot(X-clip(X\,24\,W-24)\,Y-clip(Y\,24\,H-24))\,0\,1)'" mask.png

spans=(0:12000 15000:27000 30000:42000 45000:57000 60000:72000)
inputs=()
for span in "${spans[@]}"; do
  from=${span%%:*}; to=${span##*:}
  inputs+=(-ss "$((from / 1000))" -t "$(((to - from) / 1000))" -i take.mp4)
done
encode=(-c:v libx264 -preset veryfast -crf 18 -c:a aac -b:a 160k -movflags +faststart)
joined="[0:v][0:a][1:v][1:a][2:v][2:a][3:v][3:a][4:v][4:a]concat=n=5:v=1:a=1[v][a]"

ours() { "$bin/media_tool" export take.mp4 ours.mp4 '#1e1e2e' 32 12 "${spans[@]}"; }
cli_rounded() {
  ffmpeg -v error -y "${inputs[@]}" -loop 1 -i mask.png -filter_complex \
    "$joined;[v]scale=1806:1016:flags=bicubic,format=yuva420p[s];[5:v]format=gray[m];[s][m]alphamerge=shortest=1[r];color=c=0x1e1e2e:s=1920x1080:r=30[bg];[bg][r]overlay=56:32:shortest=1,format=yuv420p[out]" \
    -map "[out]" -map "[a]" "${encode[@]}" cli.mp4
}
# Stricter: the command line without any rounding (scale and pad only).
cli_square() {
  ffmpeg -v error -y "${inputs[@]}" -filter_complex \
    "$joined;[v]scale=1806:1016:flags=bicubic,pad=1920:1080:56:32:color=0x1e1e2e[out]" \
    -map "[out]" -map "[a]" "${encode[@]}" cli.mp4
}

side_by_side "export with a look vs rounded-corner graph" "$runs" ours cli_rounded
side_by_side "export with a look vs scale+pad only" "$runs" ours cli_square

# A 10-minute take and a 1-minute one written as the recorder writes takes (its encoder
# settings: keyframes every 2 s, no reordering), from moving pictures and a tone.
make_take long-source.mp4 1920x1080 30 600 440 -preset ultrafast -g 300
"$bin/media_tool" record-like long-source.mp4 recording.mp4 2>/dev/null
make_take bin-source.mp4 1920x1080 30 60 660 -preset ultrafast -g 300
"$bin/media_tool" record-like bin-source.mp4 bin.mp4 2>/dev/null
rm long-source.mp4 bin-source.mp4

# Five minutes in five spans, each starting and ending between keyframes.
cut=(30517:90517 150311:210311 270105:330105 390899:450899 510693:570693)
two_takes=(30517:90517 5311:45311:bin.mp4 150311:210311)
copied() { "$bin/media_tool" export recording.mp4 copied.mp4 - 0 0 "${cut[@]}"; }
copied_bytes() { cp copied.mp4 bytes.mp4; }
every_frame_encoded() { "$bin/media_tool" reencode recording.mp4 encoded.mp4 "${cut[@]}"; }
cli_cut() {
  local inputs=() joined="" n=0
  for span in "${cut[@]}"; do
    from=${span%%:*}; to=${span##*:}
    inputs+=(-ss "$(awk -v v="$from" 'BEGIN { printf "%.3f", v / 1000 }')" \
             -t "$(awk -v v="$((to - from))" 'BEGIN { printf "%.3f", v / 1000 }')" -i recording.mp4)
    joined+="[$n:v][$n:a]"; n=$((n + 1))
  done
  ffmpeg -v error -y "${inputs[@]}" -filter_complex "${joined}concat=n=$n:v=1:a=1[v][a]" \
    -map "[v]" -map "[a]" "${encode[@]}" cli-cut.mp4
}
copied_two_takes() { "$bin/media_tool" export recording.mp4 two.mp4 - 0 0 "${two_takes[@]}"; }
two_takes_bytes() { cp two.mp4 two-bytes.mp4; }
# The same cut of the recording without its sound: the picture's share of the time.
ffmpeg -v error -y -i recording.mp4 -map 0:v -c copy picture.mp4
copied_picture() { "$bin/media_tool" export picture.mp4 picture-cut.mp4 - 0 0 "${cut[@]}"; }
picture_bytes() { cp picture-cut.mp4 picture-bytes.mp4; }

# The way each export took, and how many frames it encoded.
for run in copied copied_two_takes copied_picture; do
  "$run" 2>&1 | grep -o 'export: .*' || { echo "export: $run logged no way"; exit 1; }
done
side_by_side "cut without a look vs cp of its bytes" "$runs" copied copied_bytes startup
side_by_side "cut of two takes vs cp of its bytes" "$runs" copied_two_takes two_takes_bytes startup
side_by_side "cut of the picture alone vs cp of its bytes" "$runs" copied_picture picture_bytes startup
side_by_side "cut without a look vs every frame encoded" 1 copied every_frame_encoded
side_by_side "cut without a look vs command-line re-encode" 1 copied cli_cut
