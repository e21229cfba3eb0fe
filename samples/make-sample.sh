#!/usr/bin/env bash
# Regenerates samples/fisheye-orthographic.jpg, the bundled fisheye frame: a
# camera on the ceiling looking straight down through an orthographic
# fisheye (180 degrees), the model the perspective modes assume.
#
# The scene is an equirectangular picture made of ffmpeg's own test patterns
# (SMPTE HD bars above the horizon, testsrc2 below), 2048x1024 (5.69 pixels
# per degree), with a white grid line every 64 pixels (11.25 degrees). The v360 filter projects it into a 1080x1080 orthographic fisheye
# frame; outside the image circle stays black.
#
# Needs ffmpeg (Debian: apt-get install ffmpeg); nothing else does.
set -euo pipefail
cd "$(dirname "$0")"
command -v ffmpeg >/dev/null || { echo "make-sample.sh needs ffmpeg: apt-get install ffmpeg" >&2; exit 1; }
ffmpeg -hide_banner -loglevel error -y -filter_complex "\
smptehdbars=size=2048x512:rate=1[sky];\
testsrc2=size=2048x512:rate=1[floor];\
[sky][floor]vstack,drawgrid=w=64:h=64:t=2:c=white@0.9,format=gbrp,\
v360=input=e:output=og:w=1080:h=1080:pitch=-90:h_fov=180:v_fov=180:alpha_mask=1[fisheye];\
color=black:size=1080x1080:rate=1[background];\
[background][fisheye]overlay=format=auto,format=yuvj420p" \
  -frames:v 1 -q:v 3 fisheye-orthographic.jpg
echo "wrote samples/fisheye-orthographic.jpg"
