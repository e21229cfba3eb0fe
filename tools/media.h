// Frame sources (PNG, JPEG, Y4M, raw frames, from a file or standard input)
// and frame sinks (the same types, to a file or standard output). Sources
// deliver frames in their own format (a picture's RGB or grey, a Y4M's
// colour space, the raw format); sinks write frames of any format their
// file type holds, converting where it needs (YUV to RGB for pictures, RGB
// to I420 for Y4M).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame.h"
#include "modes.h"
#include "options.h"
#include "streams.h"

namespace wrp_cli {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The next frame, or false at the end of the input (or after a stop); a
    // DamagedInput when the input ends inside a frame or is corrupt there.
    virtual bool next(YuvFrame& frame) = 0;
    Size size() const { return size_; }
    FileType type() const { return type_; }
    const std::string& name() const { return name_; }
    // The levels of the frames: --range, else a Y4M's XCOLORRANGE tag, else
    // full for pictures and limited for Y4M and raw frames.
    Range range() const { return range_; }
    // Frames in the input when a regular file tells (a file of whole frames).
    std::optional<int64_t> frameCount() const { return frameCount_; }
    // Y4M tags other than the size and range, passed on to a Y4M output.
    const std::vector<std::string>& y4mTags() const { return y4mTags_; }
    // The format of the frames next() delivers (WRPC_FORMAT_*).
    int32_t format() const { return format_; }

protected:
    Size size_;
    FileType type_ = FileType::Png;
    Range range_ = Range::Full;
    std::optional<int64_t> frameCount_;
    std::string name_;
    std::vector<std::string> y4mTags_;
    int32_t format_ = 1;  // WRPC_FORMAT_I420
};

// Opens `path` ("-": standard input) and reads as far as needed to know the
// frame size. The type comes from --in-type, else the name, else --size
// makes it raw, else the first bytes (PNG, JPEG and Y4M announce themselves).
std::unique_ptr<FrameSource> openSource(const std::string& path, const Options& options);

class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void write(const YuvFrame& frame) = 0;
    // PNG and JPEG files hold one picture.
    virtual bool holdsOneFrame() const { return false; }
    // Finishes the file and puts it in place.
    virtual void commit() = 0;
    virtual const std::string& name() const = 0;
};

// The type comes from --out-type, else the name; standard output ("-")
// defaults to Y4M. Frames come in `format`; one the file type cannot hold
// is refused here. The file is created (under its temporary name) at once,
// so an unwritable destination fails before any work.
std::unique_ptr<FrameSink> openSink(const std::string& path, const Options& options, const FrameSource& source,
                                    Size outputSize, int32_t format);

}  // namespace wrp_cli
