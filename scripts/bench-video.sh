#!/usr/bin/env bash
# Video files end to end at 1080p: H.264 in, a flat view, H.264 out, with the
# audio copied. `wrp correct in.mp4 out.mp4` beside FFmpeg's own v360 filter
# of the same geometry inside ffmpeg, and the pipe recipe (ffmpeg | wrp | ffmpeg),
# all with libx264 -preset ultrafast and the decoders' and encoders' own
# threads, one thread for the correction. Prints frames per second (best of
# RUNS wall-clock runs), the ratios and the machine. Not a test: run it by
# hand (scripts/bench-video.sh [RUNS]) on an otherwise idle machine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages "${WRP_PACKAGES_BUILD[@]}" "${WRP_PACKAGES_TOOL[@]}" ffmpeg
runs=${1:-3}
frames=300

cmake --preset release >/dev/null
cmake --build --preset release --target wrp_cli >/dev/null
wrp=build/tools/wrp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff=(ffmpeg -nostdin -loglevel error -y)

# A 1920x1080 source, 10 s at 30 fps, with sound. The geometry: the
# equidistant fisheye of 180 degrees in the circle inscribed in the frame
# (the tool's default lens; v360's fisheye fills the frame, so its horizontal
# field is 180 x 1920 / 1080), seen as a flat view 90 degrees wide.
"${ff[@]}" -f lavfi -i "testsrc2=size=1920x1080:rate=30" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
  -frames:v $frames -t 10 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest "$work/in.mp4"
view=(--view flat --fov 90 --interp bilinear)
v360="v360=input=fisheye:ih_fov=320:iv_fov=180:output=flat:h_fov=90:v_fov=58.7155:w=1920:h=1080:interp=line"

best() {  # the shortest wall-clock seconds of $runs runs of "$@"
  local best=""
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    best=$(echo "$start $end ${best:-1e9}" | awk '{t = $2 - $1; print (t < $3 ? t : $3)}')
  done
  echo "$best"
}

ours() { "$wrp" correct "$work/in.mp4" "$work/wrp.mp4" "${view[@]}" --threads 1 --preset ultrafast -q; }
theirs() {
  "${ff[@]}" -i "$work/in.mp4" -vf "$v360" -filter_threads 1 -c:v libx264 -preset ultrafast -c:a copy "$work/v360.mp4"
}
piped() {
  "${ff[@]}" -i "$work/in.mp4" -f yuv4mpegpipe -pix_fmt yuv420p - |
    "$wrp" correct - - "${view[@]}" --threads 1 -q |
    "${ff[@]}" -f yuv4mpegpipe -i - -i "$work/in.mp4" -map 0:v -map 1:a -c:v libx264 -preset ultrafast \
      -pix_fmt yuv420p -c:a copy "$work/pipe.mp4"
}

t_ours=$(best ours)
t_theirs=$(best theirs)
t_piped=$(best piped)
for f in wrp v360 pipe; do
  n=$(ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets -of csv=p=0 "$work/$f.mp4")
  [ "$n" -eq $frames ] || { echo "bench-video: $f.mp4 holds $n frames, not $frames" >&2; exit 1; }
done

# The same geometry: the two outputs agree (luma PSNR; both lossy, ultrafast).
psnr=$(ffmpeg -nostdin -hide_banner -i "$work/wrp.mp4" -i "$work/v360.mp4" -lavfi "[0:v][1:v]psnr" -f null - 2>&1 |
  sed -n 's/.*PSNR y:\([0-9.]*\).*/\1/p')

echo "1080p H.264 -> flat view 90 degrees, bilinear -> H.264 (libx264 -preset ultrafast), audio copied; $frames frames,"
echo "best of $runs runs, one correction thread each; $(date -u +%Y-%m-%d)"
echo "CPU: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores online"
awk -v n=$frames -v a="$t_ours" -v b="$t_theirs" -v c="$t_piped" 'BEGIN {
  printf "| %-58s | %7s | %8s |\n", "pipeline", "fps", "x v360"
  printf "|%s|%s|%s|\n", "------------------------------------------------------------", "---------", "----------"
  printf "| %-58s | %7.1f | %7.2fx |\n", "wrp correct in.mp4 out.mp4 --threads 1", n / a, b / a
  printf "| %-58s | %7.1f | %7.2fx |\n", "ffmpeg -vf v360=...:interp=line -filter_threads 1", n / b, 1
  printf "| %-58s | %7.1f | %7.2fx |\n", "ffmpeg | wrp correct - - --threads 1 | ffmpeg", n / c, b / c
}'
echo "luma PSNR of wrp's output against v360's: $psnr dB"
