// Fuzz target: creation, initialisation and frame correction with arbitrary
// records, through the four exported functions only.
//
// Input: [plane bytes ...][parameter block]. The parameter block is the last
// kParameterBytes bytes (a shorter input is the start of a block whose other
// bytes read as zeros); the rest fills the source planes, repeated as
// needed. The block holds the capacity and three initialisation records
// (mode, formats, sizes, strides, the ten parameters with a mask of those
// set to -1 and one of those replaced by NaN or an infinity, one change to
// the frame and the planes it passes as null).
//
// Every plane covers exactly the whole pages the library may touch (see
// sourceFootprint and outputFootprint), with an inaccessible page on either
// side and between rows that lie pages apart; each frame is corrected
// twice, once with every plane flush against the guard after its last byte
// and once flush against the one before its first byte, so an access out of
// the plane's rows on either side faults. Source
// planes are read-only; planes the library must not touch at all (the V
// planes of format 3, empty output planes, every plane of a frame that must
// be refused) point at a PROT_NONE page. The planes' address ranges are
// reserved once and reused by every input (see PlaneSlot).
//
// Checked for every call: the status is the one the records call for (an
// independent table of the refusals, in which every mode 0-17 builds maps),
// nothing is printed unless a frame is corrected, a refused frame touches no
// plane, and a refused initialisation loses nothing: the previous geometry
// still corrects frames to the same bytes as before.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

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

// The library prints through stdio, so standard output becomes a memory
// stream and checking what a call printed costs no system call. Descriptor 1
// goes to a pipe, checked after every input, so that bytes written to it
// past stdio are noticed too.
char gPrinted[1 << 16];
int gStdoutPipe = -1;

void captureStdout() {
    int fds[2];
    if (pipe(fds) != 0) fail("pipe failed");
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::fflush(stdout);
    dup2(fds[1], 1);
    close(fds[1]);
    gStdoutPipe = fds[0];
    stdout = fmemopen(gPrinted, sizeof gPrinted, "w");
    if (stdout == nullptr) fail("cannot open a memory stream for standard output");
}

void expectPrintedFrames(const char* call, size_t frames) {
    const long bytes = std::ftell(stdout);
    std::rewind(stdout);
    if (bytes != static_cast<long>(frames * std::strlen("CPU version\n")))
        fail("%s printed %ld bytes, expected %zu lines", call, bytes, frames);
}

void expectNothingOnDescriptor1() {
    char byte;
    if (read(gStdoutPipe, &byte, 1) > 0) fail("bytes went to descriptor 1 past standard output");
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
// Seven sizes in eight are at most kSmallSize, which keeps most frames to a
// few hundred pixels; the eighth spans the whole range.
constexpr int32_t kMaxCapacity = 200;
constexpr int32_t kMaxOutput = 200;
constexpr int32_t kMaxSource = 400;
constexpr int32_t kSmallSize = 40;

int32_t decodedSize(int16_t raw, int32_t hi) {
    const int16_t rest = static_cast<int16_t>(raw >> 3);
    return (raw & 7) == 0 ? bounded(rest, -2, hi) : bounded(rest, -2, kSmallSize);
}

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
    uint8_t nullPlanes;   // bit k: plane k of that frame (source Y U V, output Y U V) is null
};

// A float of the record replaced by a value without a place on the view.
float nonFinite(uint8_t kind) {
    switch (kind % 4) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -std::numeric_limits<float>::infinity();
        default: return std::numeric_limits<float>::max();  // finite, but inf once squared
    }
}

Record readRecord(BlockReader& r) {
    Record rec{};
    WRPCorrectionInfo& info = rec.info;
    const auto modeRaw = r.read<int8_t>();
    rec.mode = modeRaw >= 0 ? modeRaw % 20 : modeRaw;  // 0..19 and -128..-1
    const auto srcFormat = r.read<uint8_t>();
    info.dst.format = r.read<uint8_t>() % 6;
    info.src.format = srcFormat == 0 ? info.dst.format : srcFormat % 6;
    info.src.width = decodedSize(r.read<int16_t>(), kMaxSource);
    info.src.height = decodedSize(r.read<int16_t>(), kMaxSource);
    info.dst.width = decodedSize(r.read<int16_t>(), kMaxOutput);
    info.dst.height = decodedSize(r.read<int16_t>(), kMaxOutput);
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
    // Bits 0-3: floats replaced by the kind in bits 4-5, so that NaN and the
    // infinities are one byte away rather than a whole exponent.
    const auto replaced = r.read<uint8_t>();
    for (int i = 0; i < 4; ++i)
        if (replaced & (1u << i)) *floats[i] = nonFinite(static_cast<uint8_t>(replaced >> 4));

    rec.frameChange = r.read<uint8_t>() % 12;
    const auto delta = r.read<int8_t>();
    rec.frameDelta = delta == 0 ? 1 : delta;
    // Bits 0-5 name the null planes when bits 6-7 are set: one frame in four.
    const auto nulls = r.read<uint8_t>();
    rec.nullPlanes = (nulls >> 6) == 3 ? nulls & 0x3f : 0;
    return rec;
}

