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
#include "map_entry.h"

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

}  // namespace

template <ChromaLayout Layout>
void buildRadialMaps(const CorrectionContext& ctx) {
    const MapWriter m(ctx);
    const float halfWidth = static_cast<float>(ctx.dstWidth) * 0.5f;
    const float halfHeight = static_cast<float>(ctx.dstHeight) * 0.5f;
    const float radius = static_cast<float>(ctx.radius);
    const float cx = static_cast<float>(ctx.centerX);
    const float cy = static_cast<float>(ctx.centerY);
    const float zoom = ctx.zoom;
    const double radiusWide = static_cast<double>(radius);
    const double radialScaleWide = static_cast<double>(ctx.radialScale);

    for (int32_t y = 0; y < ctx.dstHeight; ++y) {
        const float dy = static_cast<float>(y) - halfHeight;
        const float dySquared = dy * dy;
        for (int32_t x = 0; x < ctx.dstWidth; ++x) {
            const float dx = static_cast<float>(x) - halfWidth;
            const float rd = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dySquared)));
            const float a = (rd * zoom) / radius;
            const double theta = std::atan(static_cast<double>(a));
            const float rs = static_cast<float>(std::sin(theta * radialScaleWide) * radiusWide);

            const float q = dy / (dx + kSmallestNormalFloat);
            const double phi = std::atan(static_cast<double>(q));
            float ox = static_cast<float>(std::cos(phi)) * rs;
            float oy = static_cast<float>(std::sin(phi)) * rs;
            // cos(phi) >= 0 and sin(phi) has the sign of q: turn each offset
            // toward the side of the centre on which the pixel lies.
            if ((dx < 0.0f && ox > 0.0f) || (dx > 0.0f && ox < 0.0f)) ox = 0.0f - ox;
            if ((dy < 0.0f && oy > 0.0f) || (dy > 0.0f && oy < 0.0f)) oy = 0.0f - oy;

            storePosition<Layout>(m, x, y, ox + cx, oy + cy);
        }
    }
}

template void buildRadialMaps<ChromaLayout::Planar>(const CorrectionContext&);
template void buildRadialMaps<ChromaLayout::SemiPlanar>(const CorrectionContext&);

}  // namespace wrp
