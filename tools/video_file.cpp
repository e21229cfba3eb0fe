/*
 * Corrects the video stream of a container and writes a new container, with the other streams
 * copied along where it can hold them. The VideoCorrection constructor does everything that can be
 * refused early: it opens the input, configures the corrector, then creates the output, opens the
 * encoder and writes the header. Its run() then reads packets; video packets go through decoder,
 * corrector and encoder, while the others are rescaled and written directly. One packet, the
 * stream map and the frame counters are shared by these steps. The output replaces its destination
 * only in finish(), after the encoder is flushed.
 */
#include "video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "commands.h"
#include "corrector.h"
#include "detect.h"
#include "errors.h"
#include "platform.h"
#include "progress.h"
#include "signals.h"
#include "streams.h"

namespace wrp_cli {

// Decides by the name alone; the file is never opened. The answer comes from libav's list of
// output containers, so a name counts as video when some container with a default video codec
// claims its extension.
bool isVideoName(const std::string& path) {
    if (path == "-") return false;
    const size_t dot = path.rfind('.');
    // A dot that belongs to a folder is no extension: in "clips.v2/take" the last dot is followed
    // by a slash, so the name is turned down. Both separators are checked on every platform.
    if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return false;
    std::string extension = path.substr(dot + 1);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char holds for bytes above 127 where char is signed.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "y4m" || extension == "yuv") return false;  // the tool's own
    const AVOutputFormat* container = av_guess_format(nullptr, path.c_str(), nullptr);
    // Picture files (image2) and bare audio containers are not video files.
    return container && container->video_codec != AV_CODEC_ID_NONE &&
           std::strcmp(container->name, "image2") != 0;
}

namespace {

// ---- libav's words ----------------------------------------------------------

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return text;
}

// libav's own log is kept quiet; its last error line explains a failure.
std::mutex logLock;
// Shared by all threads that log: the decoder and encoder run with worker threads, and libav may
// call the callback from any of them. Hold logLock for every access.
std::string lastLogLine;

// libav's levels grow with verbosity, so anything numerically above AV_LOG_ERROR is a warning or
// chatter and is dropped. Each error replaces the one before it; logDetail() picks up the latest.
void keepLastError(void* context, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_ERROR) return;
    char line[512];
    // Zero asks libav to leave out its "[name @ address]" prefix, which would mean nothing in a
    // message to the user. Lines longer than the buffer are cut by av_log_format_line2.
    int prefix = 0;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::lock_guard<std::mutex> hold(logLock);
    lastLogLine = text;
}

// " (what libav said)", or "".
std::string logDetail() {
    // Taking the line also clears it, so that an old error is not quoted again to explain a later,
    // unrelated failure. With "moov atom not found" stored, the first call gives " (moov atom not
    // found)" and the next gives "".
    std::lock_guard<std::mutex> hold(logLock);
    std::string text = lastLogLine.empty() ? "" : " (" + lastLogLine + ")";
    lastLogLine.clear();
    return text;
}

