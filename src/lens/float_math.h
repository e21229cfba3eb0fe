// The float32 building blocks of the row loops and of the lens models' vector
// forms: selects through the bits instead of branches, and the polynomials that
// stand in for atan and sin. Everything here has internal linkage: it is built
// once per instruction set (rows_*.cpp), and no out-of-line copy built for one
// may be picked by the linker for another.
#pragma once

#include <cstdint>
#include <cstring>

// The vector forms are small functions called inside the row loops; a loop
// vectorises only once they are inlined, which the compiler may decline for
// code it guesses to be cold (a deep dispatch over the lens and view tables).
#define WRP_LENS_INLINE inline __attribute__((always_inline))

namespace wrp::lens {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.57079632679490f;

// c ? a : b through the bits. The compiler would otherwise keep a branch
// around floating-point work it may not execute speculatively (it could trap),
// and not vectorise the loop.
WRP_LENS_INLINE float choose(bool c, float a, float b) {
    uint32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    const uint32_t mask = 0u - static_cast<uint32_t>(c);
    const uint32_t r = (ia & mask) | (ib & ~mask);
    float out;
    std::memcpy(&out, &r, 4);
    return out;
}
WRP_LENS_INLINE float minOf(float a, float b) { return choose(b < a, b, a); }
WRP_LENS_INLINE float maxOf(float a, float b) { return choose(a < b, b, a); }
WRP_LENS_INLINE float absOf(float a) { return __builtin_fabsf(a); }

// atan(a) / a of a^2 = t for a in [0, 1]: a near-minimax polynomial, error of
// atan below 2e-7 rad. Estrin's scheme: a shorter chain of dependent
// operations than Horner's.
WRP_LENS_INLINE float atanOverArg(float t) {
    const float t2 = t * t;
    const float t4 = t2 * t2;
    const float p01 = 0.99999994f - 0.333320946f * t;
    const float p23 = 0.199713796f - 0.140294418f * t;
    const float p45 = 0.0994281322f - 0.0599054284f * t;
    const float p67 = 0.0245576054f - 0.00478058495f * t;
    return (p01 + t2 * p23) + t4 * (p45 + t2 * p67);
}

// sin(x) for x in [-pi/2, pi/2], error below 2e-7.
WRP_LENS_INLINE float sinHalfTurn(float x) {
    const float t = x * x;
    float p = 2.6052287e-06f;
    p = p * t - 0.000198090769f;
    p = p * t + 0.00833305065f;
    p = p * t - 0.166666582f;
    return (p * t + 1.0f) * x;
}

// sin and cos of lon in [-pi, pi] from one polynomial.
WRP_LENS_INLINE void sinCosHalfCircle(float lon, float& sinLon, float& cosLon) {
    const float fromSide = kHalfPi - absOf(lon);  // in [-pi/2, pi/2]
    cosLon = sinHalfTurn(fromSide);
    sinLon = __builtin_copysignf(sinHalfTurn(kHalfPi - absOf(fromSide)), lon);
}

// theta / h for the ray (x, y, z) with h^2 = x^2 + y^2, n = |ray|, d = n + z.
// With e = sqrt(d^2 + h^2), tan(theta / 4) = h / (d + e), which stays in
// [0, 1] for every field below 360 degrees: one polynomial, no branch, no
// sqrt of h^2. Near the axis this tends to 1 / n.
WRP_LENS_INLINE float thetaOverH(float h2, float d) {
    const float inv = 1.0f / (d + __builtin_sqrtf(d * d + h2));
    return 4.0f * atanOverArg(h2 * inv * inv) * inv;
}

// The same for fields up to 180 degrees: tan(theta / 2) = h / d is in [0, 1]
// for every ray that can hit, and needs no second square root.
WRP_LENS_INLINE float thetaOverHNarrow(float h2, float d) {
    const float inv = 1.0f / maxOf(d, 1e-30f);
    return 2.0f * atanOverArg(h2 * inv * inv) * inv;
}

// 0 for a hit, NaN for a miss: added to a position, it blanks it.
WRP_LENS_INLINE float missTerm(bool hit) {
    const uint32_t bits = hit ? 0u : 0x7fc00000u;
    float out;
    std::memcpy(&out, &bits, 4);
    return out;
}

}  // namespace
}  // namespace wrp::lens
