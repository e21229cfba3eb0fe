/*
 * Turns the text of a Y4M header line into a Y4mHeader and back. Parsing splits on whitespace and
 * dispatches on each token's first letter; size and range go into their own fields, while the
 * other accepted tags are kept verbatim in order, so formatting can replay them.
 */
#include "y4m.h"

#include <cstdlib>
#include <sstream>

#include "errors.h"
#include "frame.h"

namespace wrp_cli {

namespace {

int32_t parseSide(const std::string& token, const std::string& name) {
    char* end = nullptr;
    // Skips the tag letter: "W640" yields 640. A bare "W" leaves an empty string, which converts
    // to 0 and is rejected below, as is "W64x" because end stops at the x.
    const long value = std::strtol(token.c_str() + 1, &end, 10);
    if (token.size() < 2 || *end != '\0' || value <= 0 || value > kMaxSide)
        failInput(name + ": Y4M size " + token + " is not a whole number from 1 to " + std::to_string(kMaxSide));
    return static_cast<int32_t>(value);
}

bool isSupportedColourSpace(const std::string& tag) {
    return tag == "C420" || tag == "C420jpeg" || tag == "C420paldv" || tag == "C420mpeg2";
}

}  // namespace

Y4mHeader parseY4mHeader(const std::string& line, const std::string& name) {
    Y4mHeader header;
    std::istringstream tokens(line);
    for (std::string token; tokens >> token;) {
        switch (token[0]) {
        case 'W': header.width = parseSide(token, name); break;
        case 'H': header.height = parseSide(token, name); break;
        case 'C':
            if (!isSupportedColourSpace(token))
                failInput(name + ": Y4M colour space " + token +
                          " is not supported (only 8-bit 4:2:0: C420, C420jpeg, C420paldv, C420mpeg2)");
            header.tags.push_back(token);
            break;
        // rfind from position 0 is a prefix test, so other X tags pass through.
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
    // parseSide accepts nothing below 1, so 0 still means the tag was absent.
    if (header.width == 0 || header.height == 0) failInput(name + ": corrupt Y4M header (no W or H tag)");
    return header;
}

std::string formatY4mHeader(const Y4mHeader& header) {
    std::string line = kY4mMagic;
    line += "W" + std::to_string(header.width) + " H" + std::to_string(header.height);
    for (const std::string& tag : header.tags) line += " " + tag;
    // The range always comes last: "W4 H2 XCOLORRANGE=FULL F25:1" is rewritten as "W4 H2 F25:1
    // XCOLORRANGE=FULL". An unset range writes nothing.
    if (header.range) line += *header.range == Range::Full ? " XCOLORRANGE=FULL" : " XCOLORRANGE=LIMITED";
    return line + "\n";
}

}  // namespace wrp_cli