constexpr int kRecords = 3;
constexpr size_t kRecordBytes = 3 + 4 * 2 + 2 * 5 + 2 * 3 + 6 * 4 + 4 * 4 + 2 + 1 + 2 + 1;
constexpr size_t kParameterBytes = 2 * 2 + kRecords * kRecordBytes;

// ---- What the library may touch -------------------------------------------

// Rows of a plane: `rows` runs of `rowBytes` bytes, row r at r*stride from
// the plane pointer, within the bytes [lo, hi) relative to the pointer.
struct Footprint {
    int64_t rows, rowBytes, stride;
    int64_t lo, hi;
    bool empty() const { return rows <= 0 || rowBytes <= 0; }
    bool operator==(const Footprint& o) const {
        return rows == o.rows && rowBytes == o.rowBytes && stride == o.stride && lo == o.lo && hi == o.hi;
    }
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

size_t wholePages(size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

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

// A plane as the library sees it: the pointer, the rows it may touch, and
// where the harness writes those rows (the same bytes, through a view the
// library's pointer does not have when the plane is read-only).
struct Plane {
    Footprint footprint;
    uint8_t* pointer;
    std::ptrdiff_t toWritable;

    // Calls visit(row, row bytes, row index) for every row, in order; `row`
    // is writable.
    template <typename Visit>
    void forEachRow(Visit visit) const {
        if (footprint.empty()) return;
        for (int64_t r = 0; r < footprint.rows; ++r)
            visit(pointer + toWritable + r * footprint.stride, static_cast<size_t>(footprint.rowBytes), r);
    }
};

// The address ranges that one plane of every frame lives in, reserved once.
// A plane sits flush against an inaccessible page: it ends exactly before
// one (AfterLastByte) or starts exactly after one (BeforeFirstByte), and
// the page next to the whole pages holding it on its other side is
// inaccessible too. Mappings, pages and guards outlive the input, which
// keeps system calls and page faults out of most frames:
// - a plane of up to kExactPages pages gets a region of exactly its number
//   of pages, each between two guard pages, so it needs no system call;
// - a larger one (rows far apart) shares one range with a fixed guard of
//   kMargin bytes at each end, and a guard page on its other side that two
//   one-page mprotects move when the number of pages changes.
//
// A read-only slot is a memory file mapped twice: the library's view is
// readable, the harness fills the rows through a second, writable view, so
// no protection changes between filling and correcting.
class PlaneSlot {
public:
    enum class Access { ReadOnly, ReadWrite };

    PlaneSlot(size_t capacity, Flush flush, Access access)
        : capacity_(wholePages(capacity)), length_(exactRegion(kExactPages + 1) + capacity_ + 2 * kMargin),
          flush_(flush), prot_(access == Access::ReadOnly ? PROT_READ : PROT_READ | PROT_WRITE) {
        if (access == Access::ReadOnly) {
            file_ = memfd_create("fuzz_correction plane", MFD_CLOEXEC);
            if (file_ < 0 || ftruncate(file_, static_cast<off_t>(length_)) != 0) fail("cannot create a plane file");
        }
        base_ = reserve(PROT_NONE);
        for (size_t pages = 1; pages <= kExactPages; ++pages)
            protect(base_ + exactRegion(pages), pages * kPage, prot_);
        start_ = base_ + exactRegion(kExactPages + 1) + kMargin;
        protect(start_, capacity_, prot_);
        writable_ = file_ < 0 ? base_ : reserve(PROT_READ | PROT_WRITE);
    }
    ~PlaneSlot() {
        munmap(base_, length_);
        if (file_ >= 0) {
            munmap(writable_, length_);
            close(file_);
        }
    }
    PlaneSlot(const PlaneSlot&) = delete;
    PlaneSlot& operator=(const PlaneSlot&) = delete;

    // Makes room for a plane of footprint f and returns it; an empty
    // footprint gets the forbidden page.
    Plane place(const Footprint& f) {
        if (f.empty()) return {f, gForbidden, 0};
        const size_t bytes = static_cast<size_t>(f.hi - f.lo);
        const size_t span = wholePages(bytes);
        uint8_t* region;
        if (span <= kExactPages * kPage) {
            region = base_ + exactRegion(span / kPage);
        } else {
            if (span > capacity_) fail("a plane of %zu bytes exceeds its slot", bytes);
            // Rows far apart each bring their own pages; once the planes placed
            // since the last release may hold more than kKeptPages, give all
            // of them back rather than keep those of every stride ever seen.
            const size_t pages = std::min(span, static_cast<size_t>(f.rows) * (wholePages(f.rowBytes) + kPage)) / kPage;
            if (touchedPages_ + pages > kKeptPages) {
                release();
                touchedPages_ = 0;
            }
            touchedPages_ += pages;
            moveGuard(span);
            region = flush_ == Flush::AfterLastByte ? start_ + capacity_ - span : start_;
        }
        uint8_t* first = flush_ == Flush::AfterLastByte ? region + span - bytes : region;
        if (file_ >= 0) guardGaps(f, first);  // source planes
        return {f, first - f.lo, writable_ - base_};
    }

private:
    static constexpr size_t kExactPages = 64;
    static constexpr size_t kKeptPages = 4096;
    static constexpr size_t kMargin = size_t{1} << 20;
    static constexpr int64_t kGuardedGaps = 4;

    // Offset of the region of `pages` pages: after a guard page, each
    // region of fewer pages, and a guard page after each.
    static size_t exactRegion(size_t pages) { return (1 + (pages - 1) * pages / 2 + (pages - 1)) * kPage; }

    // Puts the movable guard next to the `span` bytes of pages at the flush
    // end; a plane that fills the range has the fixed margin there instead.
    void moveGuard(size_t span) {
        uint8_t* guard = nullptr;
        if (span < capacity_) guard = flush_ == Flush::AfterLastByte ? start_ + capacity_ - span - kPage : start_ + span;
        if (guard == guard_) return;
        if (guard_ != nullptr) protect(guard_, kPage, prot_);
        if (guard != nullptr) protect(guard, kPage, PROT_NONE);
        guard_ = guard;
    }
    // Makes the whole pages between neighbouring rows of the source plane
    // whose lowest byte is `lowest` inaccessible, so that a read of the
    // padding before or after a row faults wherever the rows lie pages
    // apart, and gives back the previous plane's. A plane placed again as
    // before keeps its gaps without a system call. (Output planes have none:
    // the kernels' stores are the entries' own, and each guard costs two
    // system calls per frame.)
    void guardGaps(const Footprint& f, uint8_t* lowest) {
        if (gapsLowest_ == lowest && gapsOf_ == f) return;
        // Each gap on its own: one call over all of them would walk the
        // page table of the whole plane.
        for (int32_t k = 0; k < gapCount_; ++k) protect(gaps_[k].start, gaps_[k].bytes, prot_);
        if (gapCount_ > 0 && guard_ != nullptr) protect(guard_, kPage, PROT_NONE);
        gapCount_ = 0;
        gapsLowest_ = lowest;
        gapsOf_ = f;
        const auto pageAt = [](uint8_t* p, size_t roundUp) {
            return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + roundUp) / kPage * kPage);
        };
        const int64_t pitch = f.stride < 0 ? -f.stride : f.stride;
        // The gaps after the first and before the last kGuardedGaps rows: the
        // kernels treat every row alike, and a guard per gap of a tall plane
        // would cost more system calls than the frame's correction.
        for (int64_t i = 0; i + 1 < f.rows && pitch > f.rowBytes; ++i) {
            if (i == kGuardedGaps && f.rows - 1 > 2 * kGuardedGaps) i = f.rows - 1 - kGuardedGaps;
            uint8_t* const gapStart = pageAt(lowest + i * pitch + f.rowBytes, kPage - 1);
            uint8_t* const gapEnd = pageAt(lowest + (i + 1) * pitch, 0);
            if (gapEnd <= gapStart) continue;
            // The page after the row and the one before the next: a page
            // table walk over a gap of many megabytes would cost far more.
            const size_t bytes = static_cast<size_t>(gapEnd - gapStart);
            addGap(gapStart, std::min(bytes, kPage));
            if (bytes > kPage) addGap(gapEnd - std::min(bytes - kPage, kPage), std::min(bytes - kPage, kPage));
        }
    }
    void addGap(uint8_t* start, size_t bytes) {
        protect(start, bytes, PROT_NONE);
        gaps_[gapCount_++] = {start, bytes};
    }
    uint8_t* reserve(int prot) const {
        const int flags = file_ < 0 ? MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE : MAP_SHARED | MAP_NORESERVE;
        void* map = mmap(nullptr, length_, prot, flags, file_, 0);
        if (map == MAP_FAILED) fail("cannot reserve %zu bytes for a plane", length_);
        // Rows far apart would each fault in a huge page.
        madvise(map, length_, MADV_NOHUGEPAGE);
        return static_cast<uint8_t*>(map);
    }
    static void protect(uint8_t* at, size_t bytes, int prot) {
        if (mprotect(at, bytes, prot) != 0) fail("mprotect failed");
    }
    void release() const {
        if (file_ < 0) {
            madvise(start_, capacity_, MADV_DONTNEED);
        } else if (fallocate(file_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, start_ - base_,
                             static_cast<off_t>(capacity_)) != 0) {
            fail("cannot release a plane's pages");
        }
    }

