/*
 * Builds, at compile time, a table that regroups each core pixel format into passes, a pass being
 * the components read through one image pointer on one grid. Static assertions stop the build if
 * the numbering or the pixel steps disagree with it. At run time formatLayout turns a public
 * format number into a pointer to its row, and the remaining functions derive grid sizes, plane
 * extents, black and kernel parameters by reading that row. Nothing here changes after
 * compilation, so no order of calls is needed.
 */
#include "formats.h"

namespace wrp::camera {

namespace {

// WRPC_FORMAT_n names row kFormatRows[n - 1].
constexpr PixelFormat kFormatRows[] = {
    PixelFormat::I420,   PixelFormat::YV12,  PixelFormat::NV12,    PixelFormat::NV21,    PixelFormat::NV16,
    PixelFormat::I422,   PixelFormat::I444,  PixelFormat::YUY2,    PixelFormat::UYVY,    PixelFormat::Gray8,
    PixelFormat::Rgb24,  PixelFormat::Bgr24, PixelFormat::Rgba,    PixelFormat::Bgra,    PixelFormat::Argb,
    PixelFormat::Abgr,   PixelFormat::P010,  PixelFormat::I420P10, PixelFormat::I422P10, PixelFormat::I444P10,
    PixelFormat::Gray16, PixelFormat::Rgb48, PixelFormat::Rgba64,
};
// Taken from the array itself, so a row added without its number, or the reverse, fails the next
// assertion.
constexpr int32_t kFormatCount = static_cast<int32_t>(sizeof kFormatRows / sizeof kFormatRows[0]);
static_assert(kFormatCount == WRPC_FORMAT_COUNT - 1, "every WRPC_FORMAT_* names a row");
// The count cannot notice two swapped rows; these spot checks catch a shift or swap that touches
// the formats named.
static_assert(kFormatRows[WRPC_FORMAT_I420 - 1] == PixelFormat::I420 &&
                  kFormatRows[WRPC_FORMAT_NV16 - 1] == PixelFormat::NV16 &&
                  kFormatRows[WRPC_FORMAT_YUY2 - 1] == PixelFormat::YUY2 &&
                  kFormatRows[WRPC_FORMAT_GRAY8 - 1] == PixelFormat::Gray8 &&
                  kFormatRows[WRPC_FORMAT_ABGR - 1] == PixelFormat::Abgr &&
                  kFormatRows[WRPC_FORMAT_P010 - 1] == PixelFormat::P010 &&
                  kFormatRows[WRPC_FORMAT_GRAY16 - 1] == PixelFormat::Gray16,
              "the numbers of wrp_camera.h and the rows agree");

// The image pointer a component's samples are read through: plane 0 is
// planeY; a second plane (pairs) planeU; of three planes, U's is planeU and
// V's planeV wherever the format stores them (YV12).
constexpr int32_t pointerOf(const PixelFormatDescriptor& d, int32_t component) {
    const int32_t plane = d.components[component].plane;
    if (plane == 0) return 0;
    // With two planes, both chroma components give pointer 1, so NV12 and NV21 read them as one
    // pair.
    return d.planeCount == 3 ? component : 1;
}

// 4:4:4 has both shifts 0, so its U and V stay on the luma grid and use the luma maps; 4:2:2
// passes through its horizontal shift alone.
constexpr bool onChromaGrid(const PixelFormatDescriptor& d, int32_t component) {
    return d.family == ColorFamily::Yuv && (component == 1 || component == 2) &&
           d.chromaShiftX + d.chromaShiftY > 0;
}

// The components read through one pointer on one grid form one pass.
constexpr FormatLayout layoutOf(const PixelFormatDescriptor& d) {
    // The zeroed passCount and pass counts are what the grouping below starts from.
    FormatLayout f{};
    // The address is kept, so the descriptor must have static storage, as a constexpr table
    // requires.
    f.descriptor = &d;
    f.sampleBytes = d.bytesPerSample;
    f.maxValue = (1 << d.bitsPerSample) - 1;
    f.valueShift = d.sampleShift;
    f.chromaShiftX = d.chromaShiftX;
    f.chromaShiftY = d.chromaShiftY;
    f.family = d.family;
    f.modeViews = chromaLayoutOf(d) != ChromaLayout::None;
    for (int32_t c = 0; c < d.componentCount; ++c) {
        const int32_t pointer = pointerOf(d, c);
        const bool chroma = onChromaGrid(d, c);
        // Finds the pass with this pointer and grid; p ends at passCount when there is none, and a
        // new pass opens there. YUY2 has one plane but two passes: Y on the luma grid, then U and
        // V together on the chroma grid.
        int32_t p = 0;
        while (p < f.passCount && !(f.passes[p].plane == pointer && f.passes[p].chromaGrid == chroma)) ++p;
        PlanePass& pass = f.passes[p];
        if (p == f.passCount) {
            ++f.passCount;
            pass.plane = pointer;
            pass.chromaGrid = chroma;
            pass.pixelBytes = d.components[c].stepBytes;
        }
        // Offsets and components are filled in step, so entry n of both describes the same sample,
        // whatever the byte order (V before U in NV21).
        pass.offsets[pass.count] = d.components[c].offsetBytes;
        pass.components[pass.count] = static_cast<Component>(c);
        ++pass.count;
    }
    return f;
}

// A pass records the step of its first component only, so the others must have the same one or
// they would be read from wrong bytes.
constexpr bool passesAreConsistent(const FormatLayout& f) {
    for (int32_t p = 0; p < f.passCount; ++p)
        for (int32_t c = 0; c < f.passes[p].count; ++c)
            if (f.descriptor->components[f.passes[p].components[c]].stepBytes != f.passes[p].pixelBytes)
                return false;
    return true;
}

// Wraps the array because a function cannot return a bare one.
struct LayoutTable {
    FormatLayout rows[kFormatCount];
};

constexpr LayoutTable layoutTable() {
    LayoutTable table{};
    for (int32_t i = 0; i < kFormatCount; ++i) table.rows[i] = layoutOf(describe(kFormatRows[i]));
    return table;
}

constexpr LayoutTable kLayouts = layoutTable();

constexpr bool allConsistent() {
    for (const FormatLayout& f : kLayouts.rows)
        if (!passesAreConsistent(f)) return false;
    return true;
}
// The samples of one pass share the pixel step the maps address them by.
static_assert(allConsistent(), "components read through one map share their step");

}  // namespace

const FormatLayout* formatLayout(int32_t format) {
    // Format numbers start at 1, so 0 is refused along with negative and too large ones.
    if (format < 1 || format > kFormatCount) return nullptr;
    return &kLayouts.rows[format - 1];
}

const PixelFormatDescriptor* describeFormat(int32_t format) {
    const FormatLayout* f = formatLayout(format);
    return f == nullptr ? nullptr : f->descriptor;
}

GridSize gridSize(const FormatLayout& f, bool chromaGrid, int32_t width, int32_t height) {
    if (!chromaGrid) return {width, height};
    // Sides round up: a 5 x 5 picture has a 3 x 3 chroma grid in 4:2:0 and 3 x 5 in 4:2:2.
    return {chromaSamples(width, f.chromaShiftX), chromaSamples(height, f.chromaShiftY)};
}

bool hasChromaGrid(const FormatLayout& f) {
    for (int32_t p = 0; p < f.passCount; ++p)
        if (f.passes[p].chromaGrid) return true;
    return false;
}

int32_t planeCount(const FormatLayout& f) {
    int32_t planes = 0;
    // Takes the highest pointer rather than the number of passes: YUY2's two passes both lie in
    // plane 0, giving 1.
    for (int32_t p = 0; p < f.passCount; ++p)
        if (f.passes[p].plane + 1 > planes) planes = f.passes[p].plane + 1;
    return planes;
}

int32_t strideOf(const WRPCImage& image, int32_t plane) {
    // `plane` must be 0 to 2; other values would fall through to V, here and in planeOf.
    return plane == 0 ? image.strideY : plane == 1 ? image.strideU : image.strideV;
}

uint8_t* planeOf(const WRPCImage& image, int32_t plane) {
    return plane == 0 ? image.planeY : plane == 1 ? image.planeU : image.planeV;
}

int32_t planeRowBytes(const FormatLayout& f, int32_t plane, int32_t width) {
    int32_t bytes = 0;
    for (int32_t p = 0; p < f.passCount; ++p) {
        const PlanePass& pass = f.passes[p];
        if (pass.plane != plane) continue;
        // Passes sharing a plane can reach differently far, so the longest counts: a YUY2 row 5
        // wide needs 5 * 2 = 10 bytes for Y but 3 * 4 = 12 for the chroma. The product is taken in
        // 64 bits and held at INT32_MAX.
        const int64_t row = int64_t{gridSize(f, pass.chromaGrid, width, 1).width} * pass.pixelBytes;
        if (row > bytes) bytes = row > INT32_MAX ? INT32_MAX : static_cast<int32_t>(row);
    }
    return bytes;
}

int32_t planeRows(const FormatLayout& f, int32_t plane, int32_t height) {
    // The first pass of the plane decides; passes sharing a plane, as in YUY2, have equally many
    // rows.
    for (int32_t p = 0; p < f.passCount; ++p)
        if (f.passes[p].plane == plane) return gridSize(f, f.passes[p].chromaGrid, 1, height).height;
    return 0;
}

void formatBlack(const FormatLayout& f, int32_t fill[3]) {
    if (f.family != ColorFamily::Yuv) {
        fill[0] = fill[1] = fill[2] = 0;
        return;
    }
    // 16 and 128 of 8 bits, scaled to the format's depth.
    const int32_t scale = (f.maxValue + 1) / 256;
    fill[0] = 16 * scale;
    fill[1] = fill[2] = 128 * scale;
}

PixelSamples pixelSamplesOf(const FormatLayout& f, const PlanePass& pass, const uint16_t fill[4]) {
    PixelSamples s{};
    s.sampleBytes = f.sampleBytes;
    s.pixelBytes = pass.pixelBytes;
    s.count = pass.count;
    s.valueShift = f.valueShift;
    for (int32_t c = 0; c < pass.count; ++c) {
        s.offsets[c] = pass.offsets[c];
        // `fill` is indexed by component, s.fill by place in the pass. P010's black luma 64 is
        // stored as 64 << 6 = 4096; its largest value, 1023 << 6 = 65472, still fits 16 bits.
        s.fill[c] = static_cast<uint16_t>(fill[pass.components[c]] << f.valueShift);
    }
    return s;
}

}  // namespace wrp::camera
