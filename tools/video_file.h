// Video files in and out through FFmpeg's libraries (libavformat, libavcodec):
// `wrp correct in.mp4 out.mp4 --view flat ...` decodes the first video stream,
// corrects every frame through the camera library in the decoder's own pixel
// format where the library takes it, encodes it and copies every other stream
// (audio, subtitles, data) untouched, with the input's timestamps, frame rate
// and colour description. Builds without the libraries (WRP_TOOL_VIDEO=OFF)
// refuse video files with one line (video_absent.cpp).
#pragma once

#include <string>

#include "options.h"

namespace wrp_cli {

// Whether `correct IN OUT` goes through the video path: neither --in-type,
// --out-type nor --size given, and IN or OUT a video file name.
bool isVideoCorrection(const Options& options);
// A name whose extension FFmpeg's libraries know as a container of video
// (.mp4, .mkv, .mov, .ts, .avi, .webm, ...; not the tool's own .y4m, nor
// picture files); always false in a build without them.
bool isVideoName(const std::string& path);

int runCorrectVideo(const Options& options);

}  // namespace wrp_cli
