// Radial correction (modes 9-11): each output pixel samples the source in the
// direction in which it lies from the output centre, at the source distance
// rs = R*sin(radialScale*atan(rd*zoom/R)) from the fisheye centre, where rd is
// its distance from the output centre. Both angles stay in double from their
// arctangent into the sine and cosine that use them, and the sine of the
// distance is scaled by R in double before its one rounding to float32.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/map_entry.h"
#include "generators.h"

namespace wrp {

namespace {

// Added to dx before dy is divided by it: it leaves every non-zero dx as it
// is, makes the quotient 0 (not 0/0) at the output centre and a huge number
// of the sign of dy elsewhere in the centre column. It is a float32 addend on
// purpose (a double one would widen the division); the build keeps IEEE
// semantics (-ffp-contract=off, no fast-math), so the sum is never dropped.
constexpr float kSmallestNormalFloat = 1.1754944e-38f;
static_assert(kSmallestNormalFloat == std::numeric_limits<float>::min(),
              "the addend is the smallest normal float32, 2^-126");

// Offset of output index i from the output centre.
float centreOffset(int32_t i, float half) { return static_cast<float>(i) - half; }

// The index whose offset from the centre is exactly the negation of i's, or
// -1. Mirrored pixels have bitwise equal squares of their offsets, so their
// whole distance chain (rd, a, theta, rs) is the same.
int32_t mirrorPartner(int32_t i, int32_t size, float half) {
    const int32_t j = size % 2 == 0 ? size - i : size - 1 - i;
    if (j < 0 || j >= size || j == i) return -1;
    return centreOffset(j, half) == -centreOffset(i, half) ? j : -1;
}

struct Direction {
    float cosPhi, sinPhi;  // rounded to float32
};

// 0 - v when v and the pixel's offset d lie on opposite sides of 0 (both
// non-zero numbers), v otherwise. Written on the bits, where 0 - v of a
// non-zero number is v with its sign flipped: integer selects vectorise,
// while comparisons of floats would be kept as branches (they may raise a
// floating-point exception).
inline float towardSideOf(float d, float v) {
    uint32_t dBits, vBits;
    std::memcpy(&dBits, &d, sizeof d);
    std::memcpy(&vBits, &v, sizeof v);
    auto nonZeroNumber = [](uint32_t bits) { return (bits & 0x7fffffffu) - 1u < 0x7f800000u; };
    const uint32_t signsDiffer = (dBits ^ vBits) & 0x80000000u;
    vBits ^= nonZeroNumber(dBits) && nonZeroNumber(vBits) ? signsDiffer : 0u;
    std::memcpy(&v, &vBits, sizeof v);
    return v;
}

// A source position in source pixels.
struct Position {
    float X, Y;
};

// The chain of one pixel in four steps: two of plain arithmetic, which
// vectorise, each followed by one of C library calls, which stay scalar.
struct RadialGeometry {
    float radius, cx, cy, zoom;
    double radiusWide, radialScaleWide;

    explicit RadialGeometry(const MapGeometry& ctx)
        : radius(static_cast<float>(ctx.radius)),
          cx(static_cast<float>(ctx.centerX)),
          cy(static_cast<float>(ctx.centerY)),
          zoom(ctx.zoom),
          radiusWide(static_cast<double>(radius)),
          radialScaleWide(static_cast<double>(ctx.radialScale)) {}

    // a = rd * zoom / R, from the output distance rd.
    float distanceRatio(float dx, float dySquared) const {
        const float rd = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dySquared)));
        return (rd * zoom) / radius;
    }

    // rs: the source distance from the fisheye centre.
    float sourceDistance(float distanceRatio) const {
        const double theta = std::atan(static_cast<double>(distanceRatio));
        return static_cast<float>(std::sin(theta * radialScaleWide) * radiusWide);
    }

    // q, whose arctangent is the direction phi of (dx, dy). The addend
    // leaves every non-zero offset as it is (offsets are whole or half
    // pixels), so (-dx, -dy) divides to the very same quotient as (dx, dy),
    // and (-dx, dy) to the same as (dx, -dy): those pairs share phi whatever
    // the C library's atan does with a negated argument.
    static float quotient(float dx, float dy) { return dy / (dx + kSmallestNormalFloat); }

    static Direction direction(float quotient) {
        const double phi = std::atan(static_cast<double>(quotient));
        return Direction{static_cast<float>(std::cos(phi)), static_cast<float>(std::sin(phi))};
    }

    // Turns rs into the direction of (dx, dy): the source position.
    Position position(float dx, float dy, float cosPhi, float sinPhi, float rs) const {
        float ox = cosPhi * rs;
        float oy = sinPhi * rs;
        // cos(phi) >= 0 and sin(phi) has the sign of q: turn each offset
        // toward the side of the centre on which the pixel lies.
        return Position{towardSideOf(dx, ox) + cx, towardSideOf(dy, oy) + cy};
    }
};

