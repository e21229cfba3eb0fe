// Calibration files in a build without their parsers: refused with one sentence.
#include <cstdio>

#include "calibration.h"

// Both entry points keep the library's linkage and signatures but refuse every call, ignoring the
// calibration arguments and leaving *out untouched; a null path prints as an empty name.
extern "C" int32_t WRPF_ReadCalibration(const char* path, const char*, WRPFCalibration*, char* message,
                                        size_t messageSize) {
    if (message != nullptr && messageSize > 0)
        std::snprintf(message, messageSize, "%s: this build reads no calibration files", path ? path : "");
    return WRPF_CALIBRATION_REFUSED;
}

// The calibration is left as it was, so a caller can rely on the return value alone.
extern "C" int32_t WRPF_FitCalibration(WRPFCalibration*, int32_t, int32_t, char* note, size_t noteSize) {
    if (note != nullptr && noteSize > 0)
        std::snprintf(note, noteSize, "this build reads no calibration files");
    return WRPF_CALIBRATION_REFUSED;
}
