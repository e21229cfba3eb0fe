// The image circle found by the camera library (WRPC_DetectCircle) in the
// first frames of the input: `wrp detect` and `--circle auto`.
#pragma once

#include <memory>
#include <string>

#include "media.h"
#include "options.h"

namespace wrp_cli {

// Frames read from each input for a detection: enough to see a rim that is
// dark in one of them, few enough to read at once.
constexpr int kCircleFrames = 4;

// With --circle auto, reads the first frames of `source`, finds the circle
// and puts it into options.params (rounded to whole pixels for the modes,
// which take no fractions); the source returned gives those frames again,
// then the rest. A frame without a circle is an input error (exit 1).
// Without --circle auto, or for a target that reads no circle (modes 12-17,
// whose note says so), `source` itself. `target` null: the gallery's every
// mode and view.
bool circleAuto(const Options& options);
std::unique_ptr<FrameSource> withCircleFound(std::unique_ptr<FrameSource> source, Options& options,
                                             const Target* target);

}  // namespace wrp_cli