// One output row y and its mirror row (or -1): the offsets of the rows and
// the square they share.
struct RowPair {
    int32_t y, yMirror;
    float dy, dySquared;
};

// A pixel without a mirror column, and its mirror row's pixel.
template <ChromaLayout Layout>
void fillUnpairedColumn(const MapWriter& m, const RadialGeometry& g, const RowPair& r, int32_t x, float dx) {
    const float rs = g.sourceDistance(g.distanceRatio(dx, r.dySquared));
    const Direction d = RadialGeometry::direction(RadialGeometry::quotient(dx, r.dy));
    const Position p = g.position(dx, r.dy, d.cosPhi, d.sinPhi, rs);
    storePosition<Layout>(m, x, r.y, p.X, p.Y);
    if (r.yMirror < 0) return;
    const Direction dm = RadialGeometry::direction(RadialGeometry::quotient(dx, -r.dy));
    const Position pm = g.position(dx, -r.dy, dm.cosPhi, dm.sinPhi, rs);
    storePosition<Layout>(m, x, r.yMirror, pm.X, pm.Y);
}

constexpr int32_t kRun = 128;  // columns formed on the stack, then stored

// Pixel offsets whose quotients dy/dx are bitwise equal share their
// direction. When both sizes are even the offsets are whole pixels, and the
// pixel (2dx, 2dy) lies on the ray of (dx, dy): 2dy/2dx and dy/dx are the same
// real number, and a float division rounds that number once, so the two
// quotients are the same float (dx + 2^-126 is dx for every non-zero whole
// dx). Rows are visited in chains d, 2d, 4d, ... of their distance d from the
// centre row, and each row keeps the directions of its left half (column
// offset -k at index k) for the next row of its chain. That row reads index
// k/2 while it writes index k, with k falling along the row, so it never reads
// an index it has already overwritten. The quotients are compared as well, so
// a kept direction is only ever used for the very arguments it came from.
constexpr int32_t kKeptColumns = 512;  // 12 KiB; 1080p needs 480

struct KeptDirection {
    float q, qMirror;
    Direction d, dm;
};

struct DirectionChain {
    KeptDirection column[kKeptColumns + 1] = {};
    bool earlierRow = false;  // column[] holds the chain's previous row
    bool keep = false;        // the chain goes on: keep this row's columns
};

inline bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Columns x0 .. x0+count-1 and their mirror columns mirrorSum-x, in both
// rows of the pair: up to four pixels share each rs, and the pixels
// opposite each other through the centre share each direction. k0 is the
// whole offset -dx of x0 when the chain is in use.
template <ChromaLayout Layout>
void fillMirroredColumns(const MapWriter& m, const RadialGeometry& g, const RowPair& r, int32_t x0,
                         int32_t count, int32_t mirrorSum, float halfWidth, DirectionChain* chain,
                         int32_t k0) {
    float dx[kRun], ratio[kRun], q[kRun], qMirror[kRun];
    for (int32_t i = 0; i < count; ++i) {
        dx[i] = centreOffset(x0 + i, halfWidth);
        ratio[i] = g.distanceRatio(dx[i], r.dySquared);
        q[i] = RadialGeometry::quotient(dx[i], r.dy);
        qMirror[i] = RadialGeometry::quotient(-dx[i], r.dy);  // also that of (dx, -dy)
    }
    float rs[kRun], cosPhi[kRun], sinPhi[kRun], cosMirror[kRun], sinMirror[kRun];
    for (int32_t i = 0; i < count; ++i) {
        rs[i] = g.sourceDistance(ratio[i]);
        Direction d, dm;
        const int32_t k = k0 - i;
        const KeptDirection* earlier = chain && chain->earlierRow && k % 2 == 0 && k / 2 <= kKeptColumns
                                           ? &chain->column[k / 2]
                                           : nullptr;
        if (earlier && sameBits(earlier->q, q[i]) && sameBits(earlier->qMirror, qMirror[i])) {
            d = earlier->d;
            dm = earlier->dm;
        } else {
            d = RadialGeometry::direction(q[i]);
            dm = RadialGeometry::direction(qMirror[i]);
        }
        if (chain && chain->keep && k <= kKeptColumns)
            chain->column[k] = KeptDirection{q[i], qMirror[i], d, dm};
        cosPhi[i] = d.cosPhi;
        sinPhi[i] = d.sinPhi;
        cosMirror[i] = dm.cosPhi;
        sinMirror[i] = dm.sinPhi;
    }
    // The mirror columns run the other way: their run starts at the last.
    const int32_t mirrorStart = mirrorSum - (x0 + count - 1);
    float X[kRun] = {}, Y[kRun] = {};  // zeroed only to quiet a may-be-unset warning
    auto fill = [&](int32_t y, float dy, bool mirroredColumns, const float* c, const float* s) {
        if (mirroredColumns) {
            for (int32_t i = 0; i < count; ++i) {
                const Position p = g.position(-dx[i], dy, c[i], s[i], rs[i]);
                X[count - 1 - i] = p.X;
                Y[count - 1 - i] = p.Y;
            }
        } else {
            for (int32_t i = 0; i < count; ++i) {
                const Position p = g.position(dx[i], dy, c[i], s[i], rs[i]);
                X[i] = p.X;
                Y[i] = p.Y;
            }
        }
        storePositionRun<Layout>(m, y, mirroredColumns ? mirrorStart : x0, count, X, Y);
    };
    fill(r.y, r.dy, false, cosPhi, sinPhi);
    fill(r.y, r.dy, true, cosMirror, sinMirror);
    if (r.yMirror < 0) return;
    fill(r.yMirror, -r.dy, false, cosMirror, sinMirror);
    fill(r.yMirror, -r.dy, true, cosPhi, sinPhi);
}

