// Radial correction (modes 9-11): each output pixel samples the source in the
// direction in which it lies from the output centre, at the source distance
// rs = R*sin(radialScale*atan(rd*zoom/R)) from the fisheye centre, where rd is
// its distance from the output centre. Both angles stay in double from their
// arctangent into the sine and cosine that use them, and the sine of the
// distance is scaled by R in double before its one rounding to float32.
#include <cmath>
#include <cstdint>
#include <limits>

#include "generators.h"
#include "core/map_entry.h"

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

struct RadialGeometry {
    float radius, cx, cy, zoom;
    double radiusWide, radialScaleWide;

    explicit RadialGeometry(const CorrectionContext& ctx)
        : radius(static_cast<float>(ctx.radius)), cx(static_cast<float>(ctx.centerX)),
          cy(static_cast<float>(ctx.centerY)), zoom(ctx.zoom),
          radiusWide(static_cast<double>(radius)),
          radialScaleWide(static_cast<double>(ctx.radialScale)) {}

    // rs: the source distance from the fisheye centre.
    float sourceDistance(float dx, float dySquared) const {
        const float rd = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dySquared)));
        const float a = (rd * zoom) / radius;
        const double theta = std::atan(static_cast<double>(a));
        return static_cast<float>(std::sin(theta * radialScaleWide) * radiusWide);
    }

    // The cosine and sine of phi, the direction of (dx, dy). The addend
    // leaves every non-zero offset as it is (offsets are whole or half
    // pixels), so (-dx, -dy) divides to the very same quotient as (dx, dy),
    // and (-dx, dy) to the same as (dx, -dy): those pairs share phi whatever
    // the C library's atan does with a negated argument.
    Direction direction(float dx, float dy) const {
        const float q = dy / (dx + kSmallestNormalFloat);
        const double phi = std::atan(static_cast<double>(q));
        return Direction{static_cast<float>(std::cos(phi)), static_cast<float>(std::sin(phi))};
    }

    // Turns rs into the direction of (dx, dy) and stores the sample.
    template <ChromaLayout Layout>
    void store(const MapWriter& m, int32_t x, int32_t y, float dx, float dy, Direction d, float rs) const {
        float ox = d.cosPhi * rs;
        float oy = d.sinPhi * rs;
        // cos(phi) >= 0 and sin(phi) has the sign of q: turn each offset
        // toward the side of the centre on which the pixel lies.
        if ((dx < 0.0f && ox > 0.0f) || (dx > 0.0f && ox < 0.0f)) ox = 0.0f - ox;
        if ((dy < 0.0f && oy > 0.0f) || (dy > 0.0f && oy < 0.0f)) oy = 0.0f - oy;
        storePosition<Layout>(m, x, y, ox + cx, oy + cy);
    }
};

}  // namespace

// Each pixel with a mirror partner across the output's centre lines is
// visited once for its quarter of up to four pixels, which share rs; the
// pixels opposite each other through the centre share the direction too.
template <ChromaLayout Layout>
void buildRadialMaps(const CorrectionContext& ctx, SimdLevel level) {
    const MapWriter m(ctx, level);
    const RadialGeometry g(ctx);
    const int32_t W = ctx.dstWidth, H = ctx.dstHeight;
    const float halfWidth = static_cast<float>(W) * 0.5f;
    const float halfHeight = static_cast<float>(H) * 0.5f;

    for (int32_t y = 0; y < H; ++y) {
        const int32_t yMirror = mirrorPartner(y, H, halfHeight);
        if (yMirror >= 0 && yMirror < y) continue;  // written with its partner
        const float dy = centreOffset(y, halfHeight);
        const float dyMirror = -dy;
        const float dySquared = dy * dy;
        for (int32_t x = 0; x < W; ++x) {
            const int32_t xMirror = mirrorPartner(x, W, halfWidth);
            if (xMirror >= 0 && xMirror < x) continue;
            const float dx = centreOffset(x, halfWidth);
            const float dxMirror = -dx;
            const float rs = g.sourceDistance(dx, dySquared);
            const Direction d = g.direction(dx, dy);
            g.store<Layout>(m, x, y, dx, dy, d, rs);
            if (xMirror >= 0) {
                const Direction dMirrored = g.direction(dxMirror, dy);
                g.store<Layout>(m, xMirror, y, dxMirror, dy, dMirrored, rs);
                if (yMirror >= 0) {
                    g.store<Layout>(m, x, yMirror, dx, dyMirror, dMirrored, rs);
                    g.store<Layout>(m, xMirror, yMirror, dxMirror, dyMirror, d, rs);
                }
            } else if (yMirror >= 0) {
                g.store<Layout>(m, x, yMirror, dx, dyMirror, g.direction(dx, dyMirror), rs);
            }
        }
    }
}

template void buildRadialMaps<ChromaLayout::Planar>(const CorrectionContext&, SimdLevel);
template void buildRadialMaps<ChromaLayout::SemiPlanar>(const CorrectionContext&, SimdLevel);

}  // namespace wrp