// Closes the file as well as freeing the context. libav wants the address of the pointer so it can
// null it; here that is only the deleter's own copy, which is enough because the unique_ptr is
// done with it.
struct FreeFormatInput {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
// Frees the context and its streams but leaves pb alone: the AVIOContext is VideoOutput's, which
// releases it in its own destructor.
struct FreeFormatOutput {
    void operator()(AVFormatContext* c) const { avformat_free_context(c); }
};
struct FreeCodec {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FreeFrame {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct FreePacket {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FreeScaler {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using FramePtr = std::unique_ptr<AVFrame, FreeFrame>;

// Gives a frame with its own reference-counted buffer. The alignment argument 0 lets libav choose,
// so rows may be padded and linesize, not the width, is the distance between them. Any failure is
// reported as std::bad_alloc.
FramePtr newFrame(AVPixelFormat format, int width, int height) {
    FramePtr frame(av_frame_alloc());
    if (!frame) throw std::bad_alloc();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::bad_alloc();
    return frame;
}

// ---- pixel formats ----------------------------------------------------------

// The decoder formats the camera library corrects as they are. The JPEG
// ("j") formats are the same samples at full range.
struct FormatPair {
    // The key of the table: the format as the decoder names it. The frames handed to the corrector
    // have exactly this format, so a staged frame keeps a "j" format too.
    AVPixelFormat av;
    int32_t camera;
    AVPixelFormat plain;  // the format the output frames have (the "j" formats' plain twin)
};
// Each decoder format appears once, and pairOf() searches in order. Every format that
// workFormatOf() can choose as the nearest must have a row here, since it dereferences the result
// without a test.
const FormatPair kFormats[] = {
    {AV_PIX_FMT_YUV420P, WRPC_FORMAT_I420, AV_PIX_FMT_YUV420P},
    {AV_PIX_FMT_YUVJ420P, WRPC_FORMAT_I420, AV_PIX_FMT_YUV420P},
    {AV_PIX_FMT_NV12, WRPC_FORMAT_NV12, AV_PIX_FMT_NV12},
    {AV_PIX_FMT_NV21, WRPC_FORMAT_NV21, AV_PIX_FMT_NV21},
    {AV_PIX_FMT_NV16, WRPC_FORMAT_NV16, AV_PIX_FMT_NV16},
    {AV_PIX_FMT_YUV422P, WRPC_FORMAT_I422, AV_PIX_FMT_YUV422P},
    {AV_PIX_FMT_YUVJ422P, WRPC_FORMAT_I422, AV_PIX_FMT_YUV422P},
    {AV_PIX_FMT_YUV444P, WRPC_FORMAT_I444, AV_PIX_FMT_YUV444P},
    {AV_PIX_FMT_YUVJ444P, WRPC_FORMAT_I444, AV_PIX_FMT_YUV444P},
    {AV_PIX_FMT_YUYV422, WRPC_FORMAT_YUY2, AV_PIX_FMT_YUYV422},
    {AV_PIX_FMT_UYVY422, WRPC_FORMAT_UYVY, AV_PIX_FMT_UYVY422},
    {AV_PIX_FMT_GRAY8, WRPC_FORMAT_GRAY8, AV_PIX_FMT_GRAY8},
    {AV_PIX_FMT_RGB24, WRPC_FORMAT_RGB24, AV_PIX_FMT_RGB24},
    {AV_PIX_FMT_BGR24, WRPC_FORMAT_BGR24, AV_PIX_FMT_BGR24},
    {AV_PIX_FMT_RGBA, WRPC_FORMAT_RGBA, AV_PIX_FMT_RGBA},
    {AV_PIX_FMT_BGRA, WRPC_FORMAT_BGRA, AV_PIX_FMT_BGRA},
    {AV_PIX_FMT_ARGB, WRPC_FORMAT_ARGB, AV_PIX_FMT_ARGB},
    {AV_PIX_FMT_ABGR, WRPC_FORMAT_ABGR, AV_PIX_FMT_ABGR},
    {AV_PIX_FMT_P010LE, WRPC_FORMAT_P010, AV_PIX_FMT_P010LE},
    {AV_PIX_FMT_YUV420P10LE, WRPC_FORMAT_I420_10, AV_PIX_FMT_YUV420P10LE},
    {AV_PIX_FMT_YUV422P10LE, WRPC_FORMAT_I422_10, AV_PIX_FMT_YUV422P10LE},
    {AV_PIX_FMT_YUV444P10LE, WRPC_FORMAT_I444_10, AV_PIX_FMT_YUV444P10LE},
    {AV_PIX_FMT_GRAY16LE, WRPC_FORMAT_GRAY16, AV_PIX_FMT_GRAY16LE},
};

const FormatPair* pairOf(AVPixelFormat format) {
    for (const FormatPair& pair : kFormats)
        if (pair.av == format) return &pair;
    return nullptr;
}

bool isFullRangeTwin(AVPixelFormat format) {
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
}

// The format a decoder's frames are corrected in: their own when the camera
// library takes it, else the nearest it takes (one conversion, by libswscale).
const FormatPair& workFormatOf(AVPixelFormat decoded) {
    // What follows runs only for formats outside the table. The depth of the first component
    // decides between the 8-bit and the 10- or 16-bit choice, and a format without a descriptor
    // falls through to plain 4:2:0.
    if (const FormatPair* pair = pairOf(decoded)) return *pair;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(decoded);
    const bool deep = d && d->comp[0].depth > 8;
    AVPixelFormat nearest = deep ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P;
    // RGB has to be tested first, because its components are not subsampled either and it would
    // otherwise be taken for 4:4:4. RGB goes to 8 bits whatever its depth. For the rest the chroma
    // shifts decide: 12-bit 4:2:2 has a horizontal shift of 1 and a vertical shift of 0, so it
    // becomes YUV422P10LE.
    if (d && (d->flags & AV_PIX_FMT_FLAG_RGB))
        nearest = (d->flags & AV_PIX_FMT_FLAG_ALPHA) ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    else if (d && d->nb_components == 1)
        nearest = deep ? AV_PIX_FMT_GRAY16LE : AV_PIX_FMT_GRAY8;
    else if (d && d->log2_chroma_w == 0 && d->log2_chroma_h == 0)
        nearest = deep ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV444P;
    else if (d && d->log2_chroma_h == 0)
        nearest = deep ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_YUV422P;
    return *pairOf(nearest);
}

// A view, not a copy: the planes point into the frame, which must outlive the image and keep its
// buffer meanwhile.
WRPCImage imageOf(const AVFrame& frame, int32_t cameraFormat) {
    WRPCImage image{};
    image.format = cameraFormat;
    image.width = frame.width;
    image.height = frame.height;
    image.strideY = frame.linesize[0];
    image.strideU = frame.linesize[1];
    // Formats with two planes, such as NV12, have no third plane; the stride of the interleaved
    // chroma plane then stands for both U and V.
    image.strideV = frame.data[2] ? frame.linesize[2] : frame.linesize[1];
    image.planeY = frame.data[0];
    image.planeU = frame.data[1];
    image.planeV = frame.data[2];
    return image;
}

bool sameStrides(const WRPCImage& a, const WRPCImage& b) {
    return a.strideY == b.strideY && a.strideU == b.strideU && a.strideV == b.strideV;
}

// Frames of one format and size into another, by libswscale.
class Converter {
public:
    // Works for any pair of formats and sizes, taken from the frames themselves; `to` must already
    // have its buffer. When the sizes differ the picture is scaled to fill the target, without
    // keeping its proportions.
    void convert(const AVFrame& from, AVFrame& to) {
        // The old context is released, not lent, because sws_getCachedContext either returns it
        // unchanged or frees it and makes another. Keeping ownership here during the call would
        // free it twice.
        scaler_.reset(sws_getCachedContext(
            scaler_.release(), from.width, from.height, static_cast<AVPixelFormat>(from.format), to.width,
            to.height, static_cast<AVPixelFormat>(to.format), SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler_)
            failInput("cannot convert " +
                      std::string(av_get_pix_fmt_name(static_cast<AVPixelFormat>(from.format))) +
                      " frames to " + av_get_pix_fmt_name(static_cast<AVPixelFormat>(to.format)));
        sws_scale(scaler_.get(), from.data, from.linesize, 0, from.height, to.data, to.linesize);
    }

private:
    std::unique_ptr<SwsContext, FreeScaler> scaler_;
};

// Multiplies the ticks by the length of one: 180000 in a time base of 1/90000 gives "2.000 s". A
// missing timestamp gives "", which brokenAt() uses to leave the time out.
std::string secondsText(int64_t timestamp, AVRational timeBase) {
    if (timestamp == AV_NOPTS_VALUE) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(timestamp) * av_q2d(timeBase));
    return text;
}

// ---- the input --------------------------------------------------------------

class VideoInput {
public:
    explicit VideoInput(const std::string& path) : name_(path) {
        AVFormatContext* format = nullptr;
        // On failure avformat_open_input frees the context itself, so the pointer is handed to
        // format_ only after the status has been checked.
        int status = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
        if (status < 0) failInput("cannot read " + path + ": " + avError(status) + logDetail());
        format_.reset(format);
        status = avformat_find_stream_info(format, nullptr);
        if (status < 0) failInput("cannot read " + path + ": " + avError(status) + logDetail());
        const AVCodec* codec = nullptr;
        videoIndex_ = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (videoIndex_ == AVERROR_STREAM_NOT_FOUND) failInput(path + " holds no video stream");
        if (videoIndex_ < 0 || !codec)
            failInput(
                path + ": no decoder for its video stream (" +
                avcodec_get_name(format->streams[videoIndex_ < 0 ? 0 : videoIndex_]->codecpar->codec_id) +
                ")");
        stream_ = format->streams[videoIndex_];
        decoder_.reset(avcodec_alloc_context3(codec));
        if (!decoder_) throw std::bad_alloc();
        avcodec_parameters_to_context(decoder_.get(), stream_->codecpar);
        // Tells the decoder the unit of the packet timestamps. The decoded frames' timestamps are
        // later read in this same time base.
        decoder_->pkt_timebase = stream_->time_base;
        decoder_->thread_count = 0;  // one per core
        // Frame threading makes the decoder give its frames some packets late, so the last ones
        // come out only when drainDecoder() is called with a null packet.
        decoder_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        status = avcodec_open2(decoder_.get(), codec, nullptr);
        if (status < 0) failInput("cannot decode " + path + ": " + avError(status) + logDetail());
        // The maps, the work format and the encoder are all set up from these values before the
        // first frame is decoded, so a stream that does not reveal them is refused here.
        if (decoder_->pix_fmt == AV_PIX_FMT_NONE || decoder_->width <= 0 || decoder_->height <= 0)
            failInput(path + ": cannot tell the size and pixel format of its video stream");
    }

