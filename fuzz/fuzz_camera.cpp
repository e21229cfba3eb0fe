// Fuzz target of the camera library: creation, configuration (and its
// prepared form built band by band) and frame correction, whole and in
// bands, with arbitrary records, through the exported WRPC_ functions only.
//
// Input: [plane bytes ...][parameter block]. The parameter block is the last
// kParameterBytes bytes (a shorter input is the start of a block whose other
// bytes read as zeros); the rest fills the source planes, repeated as
// needed. The block holds the capacity and kRecords records: the format (a
// number from 0 to WRPC_FORMAT_COUNT, so formats added to the header are
// fuzzed without a change here), source and output sizes, a stride for each
// plane, lens, view and sampling records with any field replaced by NaN, an
// infinity, an extreme or raw bits, the band count and one change of the
// frame that correction must refuse.
//
// Planes come from WRPC_PlaneSize: each covers exactly the whole pages of
// its rows with an inaccessible page on either side and, where rows lie
// pages apart, after and before the rows next to the first and last few
// gaps; each frame is corrected with every plane flush against the guard
// after its last byte and against the one before its first byte. Source
// planes are compared with the input after every call that reads them. A
// frame that must be refused gets planes that fault on any access.
//
// Checked: every status is one of the call's documented codes, and the one
// the records call for where the call's rules fix it (creation, null
// pointers, frames of another geometry, format or plane, bands); a refused
// configuration changes nothing (the last accepted one corrects frames to
// the same bytes); a refused frame touches nothing; both flushes give the
// same output; bands equal the whole frame, and a band writes no row outside
// it; maps prepared and built band by band equal configured ones; no call
// writes into a source.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

#include "wrp_camera.h"

