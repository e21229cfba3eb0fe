/*
 * Turns a bilinear map into output rows, for one byte plane or for interleaved byte pairs. The row
 * walk splits each row by its span: fill on both sides, and between them either a dense run, which
 * the vectors start and scalar code finishes, or a run tested entry by entry. A second walk
 * ignores the spans and tests every entry, as the plain reference for the first. Both end in the
 * same scalar blend, so the two can differ only through the spans, the dense flags or the vectors.
 */
#include "kernels_bilinear.h"

#include <cstring>

#include "kernels_bilinear_simd.h"

namespace wrp {

namespace {

// Sample `step` bytes to the right of a neighbourhood's top-left at `p`.
template <int Step>
inline uint8_t sampleAt(const uint8_t* p, std::ptrdiff_t inStride, uint32_t weights) {
    // All four corners are read even where a weight is 0, so the right column and bottom row must
    // exist for every entry. Corners 10, 20 over 30, 40 with wx 512 and wy 256 give rows of 960
    // and 2240 (15 and 35 in 1/64ths), then 960 * 768 + 2240 * 256 = 1310720, which comes to 20.
    return blendBytes(p[0], p[Step], p[inStride], p[inStride + Step], weights);
}

// The samples of a run of entries none of which is fill (Pairs: two bytes each).
template <bool Pairs>
void copyRun(const int32_t* entry, const uint32_t* weights, int32_t count, const uint8_t* in,
             std::ptrdiff_t inStride, uint8_t* out) {
    for (int32_t x = 0; x < count; ++x) {
        const uint8_t* p = in + entry[x];
        if (Pairs) {
            out[2 * x] = sampleAt<2>(p, inStride, weights[x]);
            // The pair's second byte has its own four corners one byte on, under the same weights.
            out[2 * x + 1] = sampleAt<2>(p + 1, inStride, weights[x]);
        } else {
            out[x] = sampleAt<1>(p, inStride, weights[x]);
        }
    }
}

// The same with a test per sample.
template <bool Pairs>
void copyRunWithTests(const int32_t* entry, const uint32_t* weights, int32_t count, const uint8_t* in,
                      std::ptrdiff_t inStride, uint8_t* out, uint8_t fill0, uint8_t fill1) {
    for (int32_t x = 0; x < count; ++x) {
        // Tested before any address is formed, because the fill entry is no offset into the plane.
        if (entry[x] == kFillEntry) {
            if (Pairs) {
                out[2 * x] = fill0;
                out[2 * x + 1] = fill1;
            } else {
                out[x] = fill0;
            }
        } else {
            // A run of one, so tested samples get the same arithmetic as a dense run's tail.
            copyRun<Pairs>(entry + x, weights + x, 1, in, inStride, Pairs ? out + 2 * x : out + x);
        }
    }
}

// The C forms of the dense runs' vectors: none, copyRun takes the whole run.
int32_t bilinearPlaneVectors_C(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                               uint8_t*) {
    return 0;
}
int32_t bilinearPairsVectors_C(const int32_t*, const uint32_t*, int32_t, const uint8_t*, std::ptrdiff_t,
                               uint8_t*) {
    return 0;
}

// SSE2's form serves the wider levels too; NEON has its own.
constexpr KernelForms<BilinearRunVectors> kBilinearPlaneVectors = {
    bilinearPlaneVectors_C,
    WRP_COPY_FORM(bilinearPlaneVectors_SSE2, bilinearPlaneVectors_C),
    WRP_COPY_FORM(bilinearPlaneVectors_SSE2, bilinearPlaneVectors_C),
    WRP_COPY_FORM(bilinearPlaneVectors_SSE2, bilinearPlaneVectors_C),
    WRP_NEON_FORM(bilinearPlaneVectors_NEON, bilinearPlaneVectors_C),
};
// Slots stand in the same order as in the planar table, since one level indexes either.
constexpr KernelForms<BilinearRunVectors> kBilinearPairsVectors = {
    bilinearPairsVectors_C,
    WRP_COPY_FORM(bilinearPairsVectors_SSE2, bilinearPairsVectors_C),
    WRP_COPY_FORM(bilinearPairsVectors_SSE2, bilinearPairsVectors_C),
    WRP_COPY_FORM(bilinearPairsVectors_SSE2, bilinearPairsVectors_C),
    WRP_NEON_FORM(bilinearPairsVectors_NEON, bilinearPairsVectors_C),
};

// A run without fill entries: the level's vectors (eight planar samples or
// four pairs at a time), copyRun for the tail.
template <bool Pairs>
void copyDenseRun(const int32_t* entry, const uint32_t* weights, int32_t count, const uint8_t* in,
                  std::ptrdiff_t inStride, uint8_t* out, SimdLevel level) {
    const BilinearRunVectors vectors =
        kernelForLevel(Pairs ? kBilinearPairsVectors : kBilinearPlaneVectors, level);
    const int32_t done = vectors(entry, weights, count, in, inStride, out);
    // With 21 planar samples the NEON form does 16 and this does 5; with the C form done is 0 and
    // this does all 21. Pairs advance the output by two bytes per entry.
    copyRun<Pairs>(entry + done, weights + done, count - done, in, inStride, out + (Pairs ? 2 : 1) * done);
}

template <bool Pairs>
void fillRun(uint8_t* out, int32_t count, uint8_t fill0, uint8_t fill1) {
    // Empty margins are normal; a negative count would become a huge size in memset.
    if (count <= 0) return;
    if (!Pairs) {
        std::memset(out, fill0, static_cast<std::size_t>(count));
        return;
    }
    for (int32_t x = 0; x < count; ++x) {
        out[2 * x] = fill0;
        out[2 * x + 1] = fill1;
    }
}

template <bool Pairs>
void copyRows(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out,
              std::ptrdiff_t outStride, uint8_t fill0, uint8_t fill1) {
    constexpr int32_t bytes = Pairs ? 2 : 1;
    const int32_t width = map.width;
    const int32_t* entry = map.entries;
    const uint32_t* weights = map.weights;
    for (int32_t y = 0; y < map.rows; ++y, out += outStride, entry += width, weights += width) {
        // Span bounds count entries, not bytes: width 8 with span 2..6 fills 0 and 1, copies 2 to
        // 5, and fills 6 and 7.
        const RowSpan s = map.spans[y];
        const int32_t count = s.end - s.begin;
        fillRun<Pairs>(out, s.begin, fill0, fill1);
        // The dense path never looks for the fill entry, so a span flagged dense must hold none.
        if (s.dense)
            copyDenseRun<Pairs>(entry + s.begin, weights + s.begin, count, in, inStride,
                                out + bytes * s.begin, map.level);
        else
            copyRunWithTests<Pairs>(entry + s.begin, weights + s.begin, count, in, inStride,
                                    out + bytes * s.begin, fill0, fill1);
        fillRun<Pairs>(out + bytes * s.end, width - s.end, fill0, fill1);
    }
}

// Reads neither spans nor level. It matches copyRows only while every entry outside a span is the
// fill entry.
template <bool Pairs>
void copyRowsSampleBySample(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                            uint8_t* out, std::ptrdiff_t outStride, uint8_t fill0, uint8_t fill1) {
    for (int32_t y = 0; y < map.rows; ++y) {
        // Widened before multiplying, as row times width can pass 32 bits on a large map.
        const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(y) * map.width;
        copyRunWithTests<Pairs>(map.entries + first, map.weights + first, map.width, in, inStride,
                                out + y * outStride, fill0, fill1);
    }
}

}  // namespace

void copyPlaneBilinear(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out,
                       std::ptrdiff_t outStride, uint8_t fill) {
    copyRows<false>(map, in, inStride, out, outStride, fill, fill);
}

// Width counts pairs here, so each output row takes 2 * width bytes.
void copyPairsBilinear(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride, uint8_t* out,
                       std::ptrdiff_t outStride, uint8_t fill0, uint8_t fill1) {
    copyRows<true>(map, in, inStride, out, outStride, fill0, fill1);
}

void copyPlaneBilinearSampleBySample(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                                     uint8_t* out, std::ptrdiff_t outStride, uint8_t fill) {
    copyRowsSampleBySample<false>(map, in, inStride, out, outStride, fill, fill);
}

void copyPairsBilinearSampleBySample(const BilinearMapRows& map, const uint8_t* in, std::ptrdiff_t inStride,
                                     uint8_t* out, std::ptrdiff_t outStride, uint8_t fill0, uint8_t fill1) {
    copyRowsSampleBySample<true>(map, in, inStride, out, outStride, fill0, fill1);
}

}  // namespace wrp
