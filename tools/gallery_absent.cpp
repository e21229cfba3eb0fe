// The YUV-only build's gallery (see pictures_absent.cpp): refused before any
// work, with one line.
#include "commands.h"
#include "image_io.h"

namespace wrp_cli {

int runGallery(const Options&) {
    requirePictures("the gallery");
    return kExitInputOutput;
}

}  // namespace wrp_cli
