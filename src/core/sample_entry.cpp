// Dispatch of the entry rule's row forms: the vectors of the level
// (sample_entry_simd.inl) where the plane fits them, the C form for the rest.
#include "core/sample_entry.h"

#include "core/sample_entry_simd.h"

namespace wrp {

namespace {

// A zero argument has no answer: the builtin is undefined for it and the loop would never end.
// span() calls this only once a sample has been tallied, when firstBits and lastBits are nonzero.
int32_t lowestBit(uint32_t bits) {  // bits != 0
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctz(bits);
#else
    int32_t n = 0;
    while (!(bits & 1u)) bits >>= 1, ++n;
    return n;
#endif
}

// For bits 0110, 29 zeros lead, so the result is 31 - 29 = 2.
int32_t highestBit(uint32_t bits) {  // bits != 0
#if defined(__GNUC__) || defined(__clang__)
    return 31 - __builtin_clz(bits);
#else
    int32_t n = 31;
    while (!(bits & 0x80000000u)) bits <<= 1, --n;
    return n;
#endif
}

// The bounds are the signed 16-bit range. A plane beyond them leaves `done` at 0, so the C form
// writes the whole run.
bool vectorsFit(const PlaneLayout& p) {
    return p.width <= 32767 && p.height <= 32767 && p.stride >= -32768 && p.stride <= 32767;
}

// The C forms write no vectors: the whole run goes to the row forms.
int32_t nearestEntryVectors_C(const PlaneLayout&, const float*, const float*, float, int32_t, int32_t*,
                              SpanTally&) {
    return 0;
}
int32_t bilinearEntryVectors_C(const PlaneLayout&, const float*, const float*, float, int32_t, int32_t*,
                               uint32_t*, SpanTally&) {
    return 0;
}

constexpr KernelForms<NearestEntryVectors> kNearestEntryVectors = WRP_KERNEL_FORMS(nearestEntryVectors);

constexpr KernelForms<BilinearEntryVectors> kBilinearEntryVectors = WRP_KERNEL_FORMS(bilinearEntryVectors);

}  // namespace

void SpanTally::addEntries(const int32_t* entries, int32_t count) {
    for (int32_t n = 0; n < count; ++n) {
        const bool sample = entries[n] != kFillEntry;
        // One lane per group, so the column is `next` itself and only bit 0 is ever set.
        addGroup(sample ? 1u : 0u, 1);
        samples += sample;
    }
}

RowSpan SpanTally::span(int32_t width) const {
    if (samples == 0) return {width, width, 1};
    // Groups at columns 8 (bits 1100) and 16 (bits 0011) give begin 8 + 2 = 10 and end 16 + 1 + 1
    // = 18, one past the last sample.
    const int32_t begin = firstAt + lowestBit(firstBits), end = lastAt + highestBit(lastBits) + 1;
    // Eight samples in 10..18 leave no gap, giving 1; fewer mean fill entries between them, giving
    // 0.
    return {begin, end, samples == end - begin ? 1 : 0};
}

void nearestEntriesOfRow(const PlaneLayout& plane, const float* X, const float* Y, float scale, int32_t count,
                         int32_t* entries, SpanTally& tally, SimdLevel level) {
    int32_t done = 0;
    if (vectorsFit(plane))
        done = kernelForLevel(kNearestEntryVectors, level)(plane, X, Y, scale, count, entries, tally);
    nearestEntriesOfRow_C(plane, X + done, Y + done, scale, count - done, entries + done);
    // Comes after the vectors' tally, since addEntries counts columns on from `next`.
    tally.addEntries(entries + done, count - done);
}

void bilinearEntriesOfRow(const PlaneLayout& plane, const float* X, const float* Y, float scale,
                          int32_t count, int32_t* entries, uint32_t* weights, SpanTally& tally,
                          SimdLevel level) {
    int32_t done = 0;
    if (vectorsFit(plane))
        done =
            kernelForLevel(kBilinearEntryVectors, level)(plane, X, Y, scale, count, entries, weights, tally);
    // Weights advance with the entries, keeping both arrays in step with the positions.
    bilinearEntriesOfRow_C(plane, X + done, Y + done, scale, count - done, entries + done, weights + done);
    tally.addEntries(entries + done, count - done);
}

}  // namespace wrp
