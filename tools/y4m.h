// YUV4MPEG2 streams: 8-bit 4:2:0 (C420, C420jpeg, C420paldv, C420mpeg2; a
// header without C means C420jpeg), 4:2:2 and 4:4:4 (C422, C444), their
// 10-bit forms (C420p10, C422p10, C444p10, little-endian 16-bit samples) and
// grey (Cmono, Cmono16). The tags other than the size and the colour space
// pass through to the output, so frame rate, interlacing, aspect and colour
// range stay as they were (the range as XCOLORRANGE=LIMITED|FULL).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame.h"

namespace wrp_cli {

struct Y4mHeader {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::string> tags;  // every tag but W, H and XCOLORRANGE, as it stood ("F30000:1001", ...)
    std::optional<Range> range;     // XCOLORRANGE=LIMITED or FULL
    int32_t format = 1;             // WRPC_FORMAT_* of the frames (I420 for every 4:2:0 tag, kept in `tags`)
};

// The Y4M colour space of a format ("C422"), "" for 8-bit 4:2:0 (whose tag,
// if any, passes through) and null for a format Y4M does not hold.
const char* y4mColourSpace(int32_t format);

// The header line without "YUV4MPEG2 " and the final '\n'; `name` is used in
// error messages.
Y4mHeader parseY4mHeader(const std::string& line, const std::string& name);
// The header line of an output of the given size, '\n' included.
std::string formatY4mHeader(const Y4mHeader& header);

constexpr const char* kY4mMagic = "YUV4MPEG2 ";
constexpr size_t kY4mMaxLine = 4096;

}  // namespace wrp_cli
