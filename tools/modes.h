// What the tool knows about the eighteen correction modes and the library's
// status codes: names for labels and messages, the parameters each mode
// reads, and the output size that suits each family.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wrp_cli {

constexpr int32_t kModeCount = 18;

struct ModeInfo {
    const char* name;     // "double-panorama-reversed": what --mode accepts besides the number
    const char* family;   // "panorama", "double panorama", ...
    const char* variant;  // what sets the mode apart within its family, briefly (labels)
    const char* description;
};

const ModeInfo& modeInfo(int32_t mode);
// The mode of that number ("5") or name ("double-panorama-reversed"), or -1.
int32_t findMode(const std::string& numberOrName);
// "mode-05-double-panorama-reversed" (no extension).
std::string modeFileStem(int32_t mode);

// Command-line parameters, for the "has no effect in mode N" notes.
enum class Parameter { Center, Radius, RadialScale, Zoom, Rotation, View, Tilt, Pan };
bool modeReads(int32_t mode, Parameter parameter);
const char* modesReading(Parameter parameter);  // "0-11", for the help text and notes

// Modes 12-17 sample the ellipse inscribed in the output rectangle, measured
// from the source's top-left corner: they need the source's own size.
bool isPerspectiveMode(int32_t mode);

struct Size {
    int32_t width = 0;
    int32_t height = 0;
};

// Output size for a source of the given size: panoramas 4:1, double
// panoramas 2:1 (two 4:1 strips), all other modes the source's size. Always
// even and at least 2 x 2.
Size defaultOutputSize(int32_t mode, Size source);

struct StatusInfo {
    int32_t code;
    const char* name;     // "WRP_ERR_MODE"
    const char* meaning;
};
const std::vector<StatusInfo>& statusTable();
// "-17 WRP_ERR_INVALID_VIEW (view point too far from the centre)".
std::string statusText(int32_t status);

}  // namespace wrp_cli