// Row y and its mirror row. Each pixel with a mirror partner across the
// output's centre column is visited once for its pair, in runs of columns
// whose mirror columns form a run too.
template <ChromaLayout Layout>
void fillRowPair(const MapWriter& m, const RadialGeometry& g, int32_t y, int32_t W, int32_t H,
                 DirectionChain* chain) {
    const float halfWidth = static_cast<float>(W) * 0.5f;
    const float halfHeight = static_cast<float>(H) * 0.5f;
    const float dy = centreOffset(y, halfHeight);
    const RowPair r{y, mirrorPartner(y, H, halfHeight), dy, dy * dy};
    for (int32_t x = 0; x < W;) {
        const int32_t xMirror = mirrorPartner(x, W, halfWidth);
        if (xMirror >= 0 && xMirror < x) {  // written with its partner
            ++x;
            continue;
        }
        if (xMirror < 0) {
            fillUnpairedColumn<Layout>(m, g, r, x, centreOffset(x, halfWidth));
            ++x;
            continue;
        }
        const int32_t mirrorSum = x + xMirror;
        int32_t count = 1;
        // The run goes on while the next column's mirror column is its
        // partner too (the offsets negate exactly), up to the middle.
        while (count < kRun && x + count < mirrorSum - (x + count) &&
               centreOffset(mirrorSum - (x + count), halfWidth) == -centreOffset(x + count, halfWidth))
            ++count;
        fillMirroredColumns<Layout>(m, g, r, x, count, mirrorSum, halfWidth, chain, W / 2 - x);
        x += count;
    }
}

}  // namespace

// Each pixel with mirror partners across the output's centre lines is
// visited once for its quarter of up to four pixels.
template <ChromaLayout Layout>
void buildRadialMaps(const MapGeometry& ctx, SimdLevel level) {
    const MapWriter m(ctx, level);
    const RadialGeometry g(ctx);
    const int32_t W = ctx.dstWidth, H = ctx.dstHeight;
    if (W <= 0 || H <= 0) return;  // an output without pixels has no entries
    if (W % 2 != 0 || H % 2 != 0) {
        const float halfHeight = static_cast<float>(H) * 0.5f;
        for (int32_t y = 0; y < H; ++y) {
            const int32_t yMirror = mirrorPartner(y, H, halfHeight);
            if (yMirror < 0 || yMirror > y) fillRowPair<Layout>(m, g, y, W, H, nullptr);
        }
        return;
    }
    // Whole offsets: the centre row, then the rows above it (each with its
    // mirror row below) in chains of distance d, 2d, 4d, ... for odd d.
    const int32_t centreRow = H / 2;
    DirectionChain chain;
    fillRowPair<Layout>(m, g, centreRow, W, H, nullptr);
    for (int32_t odd = 1; odd <= centreRow; odd += 2)
        for (int32_t d = odd; d <= centreRow; d *= 2) {
            chain.earlierRow = d != odd;
            chain.keep = 2 * d <= centreRow;
            fillRowPair<Layout>(m, g, centreRow - d, W, H, &chain);
        }
}

template void buildRadialMaps<ChromaLayout::Planar>(const MapGeometry&, SimdLevel);
template void buildRadialMaps<ChromaLayout::SemiPlanar>(const MapGeometry&, SimdLevel);

}  // namespace wrp