    size_t capacity_, length_;
    Flush flush_;
    int prot_;
    int file_ = -1;
    uint8_t* base_ = nullptr;      // the library's view: the exact regions, then the shared range
    uint8_t* start_ = nullptr;     // the shared range, after its leading margin
    uint8_t* writable_ = nullptr;  // the harness's view of the same bytes
    uint8_t* guard_ = nullptr;     // the shared range's movable guard page, if any
    size_t touchedPages_ = 0;      // at most this many pages of the shared range hold bytes
    // The inaccessible pages between the rows of the last plane placed.
    uint8_t* gapsLowest_ = nullptr;
    Footprint gapsOf_{};
    struct Gap {
        uint8_t* start;
        size_t bytes;
    };
    Gap gaps_[4 * kGuardedGaps];
    int32_t gapCount_ = 0;
};

// Where the six planes of a frame live (source Y U V, output Y U V), one set
// of slots for each flush. Every frame of one input with the same source
// footprints gets the same source bytes, so those are written again only
// when either changes.
class FrameArena {
public:
    FrameArena() {
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < 6; ++k)
                slots_[side][k].emplace(k < 3 ? kSourceCapacity : kOutputCapacity, static_cast<Flush>(side),
                                        k < 3 ? PlaneSlot::Access::ReadOnly : PlaneSlot::Access::ReadWrite);
    }

    // Places and fills the planes of one frame, points src and dst at them
    // and returns them. `input` numbers inputs, so that a new one refills.
    const std::array<Plane, 6>& map(WRPImage& src, WRPImage& dst, Flush flush, uint64_t input,
                                    const uint8_t* data, size_t size) {
        const int side = static_cast<int>(flush);
        auto& slots = slots_[side];
        std::array<Plane, 6>& planes = planes_[side];
        const bool semi = isSemiPlanar(dst.format);
        const Footprint none = rowsFootprint(0, 0, 0);
        // Format 3 has no V plane.
        const Footprint sources[3] = {sourceFootprint(src, true, semi), sourceFootprint(src, false, semi),
                                      semi ? none : sourceFootprint(src, false, semi)};
        if (filledFor_[side] != input || !std::equal(sources, sources + 3, filled_[side])) {
            ByteStream stream(data, size);
            for (int k = 0; k < 3; ++k) {
                planes[k] = slots[k]->place(sources[k]);
                planes[k].forEachRow([&](uint8_t* row, size_t bytes, int64_t) { stream.fill(row, bytes); });
                filled_[side][k] = sources[k];
            }
            filledFor_[side] = input;
        }
        for (int k = 0; k < 3; ++k) {
            const bool luma = k == 0;
            planes[3 + k] = slots[3 + k]->place(k == 2 && semi ? none : outputFootprint(dst, luma, semi));
            planes[3 + k].forEachRow([&](uint8_t* row, size_t bytes, int64_t r) {
                std::memset(row, static_cast<int>(0x5a ^ (r * 29 + k)), bytes);
            });
        }
        src.planeY = planes[0].pointer;
        src.planeU = planes[1].pointer;
        src.planeV = planes[2].pointer;
        dst.planeY = planes[3].pointer;
        dst.planeU = planes[4].pointer;
        dst.planeV = planes[5].pointer;
        return planes;
    }

