/*
 * Turns a path and the options into a frame reader or writer, and moves frames between files and
 * YuvFrame buffers. openSource settles the file type, checks it against --size, then builds a
 * picture source that decodes everything at once or a stream source that reads frame by frame.
 * Sources set size, format and range while they are constructed, so a caller can plan its output
 * before the first next(). openSink asks writtenFormat what the file type can hold before it
 * creates anything. The sinks share one OutputFile, which gets its bytes during write or commit
 * and is finished by commit.
 */
#include "media.h"

#include <algorithm>
#include <cstring>

#include "errors.h"
#include "image_io.h"
#include "signals.h"
#include "y4m.h"
#include "wrp_camera.h"
#include "yuv.h"

namespace wrp_cli {

namespace {

// Above the largest PNG or JPEG of kMaxSide a side this tool writes
// (16384 x 16384 RGB, 768 MiB unpacked), so that it reads back its own output.
constexpr size_t kMaxImageFileBytes = size_t{1} << 30;

// ---- sources ---------------------------------------------------------------

class ImageSource : public FrameSource {
public:
    // The input is used only during construction: the whole file is read and decoded here, so a
    // damaged picture fails when it is opened and next() has nothing left that can go wrong in the
    // file.
    ImageSource(InputStream& input, FileType type, std::optional<Range> range) {
        type_ = type;
        name_ = input.name();
        range_ = range.value_or(Range::Full);
        frameCount_ = 1;
        const std::vector<uint8_t> bytes = input.readAll(kMaxImageFileBytes);
        // An empty file gets its own message, before the decoder sees it.
        if (bytes.empty()) failInput(name_ + " is empty");
        frame_ = decodePicture(bytes, type == FileType::Png, name_);
        size_ = {frame_.width, frame_.height};
        format_ = frame_.format;
    }
    bool next(YuvFrame& frame) override {
        // One picture is one frame: the first call copies it out, and each later call reports the
        // end.
        if (delivered_) return false;
        delivered_ = true;
        frame = frame_;
        return true;
    }

private:
    YuvFrame frame_;
    bool delivered_ = false;
};

// Reads whole frames of a fixed byte size; the end of the input between two
// frames ends the stream, anywhere else it is a damaged last frame.
class StreamSource : public FrameSource {
protected:
    // The name is taken through input_, because the parameter has already been moved from when the
    // body runs.
    explicit StreamSource(std::unique_ptr<InputStream> input) : input_(std::move(input)) { name_ = input_->name(); }
    // Frames in the rest of the file, each `frameHeader` bytes before its data.
    void countFrames(size_t frameHeader) {
        // Needs size_ and format_ set and any stream header already read. When the length is
        // unknown the count stays unset. The division drops a partial last frame: 4x2 I420 frames
        // take 12 bytes, so 30 bytes left count as 2 frames. For Y4M each FRAME line is taken as
        // bare, without parameters.
        if (const auto left = input_->bytesLeft())
            frameCount_ =
                *left / static_cast<int64_t>(frameHeader + frameBytes(size_.width, size_.height, format_));
    }
    // Reads into a local frame and moves it out at the end, so the caller's frame is untouched
    // when this returns false or throws.
    bool readFrame(YuvFrame& frame) {
        YuvFrame raw(size_.width, size_.height, format_);
        const size_t got = input_->read(raw.bytes.data(), raw.bytes.size());
        if (got < raw.bytes.size()) {
            // The stop comes first: a signal can cut a read short, and that must end the stream
            // quietly, not be reported as damage.
            if (stopRequested()) return false;
            // No bytes at a boundary is the normal end. After a Y4M FRAME line the flag is false,
            // so the same empty read falls through to the error.
            if (got == 0 && atFrameBoundary_) return false;
            endedInside("(" + std::to_string(got) + " of " + std::to_string(raw.bytes.size()) + " bytes)");
        }
        // Counts whole frames only, which is why endedInside adds one: a cut after three whole
        // frames is reported in frame 4.
        ++frames_;
        frame = std::move(raw);
        return true;
    }
    [[noreturn]] void endedInside(const std::string& where) const {
        throw DamagedInput(name_ + " ended inside frame " + std::to_string(frames_ + 1) + " " + where);
    }
    std::unique_ptr<InputStream> input_;
    int64_t frames_ = 0;
    bool atFrameBoundary_ = true;  // Y4M: false once a FRAME line was read
};

// Raw files carry no header, so size and format are taken from the caller as they are, and levels
// default to limited. There is no FRAME line either, so atFrameBoundary_ stays true and an empty
// read ends the stream.
class RawSource : public StreamSource {
public:
    RawSource(std::unique_ptr<InputStream> input, FileType type, Size size, int32_t format,
              std::optional<Range> range)
        : StreamSource(std::move(input)) {
        type_ = type;
        size_ = size;
        format_ = format;
        range_ = range.value_or(Range::Limited);
        // Has to come after size_ and format_ are assigned, since the frame size is computed from
        // them.
        countFrames(0);
    }
    bool next(YuvFrame& frame) override { return readFrame(frame); }
};

// The constructor consumes the header line, which leaves the input at the first FRAME line; each
// next() then consumes one FRAME line and the data behind it.
class Y4mSource : public StreamSource {
public:
    Y4mSource(std::unique_ptr<InputStream> input, std::optional<Range> range) : StreamSource(std::move(input)) {
        type_ = FileType::Y4m;
        std::string line;
        const size_t magic = std::strlen(kY4mMagic);
        // The line length is bounded, so a file without line ends is refused instead of being read
        // whole in search of one.
        if (!input_->readLine(line, kY4mMaxLine) || line.compare(0, magic, kY4mMagic) != 0)
            failInput(name_ + ": not a Y4M stream (no YUV4MPEG2 header line)");
        const Y4mHeader header = parseY4mHeader(line.substr(magic), name_);
        size_ = {header.width, header.height};
        format_ = header.format;
        // An explicit --range wins over the header's own tag, and limited applies when neither is
        // there.
        range_ = range.value_or(header.range.value_or(Range::Limited));
        y4mTags_ = header.tags;
        countFrames(std::strlen("FRAME\n"));
    }
    bool next(YuvFrame& frame) override {
        // Looks ahead without consuming: nothing before a FRAME line means the stream ended
        // cleanly.
        if (input_->peek(1).empty()) return false;
        std::string line;
        const bool gotLine = input_->readLine(line, kY4mMaxLine);
        // Just the first five characters are compared, so parameters after FRAME are accepted and
        // skipped.
        if (!gotLine || line.compare(0, 5, "FRAME") != 0) {
            if (stopRequested()) return false;
            // The start of a FRAME line (or an empty line) and then the end.
            const bool cut = line.size() < 5 && std::string("FRAME").compare(0, line.size(), line) == 0;
            // Tells a truncated file from a corrupt one: "FRA" followed by the end is a cut frame,
            // while "FRX", or "FRA" with more bytes behind it, is corruption.
            if (cut && input_->peek(1).empty()) endedInside("(in its FRAME line)");
            throw DamagedInput(name_ + ": corrupt Y4M stream (no FRAME header before frame " +
                               std::to_string(frames_ + 1) + ")");
        }
        // From here until the data is read, even an empty read is a damaged frame. The flag is set
        // back afterwards so that the next call starts at a boundary.
        atFrameBoundary_ = false;
        const bool got = readFrame(frame);
        atFrameBoundary_ = true;
        return got;
    }
};

// The length test guards memcmp, which would otherwise read past the end of a short input.
bool startsWith(const std::vector<uint8_t>& bytes, const char* prefix, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), prefix, n) == 0;
}

