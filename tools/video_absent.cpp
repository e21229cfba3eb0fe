// The tool without FFmpeg's libraries (WRP_TOOL_VIDEO=OFF): no name is a
// video file's, so a .mp4 is a file type the tool cannot tell.
#include "errors.h"
#include "video_file.h"

namespace wrp_cli {

bool isVideoName(const std::string&) { return false; }

int runCorrectVideo(const Options& options) {
    failInput("video files (" + options.arguments[0] + ", " + options.arguments[1] +
              ") need a wrp built with FFmpeg's libraries (Debian: libavformat-dev libavcodec-dev "
              "libavutil-dev libswscale-dev); this one reads and writes pictures, Y4M and raw YUV");
}

}  // namespace wrp_cli