private:
    // Offsets that fit int32 keep an accepted source plane within 2^31 bytes
    // plus a row; output strides stay below 128 pages, over at most 200 rows.
    static constexpr size_t kSourceCapacity = (size_t{1} << 31) + (size_t{1} << 16);
    static constexpr size_t kOutputCapacity = size_t{1} << 27;

    std::array<std::optional<PlaneSlot>, 6> slots_[2];
    std::array<Plane, 6> planes_[2];
    uint64_t filledFor_[2] = {0, 0};
    Footprint filled_[2][3] = {};
};

// A 64-bit FNV-1a digest of the bytes of every output row, in row order:
// outputs are compared by digest, which spares copying them.
uint64_t outputDigest(const std::array<Plane, 6>& planes) {
    uint64_t digest = 14695981039346656037ull;
    for (int k = 3; k < 6; ++k)
        planes[k].forEachRow([&](uint8_t* row, size_t bytes, int64_t) {
            for (size_t i = 0; i < bytes; ++i) digest = (digest ^ row[i]) * 1099511628211ull;
        });
    return digest;
}

// ---- The refusals, independently of the library ---------------------------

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

// What the view of a perspective mode allows. Modes 15-17 refuse exactly the
// NaN and infinite angles. Modes 12-14 refuse view points farther than 0.48
// of the frame from its centre, NaN and infinite ones included; within a
// hundredth of that distance float rounding decides, so either answer is
// right there.
enum class View { Valid, Refused, EitherNearTheEdge };

