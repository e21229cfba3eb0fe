#!/usr/bin/env bash
# Frames per second of wrpcorrect beside GStreamer's OpenCV dewarp element
# (RGBA only, hence `videoconvert ! dewarp ! videoconvert`) unrolling the same
# fisheye frame into a full-turn panorama of the same size, at 1080p and 4K,
# in one run. wrpcorrect's panorama samples the nearest pixel; its bilinear
# row is a flat view of the same output size with no fill, which costs what a
# bilinear panorama would. The frame is decoded once and repeated by imagefreeze, so the
# figures are the elements' own; each is the best of RUNS runs of FRAMES
# frames (gst-launch-1.0's execution time, without setup).
#   plugins/gstreamer/throughput.sh [BUILD_DIR]   (default build/)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
source scripts/need-packages.sh
need_packages gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
  gstreamer1.0-opencv
export GST_PLUGIN_PATH=$PWD/$build/plugins/gstreamer
gst-inspect-1.0 wrpcorrect >/dev/null || { echo "no wrpcorrect in $build" >&2; exit 1; }
runs=${RUNS:-3}
sample=samples/fisheye-orthographic.jpg

# A 16:9 frame whose image circle touches its shorter sides.
source_of() {
  local height=$1 frames=$2 pad=$(( ($1 * 16 / 9 - $1) / 2 ))
  echo "filesrc location=$sample ! jpegdec ! videoconvert ! videoscale !" \
       "video/x-raw,width=$height,height=$height ! videobox left=-$pad right=-$pad !" \
       "videoconvert ! video/x-raw,format=I420 ! imagefreeze num-buffers=$frames !" \
       "video/x-raw,framerate=1000/1"
}

seconds() {  # best execution time of a pipeline over $runs runs (run under the command $2, if any)
  local best= t
  for _ in $(seq "$runs"); do
    t=$(${2:-} gst-launch-1.0 $1 2>&1 \
        | sed -n 's/^Execution ended after \([0-9]*\):\([0-9]*\):\([0-9.]*\)$/\1 \2 \3/p' \
        | awk '{ print $1 * 3600 + $2 * 60 + $3 }')
    [ -n "$t" ] || { echo "pipeline failed: $1" >&2; exit 1; }
    best=$(awk -v a="${best:-$t}" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
  done
  echo "$best"
}

cores=$(nproc)
echo "$(lscpu | sed -n 's/^Model name: *//p'), $cores cores, load $(cut -d' ' -f1 /proc/loadavg), $(date -u +%Y-%m-%d)"
echo
# Ratios are to the first row, dewarp's bilinear panorama.
printf '| %-60s | %9s | %9s | %9s | %9s |\n' "pipeline (I420 in and out)" "1080p fps" "× dewarp" "4K fps" "× dewarp"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..62})" "----------:" "----------:" "----------:" "----------:"
base=()
for variant in \
  "dewarp|videoconvert ! dewarp interpolation-method=bilinear ! videoconvert" \
  "dewarp|videoconvert ! dewarp interpolation-method=nearest ! videoconvert" \
  "wrp|wrpcorrect mode=panorama threads=1" \
  "wrp|wrpcorrect mode=panorama threads=2" \
  "wrp|wrpcorrect mode=panorama" \
  "wrp|wrpcorrect fov=120 interp=bilinear threads=1" \
  "wrp|wrpcorrect fov=120 interp=bilinear threads=2" \
  "wrp|wrpcorrect fov=120 interp=bilinear"; do
  kind=${variant%%|*} chain=${variant#*|} row=()
  for height in 1080 2160; do
    frames=$(( height == 1080 ? 300 : 100 ))
    width=$(( height * 16 / 9 )) radius=$(( height / 2 ))
    # dewarp's panorama of a circle of radius r is pi*r x r; wrpcorrect makes the same size.
    pano_w=$(awk -v r=$radius 'BEGIN { printf "%d", int(3.14159265 * r / 2) * 2 }')
    if [ "$kind" = dewarp ]; then
      outer=$(awk -v r=$radius -v w=$width 'BEGIN { print r / w }')
      element="${chain/dewarp /dewarp outer-radius=$outer inner-radius=0 } ! video/x-raw,format=I420"
    else
      element="$chain ! video/x-raw,format=I420,width=$pano_w,height=$radius"
    fi
    t=$(seconds "$(source_of $height $frames) ! $element ! fakesink sync=false")
    fps=$(awk -v n=$frames -v t="$t" 'BEGIN { printf "%.0f", n / t }')
    [ ${#base[@]} -lt 2 ] && base+=("$fps")
    row+=("$fps" "$(awk -v a="$fps" -v b="${base[${#row[@]} / 2]}" 'BEGIN { printf "%.1f", a / b }')")
  done
  label=$chain
  [ "$kind" = wrp ] && [[ "$chain" != *threads=* ]] && label="$chain (threads=$cores)"
  printf '| %-60s | %9s | %9s | %9s | %9s |\n' "\`$label\`" "${row[@]}"
done

# RGBA in and out, dewarp's own format: no videoconvert on either side, the
# whole pipeline on one CPU (dewarp's remap would take every core), dewarp's
# bilinear panorama beside wrpcorrect's bilinear flat view of the same size.
cpu=${WRP_THROUGHPUT_CPU:-$(( cores - 1 ))}
echo
printf '| %-60s | %9s | %9s | %9s | %9s |\n' "pipeline (RGBA in and out, one CPU)" "1080p fps" "× dewarp" "4K fps" "× dewarp"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..62})" "----------:" "----------:" "----------:" "----------:"
rgba_base=()
for variant in "dewarp|dewarp interpolation-method=bilinear" "wrp|wrpcorrect fov=120 interp=bilinear threads=1"; do
  kind=${variant%%|*} chain=${variant#*|} row=()
  for height in 1080 2160; do
    frames=$(( height == 1080 ? 300 : 100 ))
    width=$(( height * 16 / 9 )) radius=$(( height / 2 ))
    pano_w=$(awk -v r=$radius 'BEGIN { printf "%d", int(3.14159265 * r / 2) * 2 }')
    if [ "$kind" = dewarp ]; then
      outer=$(awk -v r=$radius -v w=$width 'BEGIN { print r / w }')
      element="${chain/dewarp /dewarp outer-radius=$outer inner-radius=0 }"
    else
      element="$chain ! video/x-raw,format=RGBA,width=$pano_w,height=$radius"
    fi
    source="$(source_of $height $frames | sed 's/format=I420 ! imagefreeze/format=RGBA ! imagefreeze/')"
    t=$(seconds "$source ! $element ! fakesink sync=false" "taskset -c $cpu")
    fps=$(awk -v n=$frames -v t="$t" 'BEGIN { printf "%.0f", n / t }')
    [ ${#rgba_base[@]} -lt 2 ] && rgba_base+=("$fps")
    row+=("$fps" "$(awk -v a="$fps" -v b="${rgba_base[${#row[@]} / 2]}" 'BEGIN { printf "%.1f", a / b }')")
  done
  printf '| %-60s | %9s | %9s | %9s | %9s |\n' "\`$chain\`" "${row[@]}"
done
