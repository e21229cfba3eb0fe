// wrp detect FILE...: the image circle of the camera that took FILE..., as
// the options that describe it (--center X,Y --radius R) on one line of
// standard output; and --circle auto, the same found before a correction.
#include "detect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "commands.h"
#include "corrector.h"
#include "errors.h"
#include "streams.h"
#include "yuv.h"

namespace wrp_cli {

namespace {

// A source that gives the frames already read again, then the rest; the
// damage that stopped the first reads comes after the frames before it.
class ReplayedSource : public FrameSource {
public:
    ReplayedSource(std::unique_ptr<FrameSource> rest, std::vector<YuvFrame> held, bool ended,
                   std::string damage)
        : rest_(std::move(rest)), held_(std::move(held)), ended_(ended), damage_(std::move(damage)) {
        size_ = rest_->size();
        type_ = rest_->type();
        range_ = rest_->range();
        frameCount_ = rest_->frameCount();
        name_ = rest_->name();
        y4mTags_ = rest_->y4mTags();
        format_ = rest_->format();
    }
    bool next(YuvFrame& frame) override {
        if (index_ < held_.size()) {
            frame = std::move(held_[index_++]);
            return true;
        }
        if (!damage_.empty()) throw DamagedInput(std::exchange(damage_, std::string()));
        return !ended_ && rest_->next(frame);
    }

private:
    std::unique_ptr<FrameSource> rest_;
    std::vector<YuvFrame> held_;
    size_t index_ = 0;
    bool ended_;
    std::string damage_;
};

// Up to `count` more frames of `source` into `frames`; false when it ended.
// A damage after good frames stops the reading and is kept in `damage`.
bool readFrames(FrameSource& source, int count, std::vector<YuvFrame>& frames, std::string& damage) {
    for (int i = 0; i < count; ++i) {
        YuvFrame frame;
        try {
            if (!source.next(frame)) return false;
        } catch (const DamagedInput& error) {
            if (frames.empty()) throw;
            damage = error.what();
            return false;
        }
        frames.push_back(std::move(frame));
    }
    return true;
}

struct Found {
    WRPCCircle circle;
    size_t frames;
};

// Whether plane 0 of a format is 8-bit luma (or grey), one byte a pixel.
bool lumaFirst(int32_t format) {
    switch (format) {
    case WRPC_FORMAT_I420: case WRPC_FORMAT_YV12: case WRPC_FORMAT_NV12: case WRPC_FORMAT_NV21:
    case WRPC_FORMAT_NV16: case WRPC_FORMAT_I422: case WRPC_FORMAT_I444: case WRPC_FORMAT_GRAY8: return true;
    default: return false;
    }
}

Found findCircle(const std::vector<YuvFrame>& given, const std::string& what) {
    if (given.empty()) failInput(what + " holds no frame");
    // Pictures and packed or wide formats through the matrix, to 8-bit luma.
    std::vector<YuvFrame> frames;
    for (const YuvFrame& frame : given) {
        frames.emplace_back();
        if (lumaFirst(frame.format))
            frames.back() = frame;
        else
            convertFrame(frame, WRPC_FORMAT_I420, Range::Full, frames.back());
    }
    std::vector<WRPCImage> images;
    for (const YuvFrame& frame : frames) {
        WRPCImage image{};
        image.format = WRPC_FORMAT_GRAY8;  // the luma plane is all it reads
        image.width = frame.width;
        image.height = frame.height;
        image.strideY = frame.width;
        image.planeY = const_cast<uint8_t*>(frame.planeY());
        images.push_back(image);
    }
    WRPCCircle circle{};
    const int32_t status = WRPC_DetectCircle(images.data(), static_cast<int32_t>(images.size()), &circle);
    if (status == WRPC_ERR_NO_CIRCLE)
        failInput("no image circle in " + what +
                  ": no flat dark surround around the picture, or too little of its rim inside the frame");
    if (status != WRPC_OK) failInput(what + ": " + statusText(status));
    return {circle, frames.size()};
}

// Two decimals, without trailing zeros: "960", "539.5", "540.12".
std::string pixelsText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

double asPrinted(double value) { return std::strtod(pixelsText(value).c_str(), nullptr); }

std::string circleOptions(double x, double y, double radius) {
    return "--center " + pixelsText(x) + "," + pixelsText(y) + " --radius " + pixelsText(radius);
}

std::string framesText(size_t frames) { return std::to_string(frames) + (frames == 1 ? " frame" : " frames"); }

}  // namespace

bool circleAuto(const Options& options) {
    return options.params.given("circle") && options.params.value("circle") == WRPF_CIRCLE_AUTO;
}

std::unique_ptr<FrameSource> withCircleFound(std::unique_ptr<FrameSource> source, Options& options,
                                             const Target* target) {
    if (!circleAuto(options)) return source;
    const WRPFParameter& row = CorrectionParams::row("circle");
    if (target && !WRPF_Reads(&row, target->mode.value_or(-1), target->viewKind)) return source;
    const bool wholePixels = !target || target->mode.has_value();
    if (options.params.given("center") || options.params.given("radius"))
        failUsage("--circle auto finds the centre and radius: give it or --center and --radius, not both");
    std::vector<YuvFrame> frames;
    std::string damage;
    const bool more = readFrames(*source, kCircleFrames, frames, damage);
    const Found found = findCircle(frames, source->name());
    // As printed by wrp detect, so that its options and --circle auto agree.
    double x = asPrinted(found.circle.centerX), y = asPrinted(found.circle.centerY);
    double radius = asPrinted(found.circle.radius);
    if (wholePixels) {
        x = std::floor(x + 0.5), y = std::floor(y + 0.5), radius = std::floor(radius + 0.5);
        // Inside the frame, as the modes require.
        x = std::min(x, source->size().width - 1.0), y = std::min(y, source->size().height - 1.0);
    }
    options.params.set("center", {x, y});
    options.params.set("radius", {radius});
    options.params.set("circle", {});  // found: the correction takes it as given
    char confidence[16];
    std::snprintf(confidence, sizeof confidence, "%.2f", found.circle.confidence);
    note(options, "--circle auto: " + circleOptions(x, y, radius) + " (confidence " + confidence + ", " +
                      framesText(found.frames) + ")");
    return std::make_unique<ReplayedSource>(std::move(source), std::move(frames), !more, std::move(damage));
}

int runDetect(const Options& options) {
    if (options.arguments.empty()) expectArguments(options, 1, "FILE... [options]");
    std::vector<YuvFrame> frames;
    std::string names;
    for (const std::string& path : options.arguments) {
        const auto source = openSource(path, options);
        if (!frames.empty() && (source->size().width != frames[0].width || source->size().height != frames[0].height))
            failUsage(source->name() + " is " + std::to_string(source->size().width) + "x" +
                      std::to_string(source->size().height) + ", not " + std::to_string(frames[0].width) + "x" +
                      std::to_string(frames[0].height) + ": detect takes frames of one camera");
        std::string damage;  // the frames before a damage still count
        const size_t before = frames.size();
        readFrames(*source, kCircleFrames, frames, damage);
        if (frames.size() == before) failInput(source->name() + " holds no frame");
        names += (names.empty() ? "" : ", ") + source->name();
    }
    const Found found = findCircle(frames, names);
    std::fprintf(toolStdout(), "%s\n", circleOptions(found.circle.centerX, found.circle.centerY,
                                                     found.circle.radius).c_str());
    std::fflush(toolStdout());
    if (!options.quiet)
        std::fprintf(stderr, "wrp: confidence %.2f (%s)\n", found.circle.confidence, framesText(found.frames).c_str());
    return kExitOk;
}

}  // namespace wrp_cli