// Peeks instead of reading, because the source opened afterwards reads the same bytes again from
// the start. An input shorter than a signature simply fails to match it.
std::optional<FileType> sniffType(InputStream& input) {
    const std::vector<uint8_t> head = input.peek(10);
    if (startsWith(head, "\x89PNG\r\n\x1a\n", 8)) return FileType::Png;
    if (startsWith(head, "\xff\xd8\xff", 3)) return FileType::Jpeg;
    if (startsWith(head, kY4mMagic, std::strlen(kY4mMagic))) return FileType::Y4m;
    return std::nullopt;
}

}  // namespace

std::unique_ptr<FrameSource> openSource(const std::string& path, const Options& options) {
    auto input = std::make_unique<InputStream>(path);
    std::optional<FileType> type = options.inType;
    if (!type && path != "-") type = fileTypeFromName(path, options.format);
    // With --size, an unknown name or standard input is raw without looking at the content. The
    // made-up name sends it through the same .yuv rule, so --format nv12 gives RawNv12 and no
    // --format gives RawI420.
    if (!type && options.rawSize) type = fileTypeFromName("raw.yuv", options.format);
    if (!type) type = sniffType(*input);
    if (!type)
        failInput(input->name() + ": cannot tell the file type (name it .png, .jpg, .y4m, .yuv or .nv12, "
                                  "or give --in-type)");
    // These two checks make --size and a raw type go together, which is what allows the raw cases
    // below to dereference rawSize.
    if (isRaw(*type) && !options.rawSize)
        failUsage(input->name() + ": raw " + fileTypeName(*type) + " frames need --size WxH");
    if (!isRaw(*type) && options.rawSize)
        failUsage(std::string("--size is for raw input; ") + input->name() + " is " + fileTypeName(*type));
    switch (*type) {
    case FileType::Png:
    case FileType::Jpeg:
        requirePictures(std::string(fileTypeName(*type)) + " input " + input->name());
        // The picture source only borrows the input, which is released on return; the stream
        // sources take ownership because they go on reading.
        return std::make_unique<ImageSource>(*input, *type, options.range);
    case FileType::Y4m: return std::make_unique<Y4mSource>(std::move(input), options.range);
    case FileType::RawI420:
    case FileType::RawNv12:
    case FileType::Raw:
        return std::make_unique<RawSource>(std::move(input), *type, *options.rawSize,
                                           rawFormat(*type, options.format), options.range);
    }
    return nullptr;
}

