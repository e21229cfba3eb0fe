// Bilinear neighbourhoods at the rim of an image circle: a source sample
// whose centre lies outside the circle shows no picture (the dark surround of
// a circular fisheye), so a blend that reaches it darkens the rim into a ring
// or a dotted line. Near the rim the weights are moved onto the samples
// inside, along one axis or both (the separable weights of
// kernels_bilinear.h hold no other split), so that a flat picture stays flat
// up to its edge.
#pragma once

#include <cstdint>

#include "core/sample_entry.h"

namespace wrp {

// The circle in a plane's own pixels: an ellipse where chroma is subsampled
// along one axis only. Radii > 0.
struct RimEllipse {
    double centreX, centreY;
    double radiusX, radiusY;
};

// Rewrites the weights of the bilinear entries of a run (written by
// bilinearEntriesOfRow from the same positions X, Y, in plane pixels) whose
// neighbourhood reaches outside the ellipse: of the splits that give the
// samples outside no weight, the one nearest the bilinear weights, and where
// every sample lies outside, the innermost sample alone. Entries, and every
// neighbourhood wholly inside, are left as they are.
void keepBilinearTapsInside(const RimEllipse& rim, const PlaneLayout& plane, const float* X, const float* Y,
                            int32_t count, const int32_t* entries, uint32_t* weights);

}  // namespace wrp
