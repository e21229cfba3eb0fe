/*
 * Converts between the text of a Y4M stream header and a Y4mHeader. parseY4mHeader splits the line
 * at whitespace, decodes size, colour space and range into fields, and keeps the remaining
 * accepted tags as text in their order; formatY4mHeader writes the fields and then those tags. An
 * 8-bit 4:2:0 tag also stays as text, with format left at its I420 default, so the exact variant
 * survives the round trip.
 */
#include "y4m.h"

#include <cstdlib>
#include <sstream>

#include "errors.h"
#include "frame.h"
#include "wrp_camera.h"

namespace wrp_cli {

namespace {

// The token still carries its leading letter, so parsing starts at the second character: "W640"
// gives 640, while "W64x" stops at the x and is refused.
int32_t parseSide(const std::string& token, const std::string& name) {
    char* end = nullptr;
    const long value = std::strtol(token.c_str() + 1, &end, 10);
    if (token.size() < 2 || *end != '\0' || value <= 0 || value > kMaxSide)
        failInput(name + ": Y4M size " + token + " is not a whole number from 1 to " + std::to_string(kMaxSide));
    return static_cast<int32_t>(value);
}

bool isFourTwoZero(const std::string& tag) {
    return tag == "C420" || tag == "C420jpeg" || tag == "C420paldv" || tag == "C420mpeg2";
}

// Matched as whole tokens and used in both directions; the 4:2:0 tags are absent because several
// of them share one format.
const struct {
    const char* tag;
    int32_t format;
} kColourSpaces[] = {
    {"C422", WRPC_FORMAT_I422},       {"C444", WRPC_FORMAT_I444},       {"C420p10", WRPC_FORMAT_I420_10},
    {"C422p10", WRPC_FORMAT_I422_10}, {"C444p10", WRPC_FORMAT_I444_10}, {"Cmono", WRPC_FORMAT_GRAY8},
    {"Cmono16", WRPC_FORMAT_GRAY16},
};

}  // namespace

const char* y4mColourSpace(int32_t format) {
    if (format == WRPC_FORMAT_I420) return "";
    for (const auto& c : kColourSpaces)
        if (c.format == format) return c.tag;
    return nullptr;
}

Y4mHeader parseY4mHeader(const std::string& line, const std::string& name) {
    Y4mHeader header;
    std::istringstream tokens(line);
    for (std::string token; tokens >> token;) {
        switch (token[0]) {
        case 'W': header.width = parseSide(token, name); break;
        case 'H': header.height = parseSide(token, name); break;
        case 'C': {
            if (isFourTwoZero(token)) {
                header.tags.push_back(token);
                break;
            }
            bool known = false;
            for (const auto& c : kColourSpaces)
                if (token == c.tag) header.format = c.format, known = true;
            if (!known)
                failInput(name + ": Y4M colour space " + token +
                          " is not supported (C420, C420jpeg, C420paldv, C420mpeg2, C422, C444, C420p10, "
                          "C422p10, C444p10, Cmono, Cmono16)");
            break;
        }
        case 'X':
            // Another XCOLORRANGE value says nothing and is dropped.
            if (token == "XCOLORRANGE=LIMITED") header.range = Range::Limited;
            else if (token == "XCOLORRANGE=FULL") header.range = Range::Full;
            else if (token.rfind("XCOLORRANGE=", 0) != 0) header.tags.push_back(token);
            break;
        case 'F': case 'I': case 'A': header.tags.push_back(token); break;
        default: failInput(name + ": corrupt Y4M header (unknown tag " + token + ")");
        }
    }
    // parseSide accepts nothing below 1, so a zero here can only mean that the tag never came.
    if (header.width == 0 || header.height == 0) failInput(name + ": corrupt Y4M header (no W or H tag)");
    return header;
}

// Tags may change order: "W640 H480 F30:1 C422" comes out as "YUV4MPEG2 W640 H480 C422 F30:1".
std::string formatY4mHeader(const Y4mHeader& header) {
    std::string line = kY4mMagic;
    line += "W" + std::to_string(header.width) + " H" + std::to_string(header.height);
    const char* colour = y4mColourSpace(header.format);
    // For I420 the string is empty, since a tag such as C420jpeg is written from tags below and
    // would otherwise appear twice.
    if (colour && *colour) line += std::string(" ") + colour;
    for (const std::string& tag : header.tags) line += " " + tag;
    if (header.range) line += *header.range == Range::Full ? " XCOLORRANGE=FULL" : " XCOLORRANGE=LIMITED";
    return line + "\n";
}

}  // namespace wrp_cli
