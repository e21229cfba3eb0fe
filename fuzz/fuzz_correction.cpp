// Fuzz target: creation, initialisation and frame correction with arbitrary
// records, through the four exported functions only.
//
// Input: [plane bytes ...][parameter block]. The parameter block is the last
// kParameterBytes bytes (a shorter input is the start of a block whose other
// bytes read as zeros); the rest
// fills the source planes, repeated as needed. The block holds the capacity
// and three initialisation records (mode, formats, sizes, strides, the ten
// parameters with a mask of those set to -1, and one change to the frame).
//
// Every plane is mapped exactly as large as the library may touch (see
// planeFootprint) and ends at a PROT_NONE page; each frame is corrected twice,
// once with every plane flush against a guard page after its last byte and
// once flush against one before its first byte, so an access out of the
// plane on either side faults. Source planes are read-only; planes the
// library must not touch at all (the V planes of format 3, empty output
// planes, every plane of a frame that must be refused) point at a PROT_NONE
// page.
//
// Checked for every call: the status is the one the records call for (an
// independent table of the refusals), nothing is printed unless a frame is
// corrected, a refused frame touches no plane, and a refused initialisation
// loses nothing: the previous geometry still corrects frames to the same
// bytes as before.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "wrp.h"

namespace {

// ---- Failure reports ------------------------------------------------------

[[noreturn]] void fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fputs("fuzz_correction: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

// WRP_FUZZ_TRACE=1 prints every call's status to standard error.
bool gTrace = false;

void expectStatus(const char* call, int32_t got, int32_t expected) {
    if (gTrace) std::fprintf(stderr, "%s -> %d\n", call, got);
    if (got != expected) fail("%s returned %d, expected %d", call, got, expected);
}

// ---- Standard output ------------------------------------------------------

// The library's line goes to a pipe on descriptor 1, drained after each call.
int gStdoutPipe = -1;

void captureStdout() {
    int fds[2];
    if (pipe(fds) != 0) fail("pipe failed");
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::fflush(stdout);
    dup2(fds[1], 1);
    close(fds[1]);
    gStdoutPipe = fds[0];
}

size_t drainStdout() {
    size_t total = 0;
    char buffer[4096];
    for (ssize_t n; (n = read(gStdoutPipe, buffer, sizeof buffer)) > 0;) total += static_cast<size_t>(n);
    return total;
}

void expectPrintedFrames(const char* call, size_t frames) {
    const size_t bytes = drainStdout();
    if (bytes != frames * std::strlen("CPU version\n"))
        fail("%s printed %zu bytes, expected %zu lines", call, bytes, frames);
}

// ---- Decoding the parameter block ----------------------------------------

class BlockReader {
public:
    BlockReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    template <typename T>
    T read() {
        T value{};
        uint8_t raw[sizeof(T)] = {};
        for (size_t i = 0; i < sizeof(T); ++i) raw[i] = at_ < size_ ? bytes_[at_++] : 0;
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

int32_t bounded(int16_t raw, int32_t lo, int32_t hi) {
    const int32_t n = hi - lo + 1;
    return lo + ((raw % n) + n) % n;
}

// Capacity and sizes stay small so that runs are fast; strides do not.
constexpr int32_t kMaxCapacity = 200;
constexpr int32_t kMaxOutput = 200;
constexpr int32_t kMaxSource = 400;

bool isSemiPlanar(int32_t format) { return format == WRP_FORMAT_SEMI_PLANAR; }
bool isKnownFormat(int32_t format) { return format >= 1 && format <= 3; }

// Bytes of one chroma row of a source of `width` pixels.
int32_t sourceChromaRowBytes(int32_t width, bool semi) {
    return semi ? 2 * ((width + 1) / 2) : (width + 1) / 2;
}

// A source stride: near the natural one, or its negation (bottom-up), or any
// int32 at all, or a large multiple of 65536.
int32_t sourceStride(uint8_t kind, int32_t raw, int32_t natural) {
    switch (kind % 4) {
        case 0: return natural + static_cast<int8_t>(raw);
        case 1: return -(natural + static_cast<int8_t>(raw));
        case 2: return raw;
        default: return static_cast<int16_t>(raw) * 65536;
    }
}

// An output stride: near the natural one, its negation, or a multiple of 4096.
int32_t outputStride(uint8_t kind, int16_t raw, int32_t natural) {
    switch (kind % 3) {
        case 0: return natural + static_cast<int8_t>(raw);
        case 1: return -(natural + static_cast<int8_t>(raw));
        default: return static_cast<int8_t>(raw) * 4096;
    }
}

int32_t plusWrapping(int32_t value, int32_t delta) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}

struct Record {
    int32_t mode;
    WRPCorrectionInfo info;
    uint8_t frameChange;  // which field of the frame differs from the record, 0 = none
    int32_t frameDelta;   // by how much
};

Record readRecord(BlockReader& r) {
    Record rec{};
    WRPCorrectionInfo& info = rec.info;
    const auto modeRaw = r.read<int8_t>();
    rec.mode = modeRaw >= 0 ? modeRaw % 20 : modeRaw;  // 0..19 and -128..-1
    const auto srcFormat = r.read<uint8_t>();
    info.dst.format = r.read<uint8_t>() % 6;
    info.src.format = srcFormat == 0 ? info.dst.format : srcFormat % 6;
    info.src.width = bounded(r.read<int16_t>(), -2, kMaxSource);
    info.src.height = bounded(r.read<int16_t>(), -2, kMaxSource);
    info.dst.width = bounded(r.read<int16_t>(), -2, kMaxOutput);
    info.dst.height = bounded(r.read<int16_t>(), -2, kMaxOutput);
    const bool semi = isSemiPlanar(info.dst.format);
    const int32_t srcW = info.src.width > 0 ? info.src.width : 0;
    const int32_t dstW = info.dst.width > 0 ? info.dst.width : 0;
    const auto kindY = r.read<uint8_t>();
    info.src.strideY = sourceStride(kindY, r.read<int32_t>(), srcW);
    const auto kindUV = r.read<uint8_t>();
    info.src.strideUV = sourceStride(kindUV, r.read<int32_t>(), sourceChromaRowBytes(srcW, semi));
    info.src.strideV = info.src.strideUV;
    const auto kindDstY = r.read<uint8_t>();
    info.dst.strideY = outputStride(kindDstY, r.read<int16_t>(), dstW);
    const auto kindDstUV = r.read<uint8_t>();
    info.dst.strideUV = outputStride(kindDstUV, r.read<int16_t>(), semi ? 2 * (dstW / 2) : dstW / 2);
    info.dst.strideV = info.dst.strideUV;

    int32_t* ints[] = {&info.centerX, &info.centerY, &info.radius, &info.radialScalePercent,
                       &info.zoomPercent, &info.rotation};
    float* floats[] = {&info.viewXPercent, &info.viewYPercent, &info.tiltDegrees, &info.panDegrees};
    for (int32_t* p : ints) *p = r.read<int32_t>();
    for (float* p : floats) *p = r.read<float>();
    const auto defaults = r.read<uint16_t>();  // bit i: parameter i asks for its default
    for (int i = 0; i < 6; ++i)
        if (defaults & (1u << i)) *ints[i] = -1;
    for (int i = 0; i < 4; ++i)
        if (defaults & (1u << (6 + i))) *floats[i] = -1.0f;

    rec.frameChange = r.read<uint8_t>() % 12;
    const auto delta = r.read<int8_t>();
    rec.frameDelta = delta == 0 ? 1 : delta;
    return rec;
}

constexpr int kRecords = 3;
constexpr size_t kRecordBytes = 3 + 4 * 2 + 2 * 5 + 2 * 3 + 6 * 4 + 4 * 4 + 2 + 2;
constexpr size_t kParameterBytes = 2 * 2 + kRecords * kRecordBytes;

// ---- What the library may touch -------------------------------------------

// Rows of a plane: `rows` runs of `rowBytes` bytes, row r at r*stride from
// the plane pointer, within the bytes [lo, hi) relative to the pointer.
struct Footprint {
    int64_t rows, rowBytes, stride;
    int64_t lo, hi;
    bool empty() const { return rows <= 0 || rowBytes <= 0; }
};

Footprint rowsFootprint(int64_t rows, int64_t rowBytes, int64_t stride) {
    if (rows <= 0 || rowBytes <= 0) return {0, 0, 0, 0, 0};
    const int64_t last = (rows - 1) * stride;
    return {rows, rowBytes, stride, last < 0 ? last : 0, (last > 0 ? last : 0) + rowBytes};
}

// What frame correction may read of a source plane:
// - luma: rows 0..H-1 of W bytes;
// - chroma: rows 0..(H-1)/2 of (W+1)/2 bytes, or for format 3 of (W+1)/2
//   pairs, since odd sizes address chroma row (H-1)/2 and column (W-1)/2;
// - format 3 reads each pair at the even offset at or below its entry; the
//   library refuses odd format-3 source strides, so that is the pair's start;
// - a source with no pixels still provides its first sample (first pair),
//   which every output pixel then shows.
Footprint sourceFootprint(const WRPImage& image, bool luma, bool semi) {
    const int64_t stride = luma ? image.strideY : image.strideUV;
    const bool empty = image.width <= 0 || image.height <= 0;
    if (luma) return empty ? rowsFootprint(1, 1, stride) : rowsFootprint(image.height, image.width, stride);
    if (!semi)
        return empty ? rowsFootprint(1, 1, stride)
                     : rowsFootprint((image.height + 1) / 2, sourceChromaRowBytes(image.width, false), stride);
    return empty ? rowsFootprint(1, 2, stride)
                 : rowsFootprint((image.height + 1) / 2, sourceChromaRowBytes(image.width, true), stride);
}

// What frame correction writes of an output plane: luma rows 0..H-1 of W
// bytes; chroma rows 0..H/2-1 of W/2 bytes (format 3: W/2 pairs).
Footprint outputFootprint(const WRPImage& image, bool luma, bool semi) {
    if (image.width <= 0 || image.height <= 0) return rowsFootprint(0, 0, 0);
    if (luma) return rowsFootprint(image.height, image.width, image.strideY);
    return rowsFootprint(image.height / 2, semi ? 2 * (image.width / 2) : image.width / 2, image.strideUV);
}

// ---- Guarded planes --------------------------------------------------------

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
uint8_t* gForbidden = nullptr;  // a PROT_NONE page for planes that must stay untouched

enum class Flush { AfterLastByte, BeforeFirstByte };

// Bytes for the rows of planes, from the input, repeated; a fixed pattern
// when the input has none.
class ByteStream {
public:
    ByteStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    void fill(uint8_t* out, size_t n) {
        if (size_ == 0) {
            std::memset(out, static_cast<int>(at_++ * 131 + 7), n);
            return;
        }
        while (n > 0) {
            const size_t run = std::min(n, size_ - at_ % size_);
            std::memcpy(out, data_ + at_ % size_, run);
            out += run;
            at_ += run;
            n -= run;
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

class GuardedPlane {
public:
    GuardedPlane(const Footprint& f, Flush flush) : footprint_(f) {
        if (f.empty()) {
            pointer_ = gForbidden;
            return;
        }
        const size_t bytes = static_cast<size_t>(f.hi - f.lo);
        const size_t inner = (bytes + kPage - 1) / kPage * kPage;
        length_ = inner + 2 * kPage;
        void* map = mmap(nullptr, length_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (map == MAP_FAILED) fail("cannot map a plane of %zu bytes", bytes);
        map_ = static_cast<uint8_t*>(map);
        // Rows far apart would each fault in a huge page.
        madvise(map_, length_, MADV_NOHUGEPAGE);
        if (mprotect(map_ + kPage, inner, PROT_READ | PROT_WRITE) != 0) fail("mprotect failed");
        uint8_t* first = flush == Flush::AfterLastByte ? map_ + kPage + inner - bytes : map_ + kPage;
        pointer_ = first - f.lo;
    }
    ~GuardedPlane() {
        if (map_ != nullptr) munmap(map_, length_);
    }
    GuardedPlane(const GuardedPlane&) = delete;
    GuardedPlane& operator=(const GuardedPlane&) = delete;

    uint8_t* pointer() const { return pointer_; }

    // Fills every row, in row order, with fill(row pointer, row bytes, row index).
    template <typename Fill>
    void fillRows(Fill fill) {
        forEachRow([&](uint8_t* row, size_t bytes, int64_t r) { fill(row, bytes, r); });
    }
    void makeReadOnly() {
        if (map_ != nullptr) mprotect(map_ + kPage, length_ - 2 * kPage, PROT_READ);
    }
    // Appends the bytes of every row, in row order.
    void appendRows(std::vector<uint8_t>& out) {
        forEachRow([&](uint8_t* row, size_t bytes, int64_t) { out.insert(out.end(), row, row + bytes); });
    }

private:
    template <typename Visit>
    void forEachRow(Visit visit) {
        if (footprint_.empty()) return;
        for (int64_t r = 0; r < footprint_.rows; ++r)
            visit(pointer_ + r * footprint_.stride, static_cast<size_t>(footprint_.rowBytes), r);
    }

    Footprint footprint_;
    uint8_t* map_ = nullptr;
    size_t length_ = 0;
    uint8_t* pointer_ = nullptr;
};

// The six planes of one correction call.
struct FramePlanes {
    std::optional<GuardedPlane> planes[6];  // source Y U V, output Y U V
};

void mapFrame(FramePlanes& p, WRPImage& src, WRPImage& dst, Flush flush, const uint8_t* data,
              size_t size) {
    const bool semi = isSemiPlanar(dst.format);
    const Footprint none = rowsFootprint(0, 0, 0);
    ByteStream stream(data, size);
    for (int k = 0; k < 3; ++k) {
        const bool luma = k == 0;
        const bool untouched = k == 2 && semi;  // format 3 has no V plane
        p.planes[k].emplace(untouched ? none : sourceFootprint(src, luma, semi), flush);
        p.planes[k]->fillRows([&](uint8_t* row, size_t bytes, int64_t) { stream.fill(row, bytes); });
        p.planes[k]->makeReadOnly();
        p.planes[3 + k].emplace(untouched ? none : outputFootprint(dst, luma, semi), flush);
        p.planes[3 + k]->fillRows([&](uint8_t* row, size_t bytes, int64_t r) {
            std::memset(row, static_cast<int>(0x5a ^ (r * 29 + k)), bytes);
        });
    }
    src.planeY = p.planes[0]->pointer();
    src.planeU = p.planes[1]->pointer();
    src.planeV = p.planes[2]->pointer();
    dst.planeY = p.planes[3]->pointer();
    dst.planeU = p.planes[4]->pointer();
    dst.planeV = p.planes[5]->pointer();
}

std::vector<uint8_t> outputBytes(FramePlanes& p) {
    std::vector<uint8_t> out;
    for (int k = 3; k < 6; ++k) p.planes[k]->appendRows(out);
    return out;
}

// ---- The refusals, independently of the library ---------------------------

bool gServed[WRP_MODE_COUNT];  // modes whose generators are in this build

bool fitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Every entry sx + sy*stride (luma) or its chroma form over the source
// fits int32.
bool offsetsFitInt32(const WRPImage& src, bool semi) {
    if (src.width <= 0 || src.height <= 0) return true;
    const struct {
        int64_t xMax, yMax, stride;
    } planes[] = {{src.width - 1, src.height - 1, src.strideY},
                  {semi ? src.width - 1 : (src.width - 1) / 2, (src.height - 1) / 2, src.strideUV}};
    for (const auto& p : planes) {
        const int64_t far = p.yMax * p.stride;
        if (!fitsInt32(far) || !fitsInt32(p.xMax + far) || !fitsInt32(p.xMax)) return false;
    }
    return true;
}

// The status an initialisation must return; modes 12-14 may also refuse
// the view with -17 once everything else passed.
int32_t expectedInitialisation(const Record& r, const WRPCreateParam& capacity) {
    const WRPCorrectionInfo& info = r.info;
    if (r.mode < 0 || r.mode >= WRP_MODE_COUNT || !gServed[r.mode]) return WRP_ERR_MODE;
    if (!isKnownFormat(info.dst.format)) return WRP_ERR_FORMAT;
    if (isSemiPlanar(info.dst.format) && info.src.strideUV % 2 != 0) return WRP_ERR_FORMAT;
    if (static_cast<int64_t>(info.dst.width) * info.dst.height >
        static_cast<int64_t>(capacity.width) * capacity.height)
        return WRP_ERR_OUTPUT_EXCEEDS_CAPACITY;
    if (!offsetsFitInt32(info.src, isSemiPlanar(info.dst.format))) return WRP_ERR_OFFSET_RANGE;
    return WRP_OK;
}

bool mayRefuseView(int32_t mode) { return mode >= 12 && mode <= 14; }

// The status a frame correction must return against the last successful
// initialisation (none: the all-zero geometry, any layout).
int32_t expectedFrame(const Record* committed, const WRPImage& src, const WRPImage& dst) {
    if (src.format != dst.format) return WRP_ERR_FORMAT;
    WRPImage s{}, d{};
    if (committed != nullptr) {
        s = committed->info.src;
        d = committed->info.dst;
    }
    if (src.width != s.width || src.height != s.height || dst.width != d.width ||
        dst.height != d.height || src.strideY != s.strideY || src.strideUV != s.strideUV)
        return WRP_ERR_GEOMETRY_MISMATCH;
    if (!isKnownFormat(dst.format)) return WRP_ERR_FORMAT;
    if (committed != nullptr && isSemiPlanar(dst.format) != isSemiPlanar(d.format)) return WRP_ERR_FORMAT;
    return WRP_OK;
}

// ---- One input --------------------------------------------------------------

class Session {
public:
    Session(WRPManager* handle, const uint8_t* data, size_t size)
        : handle_(handle), data_(data), size_(size) {}

    // Corrects src -> dst with planes flush against guards on either side.
    // Returns the output bytes of an accepted frame, or nothing. A frame
    // that must be refused gets planes that fault on any access: a refusal
    // reads and writes nothing.
    std::optional<std::vector<uint8_t>> correct(WRPImage src, WRPImage dst, int32_t expected) {
        if (expected != WRP_OK) {
            src.planeY = src.planeU = src.planeV = gForbidden;
            dst.planeY = dst.planeU = dst.planeV = gForbidden;
            expectStatus("WRP_ProcessCorrection",
                         WRP_ProcessCorrection(handle_, gForbidden, &src, &dst), expected);
            expectPrintedFrames("WRP_ProcessCorrection", 0);
            return std::nullopt;
        }
        std::optional<std::vector<uint8_t>> result;
        for (Flush flush : {Flush::AfterLastByte, Flush::BeforeFirstByte}) {
            FramePlanes planes;
            mapFrame(planes, src, dst, flush, data_, size_);
            // The ignored argument points at a page that faults when read.
            expectStatus("WRP_ProcessCorrection",
                         WRP_ProcessCorrection(handle_, gForbidden, &src, &dst), WRP_OK);
            expectPrintedFrames("WRP_ProcessCorrection", 1);
            std::vector<uint8_t> out = outputBytes(planes);
            if (result && *result != out) fail("the same frame gave two different outputs");
            result = std::move(out);
        }
        return result;
    }

    // Correction of a frame of the record's geometry. Initialisation ignores
    // the source's format, so the frame takes the output's.
    std::optional<std::vector<uint8_t>> correctFrameOf(const Record& r) {
        WRPImage src = r.info.src;
        src.format = r.info.dst.format;
        return correct(src, r.info.dst, WRP_OK);
    }

    // A frame of the record's geometry, changed in the field it names.
    static void frameOf(const Record& r, WRPImage& src, WRPImage& dst) {
        src = r.info.src;
        dst = r.info.dst;
        src.format = dst.format;
        int32_t* fields[] = {nullptr,      &src.format,  &dst.format,   nullptr,
                             &src.width,   &src.height,  &dst.width,    &dst.height,
                             &src.strideY, &src.strideUV, &src.strideV, nullptr};
        if (int32_t* field = fields[r.frameChange]) *field = plusWrapping(*field, r.frameDelta);
        if (r.frameChange == 3) src.format = dst.format = r.frameDelta & 7;
        if (r.frameChange == 11) src.reserved[0] = dst.reserved[1] = ~0ull;  // never read
    }

    void run(const Record* records, const WRPCreateParam& capacity) {
        // Before any initialisation only empty frames pass.
        WRPImage empty{};
        empty.format = WRP_FORMAT_PLANAR_A;
        correct(empty, empty, WRP_OK);

        for (int i = 0; i < kRecords; ++i) {
            const Record& r = records[i];
            const int32_t expected = expectedInitialisation(r, capacity);
            const int32_t status = WRP_InitialCorrectionInfo(handle_, r.mode, &r.info);
            if (gTrace)
                std::fprintf(stderr, "init mode %d: src %dx%d strides %d %d, dst format %d %dx%d -> %d\n",
                             r.mode, r.info.src.width, r.info.src.height, r.info.src.strideY,
                             r.info.src.strideUV, r.info.dst.format, r.info.dst.width, r.info.dst.height,
                             status);
            if (!(status == expected ||
                  (expected == WRP_OK && status == WRP_ERR_INVALID_VIEW && mayRefuseView(r.mode))))
                fail("WRP_InitialCorrectionInfo(mode %d) returned %d, expected %d", r.mode, status, expected);
            expectPrintedFrames("WRP_InitialCorrectionInfo", 0);

            if (status == WRP_OK) {
                committed_ = &r;
                lastOutput_ = correctFrameOf(r);
            } else if (committed_ != nullptr) {
                // Nothing lost: the previous geometry corrects as before.
                if (correctFrameOf(*committed_) != lastOutput_)
                    fail("a refused initialisation (%d) changed the output of the previous geometry", status);
            } else {
                correct(empty, empty, WRP_OK);  // still the all-zero geometry
            }
            // A frame that differs from the record in one field: refused
            // unless the field is one that correction ignores.
            WRPImage src, dst;
            frameOf(r, src, dst);
            const auto out = correct(src, dst, expectedFrame(committed_, src, dst));
            if (out && committed_ == &r && out != lastOutput_)
                fail("a frame accepted for the maps' own geometry gave another output");
        }

        // Building the same maps again gives the same output.
        if (committed_ != nullptr) {
            expectStatus("WRP_InitialCorrectionInfo",
                         WRP_InitialCorrectionInfo(handle_, committed_->mode, &committed_->info), WRP_OK);
            if (correctFrameOf(*committed_) != lastOutput_)
                fail("initialising again with the same record changed the output");
        }
    }

private:
    WRPManager* handle_;
    const uint8_t* data_;
    size_t size_;
    const Record* committed_ = nullptr;
    std::optional<std::vector<uint8_t>> lastOutput_;
};

void probeServedModes() {
    WRPManager* handle = nullptr;
    const WRPCreateParam capacity{8, 8};
    if (WRP_CreateHandle(&capacity, &handle) != WRP_OK) fail("cannot create a probe handle");
    WRPCorrectionInfo info{};
    info.src = WRPImage{WRP_FORMAT_PLANAR_A, 16, 16, 16, 8, 8, nullptr, nullptr, nullptr, {0, 0}};
    info.dst = WRPImage{WRP_FORMAT_PLANAR_A, 8, 8, 8, 4, 4, nullptr, nullptr, nullptr, {0, 0}};
    info.centerX = info.centerY = info.radius = -1;
    info.radialScalePercent = info.zoomPercent = info.rotation = -1;
    info.viewXPercent = info.viewYPercent = info.tiltDegrees = info.panDegrees = -1.0f;
    for (int32_t mode = 0; mode < WRP_MODE_COUNT; ++mode)
        gServed[mode] = WRP_InitialCorrectionInfo(handle, mode, &info) != WRP_ERR_MODE;
    WRP_DestroyHandle(handle);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    void* page = mmap(nullptr, kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) fail("cannot map the forbidden page");
    gForbidden = static_cast<uint8_t*>(page);
    gTrace = std::getenv("WRP_FUZZ_TRACE") != nullptr;
    probeServedModes();
    captureStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t planeBytes = size > kParameterBytes ? size - kParameterBytes : 0;
    BlockReader reader(data + planeBytes, size - planeBytes);
    WRPCreateParam capacity;
    capacity.width = bounded(reader.read<int16_t>(), -2, kMaxCapacity);
    capacity.height = bounded(reader.read<int16_t>(), -2, kMaxCapacity);
    Record records[kRecords];
    for (Record& r : records) r = readRecord(reader);

    WRPManager* const untouched = reinterpret_cast<WRPManager*>(gForbidden);
    WRPManager* handle = untouched;
    expectStatus("WRP_CreateHandle(null)", WRP_CreateHandle(nullptr, &handle), WRP_ERR_NULL);
    expectStatus("WRP_CreateHandle(.., null)", WRP_CreateHandle(&capacity, nullptr), WRP_ERR_NULL);
    const bool negative = capacity.width < 0 || capacity.height < 0;
    const int32_t created = WRP_CreateHandle(&capacity, &handle);
    expectStatus("WRP_CreateHandle", created, negative ? WRP_ERR_CAPACITY : WRP_OK);
    if (created != WRP_OK) {
        if (handle != untouched) fail("a refused creation wrote the handle");
        return 0;
    }
    expectStatus("WRP_InitialCorrectionInfo(null info)", WRP_InitialCorrectionInfo(handle, 0, nullptr),
                 WRP_ERR_NULL);
    expectStatus("WRP_ProcessCorrection(null)", WRP_ProcessCorrection(handle, nullptr, nullptr, nullptr),
                 WRP_ERR_NULL);

    Session(handle, data, planeBytes).run(records, capacity);
    expectStatus("WRP_DestroyHandle", WRP_DestroyHandle(handle), WRP_OK);
    return 0;
}
