# Scratch folder and generated takes for the media benchmarks (sourced by bench/*.sh).

# Moves the script into a new temporary folder, $work, removed when the script ends.
in_scratch_folder() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work"
}

#   make_take FILE SIZE RATE SECONDS FREQUENCY [FFMPEG_OPTIONS...]
# writes a take as the recorder would: moving pictures of SIZE at RATE frames a second and
# a stereo tone of FREQUENCY Hz, x264 and AAC at 48 kHz; FFMPEG_OPTIONS add to the output
# (preset, quality, filters).
make_take() {
  local file=$1 size=$2 rate=$3 seconds=$4 frequency=$5
  shift 5
  ffmpeg -v error -y -f lavfi -i "testsrc2=s=$size:r=$rate:d=$seconds" \
    -f lavfi -i "sine=frequency=$frequency:sample_rate=48000:duration=$seconds" -map 0:v -map 1:a \
    "$@" -c:v libx264 -pix_fmt yuv420p -c:a aac -ac 2 -ar 48000 "$file"
}
