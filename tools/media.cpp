/*
 * Chooses a file type for an input or output and wraps it in an object that delivers or accepts
 * YuvFrames. openSource settles the type, then builds a source whose constructor already finds the
 * size, range and, where possible, frame count; next then hands out frames until it returns false.
 * Streams share readFrame, which tells a clean end from a cut frame, while pictures are decoded
 * whole at once. openSink builds the matching writer from the source's range and tags, and commit
 * must be the last call on it.
 */
#include "media.h"

#include <cstring>

#include "errors.h"
#include "image_io.h"
#include "signals.h"
#include "y4m.h"
#include "yuv.h"

namespace wrp_cli {

namespace {

// Above the largest PNG or JPEG of kMaxSide a side this tool writes
// (16384 x 16384 RGB, 768 MiB unpacked), so that it reads back its own output.
constexpr size_t kMaxImageFileBytes = size_t{1} << 30;

// ---- sources ---------------------------------------------------------------

class ImageSource : public FrameSource {
public:
    // Reads and decodes everything here, so the InputStream need not outlive the constructor;
    // openSource relies on this when it passes *input.
    ImageSource(InputStream& input, FileType type, Layout layout, std::optional<Range> range) {
        type_ = type;
        name_ = input.name();
        range_ = range.value_or(Range::Full);
        frameCount_ = 1;
        const std::vector<uint8_t> bytes = input.readAll(kMaxImageFileBytes);
        if (bytes.empty()) failInput(name_ + " is empty");
        const RgbImage image = type == FileType::Png ? decodePng(bytes, name_) : decodeJpeg(bytes, name_);
        frame_ = rgbToYuv(image, layout, range_);
        // Taken from the converted frame, the one next delivers, not from the decoded picture.
        size_ = {frame_.width, frame_.height};
    }
    bool next(YuvFrame& frame) override {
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
    StreamSource(std::unique_ptr<InputStream> input, Layout fileLayout, Layout layout)
        : input_(std::move(input)), fileLayout_(fileLayout), layout_(layout) {
        // The name comes from input_, since the parameter input is empty after the move.
        name_ = input_->name();
    }
    // Frames in the rest of the file, each `frameHeader` bytes before its data.
    void countFrames(size_t frameHeader) {
        // Needs size_ set and any stream header already read, as it divides what is left. Whole
        // division drops a cut last frame: 1000000 bytes of raw 640x480 frames, 460800 each, count
        // as 2. Without a known length frameCount_ stays unset.
        if (const auto left = input_->bytesLeft())
            frameCount_ = *left / static_cast<int64_t>(frameHeader + frameBytes(size_.width, size_.height));
    }
    bool readFrame(YuvFrame& frame) {
        YuvFrame raw(size_.width, size_.height, fileLayout_);
        const size_t got = input_->read(raw.bytes.data(), raw.bytes.size());
        if (got < raw.bytes.size()) {
            // A stop can cut a read short, so it is tested first and ends the stream quietly
            // instead of reporting damage.
            if (stopRequested()) return false;
            // No bytes at all is a clean end only between frames; after a Y4M FRAME line the data
            // was announced, so zero bytes is damage as well.
            if (got == 0 && atFrameBoundary_) return false;
            endedInside("(" + std::to_string(got) + " of " + std::to_string(raw.bytes.size()) + " bytes)");
        }
        // Counted only once complete, so frames_ + 1 in the messages is the number, from 1, of the
        // frame that failed.
        ++frames_;
        frame = fileLayout_ == layout_ ? std::move(raw) : toLayout(raw, layout_);
        return true;
    }
    [[noreturn]] void endedInside(const std::string& where) const {
        throw DamagedInput(name_ + " ended inside frame " + std::to_string(frames_ + 1) + " " + where);
    }
    std::unique_ptr<InputStream> input_;
    Layout fileLayout_, layout_;
    int64_t frames_ = 0;
    bool atFrameBoundary_ = true;  // Y4M: false once a FRAME line was read
};

class RawSource : public StreamSource {
public:
    // Raw frames follow one another without headers, and nothing in them states their size or
    // levels, so both come from outside.
    RawSource(std::unique_ptr<InputStream> input, FileType type, Size size, Layout layout, std::optional<Range> range)
        : StreamSource(std::move(input), type == FileType::RawNv12 ? Layout::NV12 : Layout::I420, layout) {
        type_ = type;
        size_ = size;
        range_ = range.value_or(Range::Limited);
        countFrames(0);
    }
    bool next(YuvFrame& frame) override { return readFrame(frame); }
};

class Y4mSource : public StreamSource {
public:
    Y4mSource(std::unique_ptr<InputStream> input, Layout layout, std::optional<Range> range)
        : StreamSource(std::move(input), Layout::I420, layout) {
        type_ = FileType::Y4m;
        std::string line;
        const size_t magic = std::strlen(kY4mMagic);
        if (!input_->readLine(line, kY4mMaxLine) || line.compare(0, magic, kY4mMagic) != 0)
            failInput(name_ + ": not a Y4M stream (no YUV4MPEG2 header line)");
        const Y4mHeader header = parseY4mHeader(line.substr(magic), name_);
        size_ = {header.width, header.height};
        range_ = range.value_or(header.range.value_or(Range::Limited));
        y4mTags_ = header.tags;
        // The stream header is consumed by now, so only frames are left to count; each is taken to
        // have a bare six-byte FRAME line.
        countFrames(std::strlen("FRAME\n"));
    }
    bool next(YuvFrame& frame) override {
        // Input that ends before a new FRAME line is the regular end of the stream.
        if (input_->peek(1).empty()) return false;
        std::string line;
        const bool gotLine = input_->readLine(line, kY4mMaxLine);
        // Only the first five characters count, so a FRAME line with parameters passes.
        if (!gotLine || line.compare(0, 5, "FRAME") != 0) {
            if (stopRequested()) return false;
            // The start of a FRAME line (or an empty line) and then the end.
            const bool cut = line.size() < 5 && std::string("FRAME").compare(0, line.size(), line) == 0;
            // "FR" and then the end is a cut file; "FR" on a line with more data after it is a
            // corrupt one.
            if (cut && input_->peek(1).empty()) endedInside("(in its FRAME line)");
            throw DamagedInput(name_ + ": corrupt Y4M stream (no FRAME header before frame " +
                               std::to_string(frames_ + 1) + ")");
        }
        // From here until the data is read, an end of input is damage; readFrame consults this
        // flag.
        atFrameBoundary_ = false;
        const bool got = readFrame(frame);
        atFrameBoundary_ = true;
        return got;
    }
};

bool startsWith(const std::vector<uint8_t>& bytes, const char* prefix, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), prefix, n) == 0;
}

std::optional<FileType> sniffType(InputStream& input) {
    // peek leaves the bytes for the source, which reads the input from its start.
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
    if (!type && path != "-") type = fileTypeFromName(path, options.layout);
    // --size decides before the bytes are looked at, so raw pixels are never mistaken for a
    // signature. A file clip.bin with --size 640x480 and --format nv12 becomes RawNv12.
    if (!type && options.rawSize) type = options.layout == Layout::NV12 ? FileType::RawNv12 : FileType::RawI420;
    if (!type) type = sniffType(*input);
    if (!type)
        failInput(input->name() + ": cannot tell the file type (name it .png, .jpg, .y4m, .yuv or .nv12, "
                                  "or give --in-type)");
    if (isRaw(*type) && !options.rawSize)
        failUsage(input->name() + ": raw " + fileTypeName(*type) + " frames need --size WxH");
    // Refused, not ignored: these types carry their own size.
    if (!isRaw(*type) && options.rawSize)
        failUsage(std::string("--size is for raw input; ") + input->name() + " is " + fileTypeName(*type));
    switch (*type) {
    case FileType::Png:
    case FileType::Jpeg:
        requirePictures(std::string(fileTypeName(*type)) + " input " + input->name());
        return std::make_unique<ImageSource>(*input, *type, options.layout, options.range);
    case FileType::Y4m: return std::make_unique<Y4mSource>(std::move(input), options.layout, options.range);
    case FileType::RawI420:
    case FileType::RawNv12:
        return std::make_unique<RawSource>(std::move(input), *type, *options.rawSize, options.layout, options.range);
    }
    // Reached only by a value outside the enum, as the switch covers each FileType.
    return nullptr;
}

// ---- sinks -----------------------------------------------------------------

namespace {

class FileSink : public FrameSink {
public:
    explicit FileSink(const std::string& path) : file_(path) {}
    const std::string& name() const override { return file_.name(); }

protected:
    void put(const YuvFrame& frame, Layout layout) {
        if (frame.layout == layout) {
            file_.write(frame.bytes.data(), frame.bytes.size());
        } else {
            const YuvFrame converted = toLayout(frame, layout);
            file_.write(converted.bytes.data(), converted.bytes.size());
        }
    }
    OutputFile file_;
};

class ImageSink : public FileSink {
public:
    ImageSink(const std::string& path, FileType type, int quality, Range range)
        : FileSink(path), type_(type), quality_(quality), range_(range) {}
    void write(const YuvFrame& frame) override {
        // The first frame is kept and later ones are dropped; holdsOneFrame lets a caller find out
        // beforehand.
        if (!written_) picture_ = yuvToRgb(frame, range_);
        written_ = true;
    }
    bool holdsOneFrame() const override { return true; }
    // Encoding waits until here, so a run abandoned before commit has put no picture bytes in the
    // file.
    void commit() override {
        if (written_) {
            const std::vector<uint8_t> bytes =
                type_ == FileType::Png ? encodePng(picture_) : encodeJpeg(picture_, quality_);
            file_.write(bytes.data(), bytes.size());
        }
        file_.commit();
    }

private:
    FileType type_;
    int quality_;
    Range range_;
    RgbImage picture_;
    bool written_ = false;
};

class RawSink : public FileSink {
public:
    RawSink(const std::string& path, FileType type)
        : FileSink(path), layout_(type == FileType::RawNv12 ? Layout::NV12 : Layout::I420) {}
    void write(const YuvFrame& frame) override { put(frame, layout_); }
    void commit() override { file_.commit(); }

private:
    Layout layout_;
};

class Y4mSink : public FileSink {
public:
    Y4mSink(const std::string& path, Size size, std::vector<std::string> tags, Range range) : FileSink(path) {
        Y4mHeader header{size.width, size.height, std::move(tags), range};
        bool hasRate = false;
        for (const std::string& tag : header.tags) hasRate = hasRate || tag[0] == 'F';
        // Sources other than Y4M have no tags, so output made from a picture or raw frames gets
        // F25:1; a rate taken from the input is kept.
        if (!hasRate) header.tags.insert(header.tags.begin(), "F25:1");
        const std::string line = formatY4mHeader(header);
        if (line.size() > kY4mMaxLine)  // the tool could not read it back
            failInput("cannot write " + path + ": its Y4M header would be longer than " +
                      std::to_string(kY4mMaxLine) + " bytes");
        // The header goes out at construction, so it precedes every frame.
        file_.write(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    }
    void write(const YuvFrame& frame) override {
        static const uint8_t kFrameLine[] = {'F', 'R', 'A', 'M', 'E', '\n'};
        file_.write(kFrameLine, sizeof kFrameLine);
        put(frame, Layout::I420);
    }
    void commit() override { file_.commit(); }
};

}  // namespace

std::unique_ptr<FrameSink> openSink(const std::string& path, const Options& options, const FrameSource& source,
                                    Size outputSize) {
    std::optional<FileType> type = options.outType;
    if (!type) type = path == "-" ? FileType::Y4m : fileTypeFromName(path, options.layout);
    if (!type)
        failUsage(path + ": cannot tell the output type (name it .png, .jpg, .y4m, .yuv or .nv12, or give --out-type)");
    switch (*type) {
    case FileType::Png:
    case FileType::Jpeg:
        requirePictures(std::string(fileTypeName(*type)) + " output " + path);
        // The source's range goes along so that yuvToRgb reads the levels the frames really carry.
        return std::make_unique<ImageSink>(path, *type, options.jpegQuality, source.range());
    case FileType::Y4m: return std::make_unique<Y4mSink>(path, outputSize, source.y4mTags(), source.range());
    case FileType::RawI420:
    case FileType::RawNv12: return std::make_unique<RawSink>(path, *type);
    }
    return nullptr;
}

}  // namespace wrp_cli