// ---- sinks -----------------------------------------------------------------

namespace {

// Holds the output file for the sinks below. It is opened in the constructor, so a bad destination
// fails before a frame is written.
class FileSink : public FrameSink {
public:
    explicit FileSink(const std::string& path) : file_(path) {}
    const std::string& name() const override { return file_.name(); }

protected:
    // The frame in `format`, converted when it comes in another.
    void put(const YuvFrame& frame, int32_t format, Range range) {
        // A frame already in the wanted format is written byte for byte, with no conversion and no
        // loss.
        if (frame.format == format) {
            file_.write(frame.bytes.data(), frame.bytes.size());
            return;
        }
        YuvFrame converted;
        convertFrame(frame, format, range, converted);
        file_.write(converted.bytes.data(), converted.bytes.size());
    }
    OutputFile file_;
};

// Pictures of the picture formats are written as they are (16-bit PNG as
// 16-bit); other frames as 8-bit RGB.
class ImageSink : public FileSink {
public:
    ImageSink(const std::string& path, FileType type, int quality, Range range)
        : FileSink(path), type_(type), quality_(quality), range_(range) {}
    void write(const YuvFrame& frame) override {
        // The file holds one picture, so the first frame is kept and later ones are ignored.
        // Encoding waits for commit.
        if (written_) return;
        written_ = true;
        if (isPictureFormat(frame.format)) {
            picture_ = frame;
            return;
        }
        // Frames outside the picture formats go through rgbOf, where the range decides how their
        // levels map to RGB.
        const RgbImage rgb = rgbOf(frame, range_);
        picture_ = YuvFrame(rgb.width, rgb.height, int32_t{WRPC_FORMAT_RGB24});
        picture_.bytes = rgb.pixels;
    }
    bool holdsOneFrame() const override { return true; }
    void commit() override {
        if (written_) {
            const std::vector<uint8_t> bytes = encodePicture(picture_, type_ == FileType::Png, quality_);
            file_.write(bytes.data(), bytes.size());
        }
        file_.commit();
    }

private:
    FileType type_;
    int quality_;
    Range range_;
    YuvFrame picture_;
    bool written_ = false;
};

class RawSink : public FileSink {
public:
    RawSink(const std::string& path, int32_t format, Range range) : FileSink(path), format_(format), range_(range) {}
    void write(const YuvFrame& frame) override { put(frame, format_, range_); }
    void commit() override { file_.commit(); }

private:
    int32_t format_;
    Range range_;
};

// The header line is written by the constructor, before the first frame, so a header that is
// refused fails early. Each write adds a FRAME line and the frame's data.
class Y4mSink : public FileSink {
public:
    Y4mSink(const std::string& path, Size size, std::vector<std::string> tags, Range range, int32_t format)
        : FileSink(path), format_(format), range_(range) {
        // Width and height are the output's, while the tags come from the source; format is the
        // one writtenFormat chose, not necessarily that of the incoming frames.
        Y4mHeader header{size.width, size.height, std::move(tags), range, format};
        // A 4:2:0 tag passes through to 4:2:0 frames only.
        if (format != WRPC_FORMAT_I420)
            header.tags.erase(std::remove_if(header.tags.begin(), header.tags.end(),
                                             [](const std::string& t) { return t[0] == 'C'; }),
                              header.tags.end());
        // Sources without a rate, such as pictures, have no F tag, so 25 frames per second is put
        // in front.
        bool hasRate = false;
        for (const std::string& tag : header.tags) hasRate = hasRate || tag[0] == 'F';
        if (!hasRate) header.tags.insert(header.tags.begin(), "F25:1");
        const std::string line = formatY4mHeader(header);
        if (line.size() > kY4mMaxLine)  // the tool could not read it back
            failInput("cannot write " + path + ": its Y4M header would be longer than " +
                      std::to_string(kY4mMaxLine) + " bytes");
        file_.write(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    }
    void write(const YuvFrame& frame) override {
        static const uint8_t kFrameLine[] = {'F', 'R', 'A', 'M', 'E', '\n'};
        file_.write(kFrameLine, sizeof kFrameLine);
        put(frame, format_, range_);
    }
    void commit() override { file_.commit(); }

private:
    int32_t format_;
    Range range_;
};

// The range test relies on the format constants from GRAY8 to ABGR being consecutive; a format
// added between them counts as RGB or grey here.
bool rgbOrGrey(int32_t format) {
    return (format >= WRPC_FORMAT_GRAY8 && format <= WRPC_FORMAT_ABGR) || format == WRPC_FORMAT_GRAY16 ||
           format == WRPC_FORMAT_RGB48 || format == WRPC_FORMAT_RGBA64;
}

// What a file type holds of frames in `format`: the format itself, or the one
// it is converted to; 0 when it cannot.
int32_t writtenFormat(FileType type, int32_t format, std::optional<int32_t> yuvFormat) {
    switch (type) {
    case FileType::Png:
    case FileType::Jpeg: return format;  // as a picture, or as RGB
    case FileType::Y4m:
        if (y4mColourSpace(format)) return format;
        // NV12 as I420; pictures through the matrix.
        return format == WRPC_FORMAT_NV12 || rgbOrGrey(format) ? WRPC_FORMAT_I420 : 0;
    default: {
        // Without --format, a Raw file takes the frames' own format and needs no conversion.
        // RawNv12 with RGB frames gives NV12, converted on writing; Raw with --format i444 and
        // I420 frames gives 0, a refusal.
        const int32_t raw = rawFormat(type, yuvFormat ? yuvFormat : std::optional<int32_t>(format));
        if (raw == format) return raw;
        // Raw 4:2:0 takes 4:2:0 and pictures.
        const bool fourTwoZero = raw == WRPC_FORMAT_I420 || raw == WRPC_FORMAT_NV12;
        const bool convertible = format == WRPC_FORMAT_I420 || format == WRPC_FORMAT_NV12 || rgbOrGrey(format);
        return fourTwoZero && convertible ? raw : 0;
    }
    }
}

}  // namespace

std::unique_ptr<FrameSink> openSink(const std::string& path, const Options& options, const FrameSource& source,
                                    Size outputSize, int32_t format) {
    std::optional<FileType> type = options.outType;
    // The --format option, or else the frames' format, decides what .yuv means: I444 frames
    // written to out.yuv become Raw in I444, not I420.
    if (!type) type = path == "-" ? FileType::Y4m : fileTypeFromName(path, options.format ? options.format : format);
    if (!type)
        failUsage(path + ": cannot tell the output type (name it .png, .jpg, .y4m, .yuv or .nv12, or give --out-type)");
    const int32_t written = writtenFormat(*type, format, options.format);
    // Checked before any sink exists, so a refusal leaves no file behind.
    if (written == 0)
        failUsage(std::string("cannot write ") + formatName(format) + " frames as " + fileTypeName(*type) + " (" +
                  path + ")");
    switch (*type) {
    case FileType::Png:
    case FileType::Jpeg:
        requirePictures(std::string(fileTypeName(*type)) + " output " + path);
        return std::make_unique<ImageSink>(path, *type, options.jpegQuality, source.range());
    case FileType::Y4m:
        return std::make_unique<Y4mSink>(path, outputSize, source.y4mTags(), source.range(), written);
    case FileType::RawI420:
    case FileType::RawNv12:
    case FileType::Raw: return std::make_unique<RawSink>(path, written, source.range());
    }
    return nullptr;
}

}  // namespace wrp_cli