    AVFormatContext* format() const { return format_.get(); }
    AVCodecContext* decoder() const { return decoder_.get(); }
    AVStream* stream() const { return stream_; }
    int videoIndex() const { return videoIndex_; }
    const std::string& name() const { return name_; }

    // The frames the container announces, else its duration times the frame rate.
    std::optional<int64_t> frameCount() const {
        // Zero means that the container does not say. The estimate below then uses the whole
        // container's duration in microseconds: 10000000 at 30000/1001 frames per second is 299.7,
        // and adding 0.5 before the cut makes it 300. The result only feeds the progress display.
        if (stream_->nb_frames > 0) return stream_->nb_frames;
        const AVRational rate = av_guess_frame_rate(format_.get(), stream_, nullptr);
        if (format_->duration > 0 && rate.num > 0)
            return static_cast<int64_t>(static_cast<double>(format_->duration) / AV_TIME_BASE * av_q2d(rate) +
                                        0.5);
        return std::nullopt;
    }

private:
    std::string name_;
    // Declared before decoder_, so the decoder is freed first. stream_ below points into this
    // context and is not owned.
    std::unique_ptr<AVFormatContext, FreeFormatInput> format_;
    std::unique_ptr<AVCodecContext, FreeCodec> decoder_;
    AVStream* stream_ = nullptr;
    int videoIndex_ = -1;
};

// ---- the output -------------------------------------------------------------

// Encoder settings from the command line.
struct EncoderChoice {
    const AVCodec* codec = nullptr;
    AVDictionary* options = nullptr;  // preset, crf: the encoder's own options
};

// Y4M and raw video: pictures only, one stream.
bool holdsRawPictures(const AVOutputFormat* container) {
    return container->video_codec == AV_CODEC_ID_RAWVIDEO ||
           container->video_codec == AV_CODEC_ID_WRAPPED_AVFRAME;
}

// Never returns null: either an encoder is found or failUsage ends the run.
const AVCodec* encoderFor(const Options& options, const AVOutputFormat* container, const std::string& path) {
    if (options.videoCodec) {
        // The name may be that of an encoder ("libx265") or of a codec ("hevc"). The exact encoder
        // is tried first; a codec name then yields libav's default encoder for it.
        const AVCodec* codec = avcodec_find_encoder_by_name(options.videoCodec->c_str());
        if (!codec) {
            const AVCodecDescriptor* d = avcodec_descriptor_get_by_name(options.videoCodec->c_str());
            if (d) codec = avcodec_find_encoder(d->id);
        }
        if (!codec || codec->type != AVMEDIA_TYPE_VIDEO)
            failUsage("--codec: '" + *options.videoCodec + "' is no video encoder of this FFmpeg");
        return codec;
    }
    // H.264 through libx264 where the container holds it, else the container's own.
    // (Containers of raw pictures, Y4M say, take their own.)
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    // avformat_query_codec answers 1 for yes, 0 for no and a negative code when it cannot tell.
    // Only a clear no rules H.264 out.
    if (x264 && !holdsRawPictures(container) &&
        avformat_query_codec(container, AV_CODEC_ID_H264, FF_COMPLIANCE_NORMAL) != 0)
        return x264;
    const AVCodec* codec = avcodec_find_encoder(container->video_codec);
    if (!codec)
        failUsage(path + ": no encoder for the video of its container (" + container->name +
                  "); give --codec");
    return codec;
}

// The container written through the tool's OutputFile (a temporary renamed
// over the destination at commit), so libav never opens the file itself.
class VideoOutput {
public:
    // The object's address goes to libav as the callbacks' argument, so a VideoOutput must stay
    // where it was built; its owner holds it through a unique_ptr.
    VideoOutput(const std::string& path, const AVOutputFormat* container) : file_(path) {
        AVFormatContext* format = nullptr;
        if (avformat_alloc_output_context2(&format, container, nullptr, nullptr) < 0 || !format)
            throw std::bad_alloc();
        format_.reset(format);
        constexpr int kBufferBytes = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
        // The 1 makes the context a writing one, and the null is the read callback, which a writer
        // has no use for. The seek callback lets formats such as MP4 go back and fill in sizes
        // they learn only at the end.
        io_ = avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr, &VideoOutput::writeBytes,
                                 &VideoOutput::seekTo);
        if (!io_) throw std::bad_alloc();
        format->pb = io_;
        // Bit-exact: no random identifiers or dates, so the same input gives the same file.
        format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    }
    ~VideoOutput() {
        // The buffer is freed through the context and not through the constructor's pointer,
        // because libav may have replaced it with another in the meantime.
        if (io_) av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    AVFormatContext* format() const { return format_.get(); }
    const std::string& name() const { return file_.name(); }

    // Call it once, after all streams have been added and before any packet. The muxer may change
    // the streams' time bases here, which is why packets are rescaled to out->time_base or
    // to->time_base just before they are written.
    void writeHeader() {
        const int status = avformat_write_header(format_.get(), nullptr);
        if (status < 0) failWrite(status);
    }
    // Takes over the packet's data and leaves the packet blank, on success and on failure, so
    // callers do not unref it. libav may hold packets back to interleave the streams by time.
    void write(AVPacket* packet) {
        const int status = av_interleaved_write_frame(format_.get(), packet);
        if (status < 0) failWrite(status);
    }
    // The order matters: the trailer completes the container, the flush pushes the last buffered
    // bytes through writeBytes(), and only then can the error field be trusted to show a failed
    // write. An error at any of these steps leaves before commit(), so the destination is not
    // replaced.
    void finish() {
        const int status = av_write_trailer(format_.get());
        if (status < 0) failWrite(status);
        avio_flush(io_);
        if (io_->error < 0) failWrite(io_->error);
        file_.commit();
    }

private:
    [[noreturn]] void failWrite(int status) {
        // A message kept by writeBytes() comes first because it states the real cause, where libav
        // would only report a general input/output error.
        if (!writeError_.empty()) failInput(writeError_);
        failInput("cannot write " + file_.name() + ": " + avError(status) + logDetail());
    }
    // libav's callbacks: the tool's errors stop at this boundary as libav's codes.
    static int writeBytes(void* opaque, uint8_t* bytes, int n) {
        // An exception must not unwind through libav's C frames. The message is therefore stored
        // in writeError_ and the code EIO travels through libav until failWrite() turns it back
        // into an error.
        auto* self = static_cast<VideoOutput*>(opaque);
        try {
            self->file_.write(bytes, static_cast<size_t>(n));
            return n;
        } catch (const ToolError& error) {
            self->writeError_ = error.what();
            return AVERROR(EIO);
        }
    }
    static int64_t seekTo(void* opaque, int64_t offset, int whence) {
        // With this flag libav asks for the size of the output instead of a move, and the callback
        // declines. AVSEEK_FORCE is only a hint, removed below so that seek() sees a plain
        // SEEK_SET, SEEK_CUR or SEEK_END.
        if (whence & AVSEEK_SIZE) return AVERROR(ENOSYS);
        const long long at = static_cast<VideoOutput*>(opaque)->file_.seek(offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : at;
    }

    // Declared first and so destroyed last. When the object goes away without finish(), this
    // member's destructor removes the temporary file.
    OutputFile file_;
    std::unique_ptr<AVFormatContext, FreeFormatOutput> format_;
    AVIOContext* io_ = nullptr;
    std::string writeError_;
};

// ---- the run ----------------------------------------------------------------

class VideoCorrection {
public:
    // The order of the steps is fixed: the work format and range feed configure(), the output must
    // exist before openEncoder() reads its container's flags, openEncoder() fills streamMap_
    // before copyOtherStreams() writes to it, and the header comes after all streams.
    VideoCorrection(const Options& options, const Target& target)
        : options_(options), input_(options.arguments[0]) {
        AVCodecContext* decoder = input_.decoder();
        const Size sourceSize{decoder->width, decoder->height};
        checkParamsAgainstSource(options.params, sourceSize, target);
        noteUnusedParameters(options, target);
        outSize_ = options.outSize.value_or(defaultOutputSize(target, sourceSize));
        requireReadableSize(outSize_, "the view for a " + std::to_string(sourceSize.width) + "x" +
                                          std::to_string(sourceSize.height) + " source");
        work_ = &workFormatOf(decoder->pix_fmt);
        // --range wins. Otherwise the input is full range if it is marked so or uses one of the
        // "j" formats, and an unmarked input is treated as limited.
        range_ = options.range.value_or(
            decoder->color_range == AVCOL_RANGE_JPEG || isFullRangeTwin(decoder->pix_fmt) ? Range::Full
                                                                                          : Range::Limited);
        // The maps are built before the output is created: a refusal touches no file.
        target_ = target;
        corrector_ = std::make_unique<Corrector>(outSize_, threadCount(options));
        WRPCImage source{}, output{};
        WRPC_DefaultImage(&source, work_->camera, sourceSize.width, sourceSize.height);
        WRPC_DefaultImage(&output, work_->camera, outSize_.width, outSize_.height);
        // Uses target_, range_ and corrector_, which must be set by now. The strides are the
        // library's defaults for the size; correctAndEncode() configures again if the real frames
        // differ.
        configure(source, output);

        const std::string& path = options.arguments[1];
        const AVOutputFormat* container = av_guess_format(nullptr, path.c_str(), nullptr);
        if (!container) failUsage(path + ": cannot tell the container from the name (.mp4, .mkv, .mov, ...)");
        const AVCodec* codec = encoderFor(options, container, path);
        output_ = std::make_unique<VideoOutput>(path, container);
        openEncoder(codec);
        copyOtherStreams();
        output_->writeHeader();
        packet_.reset(av_packet_alloc());
        decoded_.reset(av_frame_alloc());
        if (!packet_ || !decoded_) throw std::bad_alloc();
    }

    // Good frames are kept even when the input breaks or the user stops: with at least one frame
    // done the output is finished and committed, and the exit code tells the three endings apart.
    int run() {
        Progress progress(options_.quiet ? nullptr : stderr, platform::isTerminal(2), input_.frameCount());
        progress_ = &progress;
        std::string damage = readAll();
        // Looked at only when reading ended by itself, since a stopped run is short by intention
        // and known damage already has its message.
        if (!stopRequested() && damage.empty()) damage = missingFrames();
        if (frames_ > 0 || damage.empty()) flushEncoder();
        progress.finish();
        if (frames_ == 0) {  // nothing to show: any existing output stays as it was
            if (!damage.empty()) failInput(damage);
            if (!stopRequested()) failInput(input_.name() + " holds no frame");
            std::fprintf(stderr, "wrp: interrupted before the first frame; %s not written\n",
                         output_->name().c_str());
            // The shell's convention for a run ended by a signal: 128 plus its number, so 130 for
            // signal 2.
            return 128 + stopSignal();
        }
        output_->finish();
        const std::string framesDone = std::to_string(frames_) + (frames_ == 1 ? " frame" : " frames");
        if (!damage.empty()) {
            std::fprintf(stderr, "wrp: %s; %s holds the %s before it\n", damage.c_str(),
                         output_->name().c_str(), framesDone.c_str());
            return kExitInputOutput;
        }
        if (stopRequested()) {
            std::fprintf(stderr, "wrp: interrupted; %s holds the %s done\n", output_->name().c_str(),
                         framesDone.c_str());
            return 128 + stopSignal();
        }
        return kExitOk;
    }

private:
    void configure(const WRPCImage& source, const WRPCImage& output) {
        corrector_->configureOrFail(target_, options_.params, source, output, range_);
        // Remembered so that later frames can be compared with it. Only its size and strides are
        // read again; its plane pointers may belong to a frame long gone.
        configuredSource_ = source;
    }

    void openEncoder(const AVCodec* codec) {
        AVStream* in = input_.stream();
        const AVRational rate = av_guess_frame_rate(input_.format(), in, nullptr);
        // Y4M states its frame rate as the time base's inverse.
        const bool inFrames = holdsRawPictures(output_->format()->oformat) && rate.num > 0;
        // Raw containers start from the inverse rate, 1/25 for 25 frames per second; others start
        // from the input's own time base, which keeps uneven frame times exact. A second attempt
        // below falls back to the inverse rate.
        int status = tryEncoder(codec, inFrames ? av_inv_q(rate) : in->time_base);
        // Encoders that count in frames (MPEG-2, MPEG-4 Part 2) refuse a finer time base.
        if (status < 0 && rate.num > 0) status = tryEncoder(codec, av_inv_q(rate));
        if (status < 0)
            failUsage("the encoder " + std::string(codec->name) +
                      " refused the settings: " + avError(status) + logDetail());
        AVCodecContext* e = encoder_.get();
        AVStream* out = avformat_new_stream(output_->format(), nullptr);
        if (!out) throw std::bad_alloc();
        avcodec_parameters_from_context(out->codecpar, e);
        out->time_base = e->time_base;
        out->avg_frame_rate = in->avg_frame_rate;
        out->r_frame_rate = in->r_frame_rate;
        out->disposition = in->disposition;
        av_dict_copy(&out->metadata, in->metadata, 0);
        // Every stream starts as left out. The corrected stream is entered here and
        // copyOtherStreams() adds those it keeps, so this has to run before it.
        streamMap_.assign(input_.format()->nb_streams, -1);
        streamMap_[input_.videoIndex()] = out->index;
        // Null means that the encoder takes the corrected frames directly. Otherwise
        // correctAndEncode() converts each one into this frame.
        encodedFrame_ =
            e->pix_fmt == work_->plain ? nullptr : newFrame(e->pix_fmt, outSize_.width, outSize_.height);
    }

    // An encoder of the output size in the time base; libav's status.
    int tryEncoder(const AVCodec* codec, AVRational timeBase) {
        AVCodecContext* decoder = input_.decoder();
        AVStream* in = input_.stream();
        // A fresh context for each attempt, because one whose opening failed cannot be opened
        // again. The reset frees the previous one.
        encoder_.reset(avcodec_alloc_context3(codec));
        if (!encoder_) throw std::bad_alloc();
        AVCodecContext* e = encoder_.get();
        e->width = outSize_.width;
        e->height = outSize_.height;
        e->pix_fmt = encoderFormat(codec);
        e->time_base = timeBase;
        e->framerate = av_guess_frame_rate(input_.format(), in, nullptr);
        e->sample_aspect_ratio = decoder->sample_aspect_ratio;
        // The input's range as it says it (unstated stays unstated), unless --range says it.
        e->color_range = options_.range || isFullRangeTwin(decoder->pix_fmt)
                             ? (range_ == Range::Full ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG)
                             : decoder->color_range;
        e->colorspace = decoder->colorspace;
        e->color_primaries = decoder->color_primaries;
        e->color_trc = decoder->color_trc;
        e->chroma_sample_location = decoder->chroma_sample_location;
        e->thread_count = 0;
        if (options_.bitrate) e->bit_rate = *options_.bitrate;
        // Containers such as MP4 keep the codec's headers once, in the file's header, and not in
        // the packets. The flag works only if set before avcodec_open2.
        if (output_->format()->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* settings = nullptr;
        if (options_.preset) av_dict_set(&settings, "preset", options_.preset->c_str(), 0);
        if (options_.crf) av_dict_set(&settings, "crf", std::to_string(*options_.crf).c_str(), 0);
        const int status = avcodec_open2(e, codec, &settings);
        // avcodec_open2 removes the settings it used and leaves the others. The empty key with
        // AV_DICT_IGNORE_SUFFIX matches any entry, so this finds the first one left: --crf on an
        // encoder without that option is refused instead of silently ignored.
        const AVDictionaryEntry* unused = av_dict_get(settings, "", nullptr, AV_DICT_IGNORE_SUFFIX);
        const std::string unusedName = unused ? unused->key : "";
        av_dict_free(&settings);
        if (status >= 0 && !unusedName.empty())
            failUsage("--" + unusedName + ": the encoder " + codec->name + " has no such setting");
        return status;
    }

    // The work format when the encoder takes it, else its nearest.
    AVPixelFormat encoderFormat(const AVCodec* codec) const {
        const AVPixelFormat* formats = codec->pix_fmts;
        // A null list means that the encoder does not state its formats, so the work format is
        // tried and avcodec_open2 has the last word.
        if (!formats) return work_->plain;
        for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f)
            if (*f == work_->plain) return work_->plain;
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(work_->plain);
        // The third argument says whether losing the alpha channel counts as a loss when libav
        // ranks the candidates.
        return avcodec_find_best_pix_fmt_of_list(formats, work_->plain,
                                                 (d->flags & AV_PIX_FMT_FLAG_ALPHA) != 0, nullptr);
    }

    // Every stream but the corrected one, as it is.
    void copyOtherStreams() {
        AVFormatContext* in = input_.format();
        AVFormatContext* out = output_->format();
        av_dict_copy(&out->metadata, in->metadata, 0);
        for (unsigned i = 0; i < in->nb_streams; ++i) {
            if (static_cast<int>(i) == input_.videoIndex()) continue;
            const AVStream* from = in->streams[i];
            const AVCodecID id = from->codecpar->codec_id;
            // Only a definite 0 leaves a stream out; a negative answer means unknown, and the
            // stream is then tried.
            if (holdsRawPictures(out->oformat) ||
                avformat_query_codec(out->oformat, id, FF_COMPLIANCE_NORMAL) == 0) {
                note(options_, "stream " + std::to_string(i) + " (" + avcodec_get_name(id) +
                                   ") cannot go into " + out->oformat->name + "; left out");
                continue;
            }
            AVStream* to = avformat_new_stream(out, nullptr);
            if (!to) throw std::bad_alloc();
            avcodec_parameters_copy(to->codecpar, from->codecpar);
            // The tag is the input container's own code for the codec and may be invalid in
            // another container. With 0 the muxer chooses one.
            to->codecpar->codec_tag = 0;
            to->time_base = from->time_base;
            to->disposition = from->disposition;
            av_dict_copy(&to->metadata, from->metadata, 0);
            streamMap_[i] = to->index;
        }
    }

    // Reads to the end; "" at the end of the input or on a stop, else where it broke.
    std::string readAll() {
        AVFormatContext* in = input_.format();
        while (!stopRequested()) {
            const int status = av_read_frame(in, packet_.get());
            if (status == AVERROR_EOF) break;
            if (status < 0) {
                std::string damage = brokenAt(avError(status) + logDetail());
                const std::string late = drainDecoder(nullptr);  // the frames before it are good
                return late.empty() ? damage : late;
            }
            const int index = packet_->stream_index;
            // The index was read beforehand because drainDecoder() reaches encode(), which reuses
            // packet_ for the encoder's output. After that call the packet no longer describes
            // what was read from the input.
            if (index == input_.videoIndex()) {
                ++videoPackets_;
                if (packet_->flags & AV_PKT_FLAG_CORRUPT) {
                    av_packet_unref(packet_.get());
                    std::string damage = brokenAt("a damaged or cut packet");
                    const std::string late = drainDecoder(nullptr);
                    return late.empty() ? damage : late;
                }
                const std::string damage = drainDecoder(packet_.get());
                av_packet_unref(packet_.get());
                if (!damage.empty()) return damage;
            } else if (streamMap_[index] >= 0) {
                AVStream* to = output_->format()->streams[streamMap_[index]];
                av_packet_rescale_ts(packet_.get(), in->streams[index]->time_base, to->time_base);
                packet_->stream_index = to->index;
                // The byte position referred to the input file; -1 marks it as unknown for the
                // output.
                packet_->pos = -1;
                output_->write(packet_.get());
            } else {
                av_packet_unref(packet_.get());
            }
        }
        // At the real end the decoder is flushed for the frames it still holds. On a stop they are
        // given up, so that the run ends quickly.
        return stopRequested() ? "" : drainDecoder(nullptr);
    }

    // Sends a packet (null: the end) and corrects every frame it gives.
    std::string drainDecoder(const AVPacket* packet) {
        AVCodecContext* decoder = input_.decoder();
        // The decoder takes its own reference to the packet's data, so packet_ may be reused while
        // frames come out. Each call reads until EAGAIN, which leaves the decoder ready for the
        // next packet; one packet may give no frame or several.
        int status = avcodec_send_packet(decoder, packet);
        if (status < 0 && status != AVERROR_EOF) return brokenAt(avError(status) + logDetail());
        for (;;) {
            status = avcodec_receive_frame(decoder, decoded_.get());
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return "";
            if (status < 0) return brokenAt(avError(status) + logDetail());
            if (decoded_->decode_error_flags || (decoded_->flags & AV_FRAME_FLAG_CORRUPT)) {
                av_frame_unref(decoded_.get());
                return brokenAt("a corrupt picture" + logDetail());
            }
            correctAndEncode(*decoded_);
            av_frame_unref(decoded_.get());
            if (stopRequested()) return "";
        }
    }

    std::string brokenAt(const std::string& why) const {
        std::string where = input_.name() + " is damaged after frame " + std::to_string(frames_);
        const std::string at = secondsText(lastTimestamp_, input_.stream()->time_base);
        if (!at.empty()) where += " (at " + at + ")";
        return where + ": " + why;
    }

    // A container that announces its frames, or its video's duration, and
    // ended well before them was cut.
    std::string missingFrames() const {
        const AVStream* stream = input_.stream();
        // (Packets, not pictures: an edit list may drop pictures the file holds.)
        const int64_t announced = stream->nb_frames;
        if (announced > 0)
            return videoPackets_ >= announced
                       ? ""
                       : input_.name() + " ended after frame " + std::to_string(frames_) + " (" +
                             std::to_string(videoPackets_) + " of the " + std::to_string(announced) +
                             " it announces; cut short?)";
        const std::optional<double> stated = statedSeconds(*stream);
        const AVRational rate = av_guess_frame_rate(input_.format(), const_cast<AVStream*>(stream), nullptr);
        if (!stated || rate.num <= 0 || lastTimestamp_ == AV_NOPTS_VALUE) return "";
        const double start =
            stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time * av_q2d(stream->time_base);
        // The last frame also lasts one frame period, so that is added to its time; two more
        // periods are allowed as tolerance. At 25 frames per second with a last frame at 2.96 s
        // the end is 3.00 s: a stated 3.05 s passes, as 3.08 is not below it, while 3.50 s is
        // reported as cut.
        const double end = lastTimestamp_ * av_q2d(stream->time_base) - start + 1 / av_q2d(rate);
        if (end + 2 / av_q2d(rate) >= *stated) return "";
        char text[160];
        std::snprintf(text, sizeof text,
                      " ended after frame %lld, at %.3f s of the %.3f s it announces (cut short?)",
                      static_cast<long long>(frames_), end, *stated);
        return input_.name() + text;
    }

    // The video's duration as the container states it (Matroska: a DURATION tag).
    static std::optional<double> statedSeconds(const AVStream& stream) {
        // Stream ticks times the time base give seconds. Without them the tag is read as hours,
        // minutes and seconds: "00:01:30.500000000" gives 90.5. Text of another form counts as no
        // duration.
        if (stream.duration > 0 && stream.duration != AV_NOPTS_VALUE)
            return stream.duration * av_q2d(stream.time_base);
        const AVDictionaryEntry* tag = av_dict_get(stream.metadata, "DURATION", nullptr, 0);
        int hours = 0, minutes = 0;
        double seconds = 0;
        if (tag && std::sscanf(tag->value, "%d:%d:%lf", &hours, &minutes, &seconds) == 3)
            return hours * 3600.0 + minutes * 60.0 + seconds;
        return std::nullopt;
    }

    void correctAndEncode(AVFrame& decoded) {
        const AVFrame* source = &decoded;
        if (decoded.format != work_->av || decoded.width != configuredSource_.width ||
            decoded.height != configuredSource_.height) {
            // Another format than the library takes, or a size change mid-stream.
            if (!staged_) staged_ = newFrame(work_->av, configuredSource_.width, configuredSource_.height);
            // Brings the frame to the format and size the corrector was configured for, so a size
            // change mid-stream needs neither new maps nor a new encoder.
            converter_.convert(decoded, *staged_);
            source = staged_.get();
        }
        const WRPCImage sourceImage = imageOf(*source, work_->camera);
        // libav pads rows as it likes, so the strides may differ from those configured. If strideY
        // was configured as 1920 and the frames have 1984, the first frame configures again and
        // later ones with 1984 match.
        if (!sameStrides(sourceImage, configuredSource_)) {
            WRPCImage output{};
            WRPC_DefaultImage(&output, work_->camera, outSize_.width, outSize_.height);
            configure(sourceImage, output);
        }
        if (!corrected_) corrected_ = newFrame(work_->plain, outSize_.width, outSize_.height);
        // The encoder may still hold a reference to the previous picture, for lookahead or
        // reordering. This gives the frame a buffer of its own in that case; writing without it
        // would change a picture still waiting to be encoded.
        if (av_frame_make_writable(corrected_.get()) < 0) throw std::bad_alloc();
        corrector_->correct(sourceImage, imageOf(*corrected_, work_->camera));

        AVFrame* toEncode = corrected_.get();
        if (encodedFrame_) {
            if (av_frame_make_writable(encodedFrame_.get()) < 0) throw std::bad_alloc();
            converter_.convert(*corrected_, *encodedFrame_);
            toEncode = encodedFrame_.get();
        }
        int64_t timestamp = decoded.best_effort_timestamp;
        if (timestamp == AV_NOPTS_VALUE) timestamp = decoded.pts;
        // A frame without any timestamp gets 0 if it is the first, else one tick after the last:
        // after 80 comes 81. That keeps the times rising, as encoders require.
        if (timestamp == AV_NOPTS_VALUE)
            timestamp = lastTimestamp_ == AV_NOPTS_VALUE ? 0 : lastTimestamp_ + 1;
        lastTimestamp_ = timestamp;
        // From the input's ticks to the encoder's: 3600 in 1/90000 is 0.04 s, which is 1 in a time
        // base of 1/25.
        toEncode->pts = av_rescale_q(timestamp, input_.stream()->time_base, encoder_->time_base);
        // Leaves the choice of key and predicted frames to the encoder.
        toEncode->pict_type = AV_PICTURE_TYPE_NONE;
        toEncode->sample_aspect_ratio = decoded.sample_aspect_ratio;
        encode(toEncode);
        ++frames_;
        progress_->frameDone();
    }

    // Sends one frame, or null to end the stream, and writes every packet that is ready. An
    // encoder may return nothing for the first frames and several packets at the flush, so packets
    // and frames do not pair up. After the null no further frame can be sent.
    void encode(const AVFrame* frame) {
        int status = avcodec_send_frame(encoder_.get(), frame);
        if (status < 0 && status != AVERROR_EOF)
            failInput("cannot encode frame " + std::to_string(frames_ + 1) + ": " + avError(status) +
                      logDetail());
        AVStream* out = output_->format()->streams[streamMap_[input_.videoIndex()]];
        for (;;) {
            status = avcodec_receive_packet(encoder_.get(), packet_.get());
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return;
            if (status < 0) failInput("cannot encode: " + avError(status) + logDetail());
            // The encoder counts in its own time base, while the muxer may have picked another for
            // the stream when the header was written.
            av_packet_rescale_ts(packet_.get(), encoder_->time_base, out->time_base);
            packet_->stream_index = out->index;
            output_->write(packet_.get());
        }
    }

    void flushEncoder() { encode(nullptr); }

    // A reference: the Options must outlive this object.
    const Options& options_;
    VideoInput input_;
    Target target_;
    Size outSize_;
    const FormatPair* work_ = nullptr;
    Range range_ = Range::Limited;
    std::unique_ptr<Corrector> corrector_;
    // What the corrector was last configured for; every frame passed to it must match this size
    // and these strides.
    WRPCImage configuredSource_{};
    std::unique_ptr<VideoOutput> output_;
    std::unique_ptr<AVCodecContext, FreeCodec> encoder_;
    std::vector<int> streamMap_;  // input stream -> output stream, -1 when left out
    std::unique_ptr<AVPacket, FreePacket> packet_;
    // One frame of each kind is reused for the whole run. staged_ and corrected_ are made when
    // first needed, and staged_ stays null while the decoder's frames fit as they are.
    FramePtr decoded_, staged_, corrected_, encodedFrame_;
    Converter converter_;
    // Points to a local of run(), so it is valid only while run() is working.
    Progress* progress_ = nullptr;
    // Frames handed to the encoder so far; it may still hold some of them until the flush.
    int64_t frames_ = 0;
    int64_t videoPackets_ = 0;  // read from the container, those an edit list drops too
    int64_t lastTimestamp_ = AV_NOPTS_VALUE;
};

}  // namespace

// Everything that depends only on the options is checked before any file is opened.
int runCorrectVideo(const Options& options) {
    expectArguments(options, 2, "IN OUT --mode N|NAME [options]");
    if (options.modeLibrary)
        failUsage("--library wrp corrects pictures and YUV files; video files go through wrp_camera");
    const Target target = targetOf(options);
    if (circleAuto(options))
        failUsage(
            "--circle auto looks at pictures and Y4M frames; for a video file run wrp detect on frames of "
            "it (ffmpeg -i IN -frames:v 8 frames.y4m) and give its --center and --radius");
    // Has to come before the VideoCorrection is built, because its constructor already opens the
    // input and the encoder and quotes libav's last error if they fail.
    av_log_set_callback(keepLastError);
    VideoCorrection correction(options, target);
    return correction.run();
}

}  // namespace wrp_cli