namespace {

[[noreturn]] void fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fputs("fuzz_camera: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

bool gTrace = false;  // WRPC_FUZZ_TRACE=1: every call's status on standard error

int32_t traced(const char* call, int32_t status) {
    if (gTrace) std::fprintf(stderr, "%s -> %d\n", call, status);
    return status;
}

void expectStatus(const char* call, int32_t got, int32_t expected) {
    if (traced(call, got) != expected) fail("%s returned %d, expected %d", call, got, expected);
}

void expectOneOf(const char* call, int32_t got, std::initializer_list<int32_t> allowed) {
    traced(call, got);
    if (std::find(allowed.begin(), allowed.end(), got) == allowed.end())
        fail("%s returned %d, not one of its codes", call, got);
}

// ---- Decoding the parameter block ----------------------------------------

class BlockReader {
public:
    BlockReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    template <typename T>
    T read() {
        uint8_t raw[sizeof(T)] = {};
        for (size_t i = 0; i < sizeof(T); ++i) raw[i] = at_ < size_ ? bytes_[at_++] : 0;
        T value;
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

// Seven sizes in eight are small, so that runs are fast; the eighth is one
// of the edges of the library's range.
int32_t decodedSize(uint16_t raw, int32_t small) {
    static const int32_t edges[] = {0,  -1, 1, 2, 3, WRPC_MAX_SIDE, WRPC_MAX_SIDE + 1, INT32_MAX, INT32_MIN,
                                    16384, 8193, 2147287047, 859072106};
    const int32_t rest = raw >> 3;
    if ((raw & 7) != 0) return 1 + rest % small;
    return edges[rest % (sizeof edges / sizeof edges[0])];
}

// Any double the records may meet: the record's own value, small numbers,
// the special values and raw bits.
double decodedDouble(uint8_t kind, int16_t raw, double own) {
    switch (kind % 12) {
        case 0: return std::numeric_limits<double>::quiet_NaN();
        case 1: return std::numeric_limits<double>::infinity();
        case 2: return -std::numeric_limits<double>::infinity();
        case 3: return std::numeric_limits<double>::max();
        case 4: return -std::numeric_limits<double>::max();
        case 5: return std::numeric_limits<double>::denorm_min();
        case 6: return 0.0;
        case 7: return raw / 64.0;  // -512 .. 512
        case 8: return raw;
        case 9: {
            double bits;
            const int64_t wide = int64_t{raw} * 0x9E3779B97F4A7C15ll;
            std::memcpy(&bits, &wide, sizeof bits);
            return bits;
        }
        default: return own + raw / 256.0;
    }
}

// A stride for a plane of `rowBytes`: natural plus a pad, bottom-up, a
// multiple of the page (rows pages apart, guarded between), or any int32.
int32_t decodedStride(uint8_t kind, int32_t raw, int32_t rowBytes) {
    const int64_t page = 4096;
    switch (kind % 5) {
        case 0:
        case 1: {
            const int64_t natural = int64_t{rowBytes} + (raw & 15);
            const int64_t stride = kind % 5 == 0 ? natural : -natural;
            return stride > INT32_MAX || stride < INT32_MIN ? raw : static_cast<int32_t>(stride);
        }
        case 2: return static_cast<int32_t>(page * (1 + (raw & 3)) * (raw & 4 ? -1 : 1));
        case 3: return rowBytes - 1 - (raw & 1);  // too short, or one short of a pair
        default: return raw;
    }
}

constexpr int kRecords = 2;
constexpr int kPlanes = 3;

struct Record {
    WRPCImage src{}, dst{};
    WRPCLens lens{};
    WRPCView view{};
    WRPCSampling sampling{};
    bool nullLens = false;
    int32_t bandCount = 1;
    uint8_t frameChange = 0;  // which refusal of a frame to try
};

void decodeStrides(BlockReader& r, WRPCImage& image) {
    int32_t* strides[kPlanes] = {&image.strideY, &image.strideU, &image.strideV};
    for (int32_t p = 0; p < kPlanes; ++p) {
        const uint8_t kind = r.read<uint8_t>();
        const int32_t raw = r.read<int32_t>();
        int32_t rowBytes = 0, rows = 0;
        WRPC_PlaneSize(&image, p, &rowBytes, &rows);
        if (rowBytes > 0) *strides[p] = decodedStride(kind, raw, rowBytes);
    }
}

Record readRecord(BlockReader& r) {
    Record rec;
    const int32_t format = r.read<uint8_t>() % (WRPC_FORMAT_COUNT + 1);
    const uint8_t formatChange = r.read<uint8_t>();
    const int32_t srcW = decodedSize(r.read<uint16_t>(), 64), srcH = decodedSize(r.read<uint16_t>(), 64);
    const int32_t dstW = decodedSize(r.read<uint16_t>(), 24), dstH = decodedSize(r.read<uint16_t>(), 24);
    // Unknown formats and sizes keep a geometry of their own, tightly packed
    // where the library describes one.
    for (auto [image, w, h] : {std::tuple{&rec.src, srcW, srcH}, std::tuple{&rec.dst, dstW, dstH}}) {
        if (WRPC_DefaultImage(image, format, w, h) != WRPC_OK) {
            *image = WRPCImage{};
            image->format = format;
            image->width = w;
            image->height = h;
        }
    }
    // One record in eight has a source and an output of different formats.
    if (formatChange % 8 == 0) rec.dst.format = (format + 1 + formatChange / 8) % (WRPC_FORMAT_COUNT + 1);
    decodeStrides(r, rec.src);
    decodeStrides(r, rec.dst);

    WRPC_DefaultLens(&rec.lens, srcW > 0 ? srcW : 1, srcH > 0 ? srcH : 1);
    rec.lens.projection = r.read<int8_t>() % 8;
    double* lensFields[] = {&rec.lens.centerX, &rec.lens.centerY, &rec.lens.radius, &rec.lens.fovDegrees,
                            &rec.lens.fx,      &rec.lens.fy,      &rec.lens.cx,     &rec.lens.cy,
                            &rec.lens.skew,    &rec.lens.k[0],    &rec.lens.k[1],   &rec.lens.k[2],
                            &rec.lens.k[3]};
    const uint16_t lensMask = r.read<uint16_t>();
    for (size_t i = 0; i < std::size(lensFields); ++i) {
        const uint8_t kind = r.read<uint8_t>();
        const int16_t raw = r.read<int16_t>();
        if (lensMask & (1u << i)) *lensFields[i] = decodedDouble(kind, raw, *lensFields[i]);
    }

    const int8_t kind = r.read<int8_t>();
    const int8_t mode = r.read<int8_t>();
    if (kind % 4 == WRPC_VIEW_MODE && WRPC_DefaultModeView(&rec.view, mode % 19, srcW, srcH) == WRPC_OK) {
        rec.nullLens = r.read<uint8_t>() % 2 == 0;
    } else {
        WRPC_DefaultView(&rec.view);
        rec.view.kind = kind % 5;
        r.read<uint8_t>();
    }
    rec.view.mount = r.read<int8_t>() % 4;
    double* viewFields[] = {&rec.view.yawDegrees,  &rec.view.pitchDegrees, &rec.view.rollDegrees,
                            &rec.view.hfovDegrees, &rec.view.vfovDegrees,  &rec.view.elevationDegrees};
    const uint8_t viewMask = r.read<uint8_t>();
    for (size_t i = 0; i < std::size(viewFields); ++i) {
        const uint8_t k = r.read<uint8_t>();
        const int16_t raw = r.read<int16_t>();
        if (viewMask & (1u << i)) *viewFields[i] = decodedDouble(k, raw, *viewFields[i]);
    }
    // The mode view's own parameters: integers near their defaults or
    // anywhere, floats as raw bits now and then.
    int32_t* modeInts[] = {&rec.view.centerX, &rec.view.centerY, &rec.view.radius,
                           &rec.view.radialScalePercent, &rec.view.zoomPercent, &rec.view.rotation};
    const uint8_t modeMask = r.read<uint8_t>();
    for (size_t i = 0; i < std::size(modeInts); ++i) {
        const int32_t raw = r.read<int32_t>();
        if (modeMask & (1u << i)) *modeInts[i] = (raw & 1) ? raw : *modeInts[i] + (raw >> 24);
    }
    float* modeFloats[] = {&rec.view.viewXPercent, &rec.view.viewYPercent, &rec.view.tiltDegrees,
                           &rec.view.panDegrees};
    for (size_t i = 0; i < std::size(modeFloats); ++i) {
        const uint8_t k = r.read<uint8_t>();
        const int16_t raw = r.read<int16_t>();
        if (modeMask & (0x40u << (i / 2)))
            *modeFloats[i] = static_cast<float>(decodedDouble(k, raw, *modeFloats[i]));
    }

    if (WRPC_DefaultFormatSampling(&rec.sampling, format) != WRPC_OK) WRPC_DefaultSampling(&rec.sampling);
    const uint8_t sampling = r.read<uint8_t>();
    rec.sampling.interpolation = (sampling & 3) == 3 ? -1 : (sampling & 1);
    const int32_t fillY = r.read<int32_t>(), fillV = r.read<int32_t>();
    if (sampling & 4) rec.sampling.fillY = fillY >> (sampling >> 4);
    if (sampling & 8) rec.sampling.fillV = fillV >> (sampling >> 4);
    rec.bandCount = 1 + r.read<uint8_t>() % 6;
    rec.frameChange = r.read<uint8_t>();
    return rec;
}

constexpr size_t kRecordBytes =
    2 + 4 * 2 + 2 * 3 * 5 + 1 + 2 + 13 * 3 + 3 + 1 + 1 + 6 * 3 + 1 + 6 * 4 + 4 * 3 + 1 + 8 + 1 + 1;
constexpr size_t kParameterBytes = 2 * 2 + kRecords * kRecordBytes;

// ---- Guarded planes --------------------------------------------------------

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
uint8_t* gForbidden = nullptr;  // a PROT_NONE page

// The rows of one plane: row r at r * stride from the plane pointer.
struct Rows {
    int64_t count = 0, bytes = 0, stride = 0;
    bool empty() const { return count <= 0 || bytes <= 0; }
    int64_t lowest() const { return std::min<int64_t>(0, (count - 1) * stride); }
    int64_t span() const { return std::max<int64_t>(0, (count - 1) * stride) + bytes - lowest(); }
    bool operator==(const Rows& o) const {
        return count == o.count && bytes == o.bytes && stride == o.stride;
    }
};

Rows rowsOf(const WRPCImage& image, int32_t plane) {
    int32_t rowBytes = 0, rows = 0;
    if (WRPC_PlaneSize(&image, plane, &rowBytes, &rows) != WRPC_OK) return {};
    const int32_t strides[kPlanes] = {image.strideY, image.strideU, image.strideV};
    return {rows, rowBytes, strides[plane]};
}

// The address range one plane lives in, reserved once: the plane's pages
// are opened at one end of it, flush against the range's last (or first)
// page, which stays inaccessible like everything else. A plane placed again
// as before costs no system call, and one of other rows changes the
// protection of only the pages whose protection differs (pages closed and
// opened again would be written anew through page faults).
class Slot {
public:
    Slot(bool atEnd) : atEnd_(atEnd) {
        void* map = mmap(nullptr, kSlotBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (map == MAP_FAILED) fail("cannot reserve a plane's range");
        base_ = static_cast<uint8_t*>(map);
    }

    // The plane pointer for `rows`, its rows readable and writable, the gaps
    // between rows guarded; null when the plane is larger than the range.
    uint8_t* place(const Rows& rows) {
        if (rows.empty()) return gForbidden;
        const size_t span = static_cast<size_t>(rows.span());
        const size_t bytes = (span + kPage - 1) / kPage * kPage;
        // Planes far apart or of many bytes (sources at the largest side)
        // are configured but not corrected: filling them would take longer
        // than the rest of the input.
        if (bytes + 2 * kPage > kSlotBytes || rows.count * rows.bytes > kMostBytes) return nullptr;
        if (!(rows == placed_)) {
            setGaps(PROT_READ | PROT_WRITE);
            resize(bytes);
            placed_ = rows;
            setGaps(PROT_NONE);
        }
        uint8_t* const lowest = atEnd_ ? base_ + kSlotBytes - kPage - span : base_ + kPage;
        return lowest - rows.lowest();
    }

private:
    static constexpr size_t kSlotBytes = size_t{1} << 28;
    static constexpr int64_t kMostBytes = int64_t{1} << 18;
    static constexpr size_t kKeptBytes = size_t{1} << 23;
    static constexpr int64_t kGuardedGaps = 4;

    static void protect(uint8_t* at, size_t bytes, int prot) {
        if (bytes > 0 && mprotect(at, bytes, prot) != 0) fail("mprotect failed");
    }

    // Where `bytes` bytes placed against the guard page at the plane's end
    // of the range start.
    uint8_t* openStart(size_t bytes) const { return atEnd_ ? base_ + kSlotBytes - kPage - bytes : base_ + kPage; }

    // Opens `bytes` at the open end, closing what lay beyond them. Planes
    // that spread far bring pages of their own: once the planes placed since
    // the last release may hold kKeptBytes, the pages are given back (every
    // plane lies against the same end, so they hold no more than the widest
    // one spanned).
    void resize(size_t bytes) {
        if (bytes > openBytes_) {
            uint8_t* const from = atEnd_ ? openStart(bytes) : openStart(0) + openBytes_;
            protect(from, bytes - openBytes_, PROT_READ | PROT_WRITE);
        } else if (bytes < openBytes_) {
            uint8_t* const from = atEnd_ ? openStart(openBytes_) : openStart(0) + bytes;
            protect(from, openBytes_ - bytes, PROT_NONE);
        }
        touchedBytes_ += std::min(openBytes_, static_cast<size_t>(placed_.count) * 2 * kPage);
        touchedSpan_ = std::max(touchedSpan_, openBytes_);
        openBytes_ = bytes;
        if (std::min(touchedBytes_, touchedSpan_) <= kKeptBytes) return;
        // Only what lies beyond the open pages: theirs are written again next.
        const size_t released = touchedSpan_ - std::min(touchedSpan_, openBytes_);
        uint8_t* const from = atEnd_ ? openStart(touchedSpan_) : openStart(0) + openBytes_;
        if (released > 0) madvise(from, released, MADV_DONTNEED);
        touchedBytes_ = touchedSpan_ = 0;
    }

    // The page after a row and the one before the next given `prot`, for
    // the gaps after the first and before the last kGuardedGaps rows of the
    // placed plane.
    void setGaps(int prot) {
        const Rows& r = placed_;
        const int64_t pitch = r.stride < 0 ? -r.stride : r.stride;
        if (r.empty() || pitch <= r.bytes) return;
        uint8_t* const lowest = openStart(0) + (atEnd_ ? -r.span() : 0);
        for (int64_t i = 0; i + 1 < r.count; ++i) {
            if (i == kGuardedGaps && r.count - 1 > 2 * kGuardedGaps) i = r.count - 1 - kGuardedGaps;
            const uintptr_t after = reinterpret_cast<uintptr_t>(lowest + i * pitch + r.bytes);
            const uintptr_t next = reinterpret_cast<uintptr_t>(lowest + (i + 1) * pitch);
            const uintptr_t gapStart = (after + kPage - 1) / kPage * kPage, gapEnd = next / kPage * kPage;
            if (gapEnd <= gapStart) continue;
            protect(reinterpret_cast<uint8_t*>(gapStart), kPage, prot);
            if (gapEnd - gapStart > kPage) protect(reinterpret_cast<uint8_t*>(gapEnd - kPage), kPage, prot);
        }
    }

    bool atEnd_;
    uint8_t* base_ = nullptr;
    size_t openBytes_ = 0;
    Rows placed_{};
    size_t touchedBytes_ = 0, touchedSpan_ = 0;
};

// The six planes of a record's frame (source Y U V, output Y U V) for each
// flush. Each record has its own, so that an input's records do not move
// each other's planes. Source planes are filled from the input, again only
// when the input or their rows change, and compared with it after the calls
// that read them (a write into a source fails the run).
class Arena {
public:
    Arena() {
        for (int side = 0; side < 2; ++side)
            for (auto& slot : slots_[side]) slot = new Slot(side == 0);
    }

    // Points src and dst at planes of their rows; false when a plane does
    // not fit its range (the frame is then skipped). `input` numbers inputs,
    // so that a new one refills.
    bool map(WRPCImage& src, WRPCImage& dst, int side, uint64_t input, const uint8_t* data, size_t size) {
        uint8_t** pointers[2 * kPlanes] = {&src.planeY, &src.planeU, &src.planeV,
                                           &dst.planeY, &dst.planeU, &dst.planeV};
        for (int k = 0; k < 2 * kPlanes; ++k) {
            const bool source = k < kPlanes;
            const Rows rows = rowsOf(source ? src : dst, k % kPlanes);
            if (source && filledFor_[side] == input && rows == filled_[side][k] && !rows.empty()) {
                *pointers[k] = pointers_[side][k];
                continue;
            }
            uint8_t* plane = slots_[side][k]->place(rows);
            if (plane == nullptr) return false;
            *pointers[k] = pointers_[side][k] = plane;
            if (source) filled_[side][k] = rows;
            planeBytes(plane, rows, k, data, size, true);
        }
        filledFor_[side] = input;
        return true;
    }

    // Whether the source planes of `side` still hold what map() put there.
    bool sourcesIntact(int side, const uint8_t* data, size_t size) const {
        for (int k = 0; k < kPlanes; ++k)
            if (!planeBytes(pointers_[side][k], filled_[side][k], k, data, size, false)) return false;
        return true;
    }

private:
    // Writes (or compares) plane k's bytes: a source's from its own place in
    // the input (repeated as needed), the same in both flushes; an output's a
    // pattern of its rows.
    static bool planeBytes(uint8_t* plane, const Rows& rows, int k, const uint8_t* data, size_t size,
                           bool write) {
        size_t at = size > 0 ? static_cast<size_t>(k) * 7919 % size : 0;
        for (int64_t r = 0; !rows.empty() && r < rows.count; ++r) {
            uint8_t* row = plane + r * rows.stride;
            const size_t bytes = static_cast<size_t>(rows.bytes);
            if (k < kPlanes && size > 0) {
                for (size_t done = 0; done < bytes;) {
                    const size_t run = std::min(bytes - done, size - at);
                    if (write)
                        std::memcpy(row + done, data + at, run);
                    else if (std::memcmp(row + done, data + at, run) != 0)
                        return false;
                    done += run;
                    at = at + run == size ? 0 : at + run;
                }
            } else if (write) {
                std::memset(row, static_cast<int>(0x5a ^ (r * 29 + k)), bytes);
            } else {
                const uint8_t pattern = static_cast<uint8_t>(0x5a ^ (r * 29 + k));
                if (std::any_of(row, row + bytes, [&](uint8_t byte) { return byte != pattern; })) return false;
            }
        }
        return true;
    }

    Slot* slots_[2][2 * kPlanes];
    uint8_t* pointers_[2][2 * kPlanes] = {};
    Rows filled_[2][2 * kPlanes] = {};
    uint64_t filledFor_[2] = {0, 0};
};

Arena* gArenas[kRecords] = {};  // live as long as the process
uint64_t gInputCount = 0;       // source planes are filled again for each input

// The output's rows, plane after plane.
std::vector<uint8_t> outputBytes(const WRPCImage& dst) {
    std::vector<uint8_t> bytes;
    const uint8_t* planes[kPlanes] = {dst.planeY, dst.planeU, dst.planeV};
    for (int32_t p = 0; p < kPlanes; ++p) {
        const Rows rows = rowsOf(dst, p);
        for (int64_t r = 0; !rows.empty() && r < rows.count; ++r)
            bytes.insert(bytes.end(), planes[p] + r * rows.stride, planes[p] + r * rows.stride + rows.bytes);
    }
    return bytes;
}

// Rows of plane p of an output of `dst`'s format for the first `height`
// luma rows.
int64_t planeRowsFor(const WRPCImage& dst, int32_t p, int32_t height) {
    if (height <= 0) return 0;
    WRPCImage part = dst;
    part.height = height;
    return rowsOf(part, p).count;
}

// ---- One input ---------------------------------------------------------------

constexpr std::initializer_list<int32_t> kConfigureCodes = {
    WRPC_OK,        WRPC_ERR_NULL,         WRPC_ERR_FORMAT,         WRPC_ERR_STRIDE,
    WRPC_ERR_SIZE,  WRPC_ERR_OUTPUT_EXCEEDS_CAPACITY, WRPC_ERR_OFFSET_RANGE, WRPC_ERR_LENS,
    WRPC_ERR_NOT_FINITE, WRPC_ERR_LENS_FIELD_OF_VIEW, WRPC_ERR_RADIUS, WRPC_ERR_FOCAL_LENGTH,
    WRPC_ERR_DISTORTION, WRPC_ERR_VIEW, WRPC_ERR_VIEW_FIELD_OF_VIEW, WRPC_ERR_ELEVATION,
    WRPC_ERR_SAMPLING};

bool outputStridesHoldRows(const WRPCImage& dst) {
    for (int32_t p = 0; p < kPlanes; ++p) {
        const Rows rows = rowsOf(dst, p);
        if (!rows.empty() && std::abs(rows.stride) < rows.bytes) return false;
    }
    return true;
}

class InputRun {
public:
    InputRun(WRPCHandle* handle, WRPCHandle* prepared, const uint8_t* data, size_t size)
        : handle_(handle), prepared_(prepared), data_(data), size_(size) {}

    void run(const Record* records) {
        refusedFrame(WRPCImage{}, WRPCImage{}, WRPC_ERR_NOT_CONFIGURED);
        for (int i = 0; i < kRecords; ++i) {
            const Record& r = records[i];
            const WRPCLens* lens = r.nullLens ? nullptr : &r.lens;
            const int32_t status =
                WRPC_Configure(handle_, &r.src, &r.dst, lens, &r.view, &r.sampling);
            expectOneOf("WRPC_Configure", status, kConfigureCodes);
            expectStatus("WRPC_Prepare (its codes are Configure's)",
                         WRPC_Prepare(prepared_, &r.src, &r.dst, lens, &r.view, &r.sampling), status);
            if (status != WRPC_OK) {
                // Nothing changed: the last accepted record corrects as before.
                if (committed_ != nullptr && !correctWhole(*committed_, expected_))
                    fail("a refused configuration changed what the handle corrects");
                continue;
            }
            // Configuration reads no output stride; correction refuses short ones.
            Record& frame = frames_[i];
            frame = r;
            if (!outputStridesHoldRows(frame.dst)) {
                refusedFrame(frame.src, frame.dst, WRPC_ERR_STRIDE);
                for (int32_t p = 0; p < kPlanes; ++p) {
                    const Rows rows = rowsOf(frame.dst, p);
                    int32_t* strides[kPlanes] = {&frame.dst.strideY, &frame.dst.strideU, &frame.dst.strideV};
                    if (!rows.empty()) *strides[p] = static_cast<int32_t>(rows.bytes);
                }
            }
            committed_ = &frame;
            if (!correctWhole(frame, expected_, true)) {
                committed_ = nullptr;  // a plane beyond its range: skip the record
                continue;
            }
            correctInBands(frame);
            buildInBands(frame);
            refusedFrames(frame);
        }
    }

private:
    // Corrects r's frame with both flushes; the outputs must be equal, and
    // equal `expected` unless `first` (then it becomes `expected`). False
    // when the planes do not fit.
    bool correctWhole(const Record& r, std::vector<uint8_t>& expected, bool first = false) {
        for (int side = 0; side < 2; ++side) {
            WRPCImage src = r.src, dst = r.dst;
            if (!arenaOf(r).map(src, dst, side, gInputCount, data_, size_)) return false;
            // Detection costs more than the rest of a small input: for the
            // accepted records of one source size in four (any size, over
            // the run), which keeps the target's rate.
            if (side == 0 && first && (r.src.width + r.src.height) % 4 == 0) detectCircle(src);
            expectStatus("WRPC_Correct", WRPC_Correct(handle_, &src, &dst), WRPC_OK);
            expectSourcesIntact(r, side, "WRPC_Correct or WRPC_DetectCircle");
            std::vector<uint8_t> out = outputBytes(dst);
            if (first && side == 0)
                expected = std::move(out);
            else if (out != expected)
                fail("%s (format %d, %dx%d strides %d %d %d to %dx%d, view %d, interpolation %d)",
                     side == 0 ? "the same frame gave another output than before"
                               : "the two flushes gave different outputs",
                     src.format, src.width, src.height, src.strideY, src.strideU, src.strideV, dst.width,
                     dst.height, r.view.kind, r.sampling.interpolation);
        }
        return true;
    }

    // The circle detection reads the source's brightness plane, whatever it
    // holds: a circle inside the frame, or one of its refusals.
    static void detectCircle(const WRPCImage& src) {
        WRPCCircle circle{};
        const int32_t status = WRPC_DetectCircle(&src, 1, &circle);
        if (status == WRPC_OK) {
            if (!(circle.centerX > 0 && circle.centerX < src.width && circle.centerY > 0 &&
                  circle.centerY < src.height && circle.radius > 0 && circle.confidence >= 0.25 &&
                  circle.confidence <= 1))
                fail("WRPC_DetectCircle gave a circle outside its promises");
        } else if (status != WRPC_ERR_NO_CIRCLE && status != WRPC_ERR_SIZE) {
            fail("WRPC_DetectCircle refused a configured source");
        }
    }

    // Each band into an output of untouched rows: the band's rows equal the
    // whole frame's, every other row keeps its bytes.
    void correctInBands(const Record& r) {
        for (int32_t band = 0; band < r.bandCount; ++band) {
            int32_t first = 0, count = 0;
            expectStatus("WRPC_BandRows", WRPC_BandRows(r.dst.height, r.bandCount, band, &first, &count),
                         WRPC_OK);
            WRPCImage src = r.src, dst = r.dst;
            if (!arenaOf(r).map(src, dst, 1, gInputCount, data_, size_)) return;
            const std::vector<uint8_t> untouched = outputBytes(dst);
            expectStatus("WRPC_CorrectRows", WRPC_CorrectRows(handle_, &src, &dst, first, count), WRPC_OK);
            expectSourcesIntact(r, 1, "WRPC_CorrectRows");
            const std::vector<uint8_t> out = outputBytes(dst);
            size_t at = 0;
            for (int32_t p = 0; p < kPlanes; ++p) {
                const Rows rows = rowsOf(dst, p);
                const int64_t from = planeRowsFor(dst, p, first), to = planeRowsFor(dst, p, first + count);
                for (int64_t row = 0; !rows.empty() && row < rows.count; ++row, at += rows.bytes) {
                    const std::vector<uint8_t>& want = row >= from && row < to ? expected_ : untouched;
                    if (!std::equal(out.begin() + at, out.begin() + at + rows.bytes, want.begin() + at))
                        fail(row >= from && row < to
                                 ? "band %d of %d differs from the whole frame in plane %d"
                                 : "band %d of %d wrote outside its rows in plane %d",
                             band, r.bandCount, p);
                }
            }
        }
    }

    // The prepared handle built band by band, last band first, corrects to
    // the configured maps' bytes.
    void buildInBands(const Record& r) {
        for (int32_t band = r.bandCount - 1; band >= 0; --band) {
            int32_t first = 0, count = 0;
            WRPC_BandRows(r.dst.height, r.bandCount, band, &first, &count);
            expectStatus("WRPC_BuildRows", WRPC_BuildRows(prepared_, first, count), WRPC_OK);
        }
        WRPCImage src = r.src, dst = r.dst;
        if (!arenaOf(r).map(src, dst, 0, gInputCount, data_, size_)) return;
        expectStatus("WRPC_Correct (prepared)", WRPC_Correct(prepared_, &src, &dst), WRPC_OK);
        expectSourcesIntact(r, 0, "WRPC_Correct (prepared)");
        if (outputBytes(dst) != expected_) fail("maps built in bands differ from configured ones");
    }

    // A frame correction must refuse touches no plane: every plane faults.
    void refusedFrame(WRPCImage src, WRPCImage dst, int32_t expected, int32_t first = -1, int32_t count = 0) {
        for (WRPCImage* image : {&src, &dst})
            for (uint8_t** plane : {&image->planeY, &image->planeU, &image->planeV})
                if (*plane != nullptr) *plane = gForbidden;
        if (first < 0)
            expectStatus("WRPC_Correct (refused)", WRPC_Correct(handle_, &src, &dst), expected);
        else
            expectStatus("WRPC_CorrectRows (refused)", WRPC_CorrectRows(handle_, &src, &dst, first, count),
                         expected);
    }

    // One change of r's frame that correction must refuse, by its rules.
    void refusedFrames(const Record& r) {
        WRPCImage src = r.src, dst = r.dst;
        src.planeY = src.planeU = src.planeV = dst.planeY = dst.planeU = dst.planeV = gForbidden;
        const Rows luma = rowsOf(dst, 0);
        switch (r.frameChange % 8) {
            case 0: ++src.width; return refusedFrame(src, dst, WRPC_ERR_GEOMETRY_MISMATCH);
            case 1: --dst.height; return refusedFrame(src, dst, WRPC_ERR_GEOMETRY_MISMATCH);
            case 2:
                src.strideY =
                    static_cast<int32_t>(static_cast<uint32_t>(src.strideY) + 1 + r.frameChange / 8);
                return refusedFrame(src, dst, WRPC_ERR_GEOMETRY_MISMATCH);
            case 3:
                src.format = dst.format = src.format % (WRPC_FORMAT_COUNT - 1) + 1;
                return refusedFrame(src, dst, WRPC_ERR_FORMAT);
            case 4:
                dst.strideY = static_cast<int32_t>(luma.bytes - 1);
                return refusedFrame(src, dst, WRPC_ERR_STRIDE);
            case 5: {
                // The planes of the format, one of them null.
                uint8_t** planes[] = {&src.planeY, &dst.planeY, &src.planeU,
                                      &dst.planeU, &src.planeV, &dst.planeV};
                const int32_t used = 2 * std::max<int32_t>(1, planeCount(r.dst));
                *planes[r.frameChange / 8 % used] = nullptr;
                return refusedFrame(src, dst, WRPC_ERR_NULL);
            }
            case 6:  // a band on an odd row, or past the output
                if (r.dst.height < 2) return refusedFrame(src, dst, WRPC_ERR_ROWS, 0, r.dst.height + 1);
                return refusedFrame(src, dst, WRPC_ERR_ROWS, 1, 1);
            default:
                return refusedFrame(src, dst, WRPC_ERR_ROWS, 0, r.dst.height + 1 + r.frameChange / 8);
        }
    }

    // The planes of a record are its own (r is one of frames_).
    Arena& arenaOf(const Record& r) const { return *gArenas[&r - frames_]; }

    void expectSourcesIntact(const Record& r, int side, const char* calls) const {
        if (!arenaOf(r).sourcesIntact(side, data_, size_)) fail("%s wrote into a source plane", calls);
    }

    static int32_t planeCount(const WRPCImage& image) {
        int32_t count = 0;
        for (int32_t p = 0; p < kPlanes; ++p) count += !rowsOf(image, p).empty();
        return count;
    }

    WRPCHandle* handle_;
    WRPCHandle* prepared_;
    const uint8_t* data_;
    size_t size_;
    Record frames_[kRecords];  // the records with output strides a frame may have
    const Record* committed_ = nullptr;
    std::vector<uint8_t> expected_;
};

bool capacityAccepted(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= WRPC_MAX_SIDE && height <= WRPC_MAX_SIDE &&
           int64_t{width} * height <= WRPC_MAX_AREA;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    void* page = mmap(nullptr, kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) fail("cannot map the forbidden page");
    gForbidden = static_cast<uint8_t*>(page);
    gTrace = std::getenv("WRPC_FUZZ_TRACE") != nullptr;
    for (Arena*& arena : gArenas) arena = new Arena;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t planeBytes = size > kParameterBytes ? size - kParameterBytes : 0;
    BlockReader reader(data + planeBytes, size - planeBytes);
    // Capacities large enough for most outputs, and the edges.
    const uint16_t rawW = reader.read<uint16_t>(), rawH = reader.read<uint16_t>();
    const int32_t capacityW = (rawW & 7) == 0 ? decodedSize(rawW, 32) : 1 + (rawW >> 3) % 32;
    const int32_t capacityH = (rawH & 7) == 0 ? decodedSize(rawH, 32) : 1 + (rawH >> 3) % 32;
    Record records[kRecords];
    for (Record& r : records) r = readRecord(reader);

    WRPCHandle* const untouched = reinterpret_cast<WRPCHandle*>(gForbidden);
    WRPCHandle* handle = untouched;
    expectStatus("WRPC_Create(.., null)", WRPC_Create(capacityW, capacityH, nullptr), WRPC_ERR_NULL);
    const bool accepted = capacityAccepted(capacityW, capacityH);
    // Capacities near the largest side take many megabytes of maps, whose
    // clearing would dominate the run; the unit suite creates them.
    if (accepted && int64_t{capacityW} * capacityH > 65536) return 0;
    const int32_t created = WRPC_Create(capacityW, capacityH, &handle);
    expectStatus("WRPC_Create", created, accepted ? WRPC_OK : WRPC_ERR_CAPACITY);
    if (created != WRPC_OK) {
        if (handle != untouched) fail("a refused creation wrote the handle");
        return 0;
    }
    WRPCHandle* prepared = nullptr;
    expectStatus("WRPC_Create (second)", WRPC_Create(capacityW, capacityH, &prepared), WRPC_OK);

    // Null pointers, before and after a configuration attempt.
    const Record& r = records[0];
    expectStatus("WRPC_Configure(null handle)",
                 WRPC_Configure(nullptr, &r.src, &r.dst, &r.lens, &r.view, &r.sampling), WRPC_ERR_NULL);
    expectStatus("WRPC_Configure(null view)",
                 WRPC_Configure(handle, &r.src, &r.dst, &r.lens, nullptr, &r.sampling), WRPC_ERR_NULL);
    expectStatus("WRPC_Correct(null)", WRPC_Correct(handle, nullptr, nullptr), WRPC_ERR_NULL);
    expectStatus("WRPC_BuildRows(not configured)", WRPC_BuildRows(handle, 0, 0), WRPC_ERR_NOT_CONFIGURED);

    ++gInputCount;
    InputRun(handle, prepared, data, planeBytes).run(records);
    WRPC_Destroy(prepared);
    WRPC_Destroy(handle);
    return 0;
}