View expectedView(const Record& r) {
    const WRPCorrectionInfo& info = r.info;
    if (r.mode >= 15 && r.mode <= 17)
        return std::isfinite(info.tiltDegrees) && std::isfinite(info.panDegrees) ? View::Valid : View::Refused;
    if (r.mode < 12 || r.mode > 14) return View::Valid;
    const double x = info.viewXPercent == -1.0f ? 0.4 : info.viewXPercent / 100.0;
    const double y = info.viewYPercent == -1.0f ? 0.5 : info.viewYPercent / 100.0;
    const double d = std::hypot(x - 0.5, y - 0.5);
    if (!(d <= 0.49)) return View::Refused;
    return d < 0.47 ? View::Valid : View::EitherNearTheEdge;
}

struct ExpectedStatus {
    int32_t status;
    bool orRefusedView;  // -17 is as right as `status`
    bool allows(int32_t got) const { return got == status || (orRefusedView && got == WRP_ERR_INVALID_VIEW); }
};

// The status an initialisation must return: the records' own checks in
// order, then the view.
ExpectedStatus expectedInitialisation(const Record& r, const WRPCreateParam& capacity) {
    const WRPCorrectionInfo& info = r.info;
    if (r.mode < 0 || r.mode >= WRP_MODE_COUNT) return {WRP_ERR_MODE, false};
    if (!isKnownFormat(info.dst.format)) return {WRP_ERR_FORMAT, false};
    if (isSemiPlanar(info.dst.format) && info.src.strideUV % 2 != 0) return {WRP_ERR_FORMAT, false};
    if (static_cast<int64_t>(info.dst.width) * info.dst.height >
        static_cast<int64_t>(capacity.width) * capacity.height)
        return {WRP_ERR_OUTPUT_EXCEEDS_CAPACITY, false};
    if (!offsetsFitInt32(info.src, isSemiPlanar(info.dst.format))) return {WRP_ERR_OFFSET_RANGE, false};
    switch (expectedView(r)) {
        case View::Valid: return {WRP_OK, false};
        case View::Refused: return {WRP_ERR_INVALID_VIEW, false};
        default: return {WRP_OK, true};
    }
}

// The planes a frame touches, as bits of Record::nullPlanes: the output
// planes with rows to write and the source planes they are read from.
uint8_t touchedPlanes(const WRPImage& dst) {
    const bool semi = isSemiPlanar(dst.format);
    uint8_t planes = 0;
    for (int k = 0; k < 3; ++k)
        if (!(k == 2 && semi) && !outputFootprint(dst, k == 0, semi).empty()) planes |= (1u << k) | (1u << (3 + k));
    return planes;
}

// The status a frame correction must return against the last successful
// initialisation (none: the all-zero geometry, any layout): the frame's
// checks in order, then a null plane that it would touch.
int32_t expectedFrame(const Record* committed, const WRPImage& src, const WRPImage& dst, uint8_t nullPlanes) {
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
    if (nullPlanes & touchedPlanes(dst)) return WRP_ERR_NULL;
    return WRP_OK;
}

