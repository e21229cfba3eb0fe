// Mode parameters: the values a caller gives for a mode (percents, degrees,
// source pixels), their defaults, and their conversion into the units the
// generators read. Each door fills ModeParameters from its own record.
#pragma once

#include <cstdint>

namespace wrp {

// The parameters of a mode, each one a value (no -1 stands for a default).
struct ModeParameters {
    int32_t centerX, centerY, radius;  // source pixels
    int32_t radialScalePercent;
    int32_t zoomPercent;
    int32_t rotation;  // divided by 6.28 to give radians
    float viewXPercent, viewYPercent;
    float tiltDegrees, panDegrees;
};

// The defaults of `mode` for a srcWidth x srcHeight source.
ModeParameters defaultModeParameters(int32_t mode, int32_t srcWidth, int32_t srcHeight);

// The parameters in the generators' units (fractions, radians).
struct ModeSettings {
    int32_t centerX, centerY, radius;
    float radialScale, zoom, rotation, viewX, viewY, tilt, pan;
};

ModeSettings modeSettingsOf(const ModeParameters& parameters);

// Stores the settings in a record with fields of these names: the core's
// MapGeometry, or a door's own record.
template <typename Record>
void storeModeSettings(Record& record, const ModeSettings& s) {
    record.centerX = s.centerX;
    record.centerY = s.centerY;
    record.radius = s.radius;
    record.radialScale = s.radialScale;
    record.zoom = s.zoom;
    record.rotation = s.rotation;
    record.viewX = s.viewX;
    record.viewY = s.viewY;
    record.tilt = s.tilt;
    record.pan = s.pan;
}

}  // namespace wrp
