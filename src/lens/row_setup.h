// The contract between the knot planners (one per view kind, src/lens/views/)
// and the row loops (rows.h): per-row constants worked out in double, and how
// the loops take samples from them.
#pragma once

#include <cstdint>

namespace wrp::lens {

// Rows are planned in blocks of this many samples counted from the row's
// start, each block starting on a knot, so that every call on a row decides
// alike, whatever its chunks.
constexpr int32_t kBlock = 256;

// The widest knot spacing a planner gives.
constexpr int32_t kMaxKnotStep = 16;

struct RowSetup {
    // The rays of the row, in the lens's frame, in the form of its view kind
    // (view_trait.h):
    //   linear rays (flat views): ray of sample n = base + n * step;
    //   longitude rays (equirectangular, cylindrical): longitude of sample n =
    //   lon0 + n * lonStep, ray = base + sin(lon) * alongSin + cos(lon) * alongCos.
    float base[3];
    float step[3];
    float alongSin[3];
    float alongCos[3];
    float lon0;
    float lonStep;
    // The plan of the block: the lens formula is evaluated on every
    // knotStep-th sample (those whose index along the output row is a
    // multiple of knotStep; the first sample of the call is knotOffset past
    // one) and interpolated linearly in between; knotStep 1: on every sample.
    // reachesFieldEdge: some ray of the block may lie beyond the lens's field
    // (interpolated samples are then tested one by one); raysInFront: every
    // ray of the block (and its knots) lies within 90 degrees of the lens axis.
    int32_t knotStep;
    int32_t knotOffset;
    bool reachesFieldEdge;
    bool raysInFront;
};

}  // namespace wrp::lens