// ---- One input --------------------------------------------------------------

FrameArena* gArena = nullptr;
uint64_t gInputCount = 0;  // inputs run so far, the current one included

// The calls and checks of one input, through one handle.
class InputRun {
public:
    InputRun(WRPManager* handle, const uint8_t* data, size_t size)
        : handle_(handle), data_(data), size_(size) {}

    // Corrects src -> dst with planes flush against guards on either side,
    // passing null for the planes in nullPlanes. Returns the digest of the
    // output of an accepted frame, or nothing. A frame that must be refused gets
    // planes that fault on any access: a refusal reads and writes nothing.
    std::optional<uint64_t> correct(WRPImage src, WRPImage dst, int32_t expected,
                                                uint8_t nullPlanes = 0) {
        if (expected != WRP_OK) {
            src.planeY = src.planeU = src.planeV = gForbidden;
            dst.planeY = dst.planeU = dst.planeV = gForbidden;
            setNullPlanes(src, dst, nullPlanes);
            expectStatus("WRP_ProcessCorrection",
                         WRP_ProcessCorrection(handle_, gForbidden, &src, &dst), expected);
            expectPrintedFrames("WRP_ProcessCorrection", 0);
            return std::nullopt;
        }
        std::optional<uint64_t> result;
        for (Flush flush : {Flush::AfterLastByte, Flush::BeforeFirstByte}) {
            const auto& planes = gArena->map(src, dst, flush, gInputCount, data_, size_);
            setNullPlanes(src, dst, nullPlanes);
            // The ignored argument points at a page that faults when read.
            expectStatus("WRP_ProcessCorrection",
                         WRP_ProcessCorrection(handle_, gForbidden, &src, &dst), WRP_OK);
            expectPrintedFrames("WRP_ProcessCorrection", 1);
            const uint64_t out = outputDigest(planes);
            if (result && *result != out) fail("the same frame gave two different outputs");
            result = out;
        }
        return result;
    }

    static void setNullPlanes(WRPImage& src, WRPImage& dst, uint8_t nullPlanes) {
        uint8_t** pointers[] = {&src.planeY, &src.planeU, &src.planeV, &dst.planeY, &dst.planeU, &dst.planeV};
        for (int k = 0; k < 6; ++k)
            if (nullPlanes & (1u << k)) *pointers[k] = nullptr;
    }

    // Correction of a frame of the record's geometry. Initialisation ignores
    // the source's format, so the frame takes the output's.
    std::optional<uint64_t> correctFrameOf(const Record& r) {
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
            const ExpectedStatus expected = expectedInitialisation(r, capacity);
            const int32_t status = WRP_InitialCorrectionInfo(handle_, r.mode, &r.info);
            if (gTrace)
                std::fprintf(stderr, "init mode %d: src %dx%d strides %d %d, dst format %d %dx%d -> %d\n",
                             r.mode, r.info.src.width, r.info.src.height, r.info.src.strideY,
                             r.info.src.strideUV, r.info.dst.format, r.info.dst.width, r.info.dst.height,
                             status);
            if (!expected.allows(status))
                fail("WRP_InitialCorrectionInfo(mode %d) returned %d, expected %d", r.mode, status, expected.status);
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
            // A frame that differs from the record in one field, with some
            // planes null: refused unless the field is one that correction
            // ignores and the null planes are ones it does not touch.
            WRPImage src, dst;
            frameOf(r, src, dst);
            const auto out = correct(src, dst, expectedFrame(committed_, src, dst, r.nullPlanes), r.nullPlanes);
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
    std::optional<uint64_t> lastOutput_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    void* page = mmap(nullptr, kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) fail("cannot map the forbidden page");
    gForbidden = static_cast<uint8_t*>(page);
    gTrace = std::getenv("WRP_FUZZ_TRACE") != nullptr;
    gArena = new FrameArena;  // lives as long as the process
    captureStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t planeBytes = size > kParameterBytes ? size - kParameterBytes : 0;
    BlockReader reader(data + planeBytes, size - planeBytes);
    WRPCreateParam capacity;
    capacity.width = decodedSize(reader.read<int16_t>(), kMaxCapacity);
    capacity.height = decodedSize(reader.read<int16_t>(), kMaxCapacity);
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

    ++gInputCount;
    InputRun(handle, data, planeBytes).run(records, capacity);
    expectStatus("WRP_DestroyHandle", WRP_DestroyHandle(handle), WRP_OK);
    expectNothingOnDescriptor1();
    return 0;
}
