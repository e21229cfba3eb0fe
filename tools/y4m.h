// YUV4MPEG2 streams, 8-bit 4:2:0 only (C420, C420jpeg, C420paldv,
// C420mpeg2; a header without C means C420jpeg). The tags other than the
// size pass through to the output, so frame rate, interlacing, aspect and
// colour range stay as they were (the range as XCOLORRANGE=LIMITED|FULL).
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
};

// The header line without "YUV4MPEG2 " and the final '\n'; `name` is used in
// error messages.
Y4mHeader parseY4mHeader(const std::string& line, const std::string& name);
// The header line of an output of the given size, '\n' included.
std::string formatY4mHeader(const Y4mHeader& header);

constexpr const char* kY4mMagic = "YUV4MPEG2 ";
constexpr size_t kY4mMaxLine = 4096;

}  // namespace wrp_cli
