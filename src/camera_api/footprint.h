// Antialiasing's records built with a lens view's maps (core/footprint.h):
// for each run of output samples, the positions of their pixels' corners
// beside those of their centres, and from them each sample's box.
#pragma once

#include <cstdint>

#include "core/footprint.h"
#include "handle.h"

namespace wrp::camera {

// A grid's plane: its samples, the image circle in it, and the move from
// source luma positions into its pixels (as the grid's entries are built).
struct FootprintPlane {
    PlaneLayout plane;
    const RimEllipse* rim;
    float scaleX, offsetX, scaleY, offsetY;
    bool moved;
};

// The records of `count` output samples of one row whose centres gave X, Y
// (in the plane's pixels), the first centred at luma column firstCentreX,
// `stepX` apart, their pixels' bottom edge at luma row edgeY. Returns how
// many are the kernel's.
int32_t footprintsOfChunk(const lens::Geometry& geometry, const FootprintPlane& plane, double edgeY,
                          double firstCentreX, double stepX, int32_t count, const float* X, const float* Y,
                          SimdLevel level, FootprintBox* boxes);

// Marks what output grid row `row` needs (kFootprintRowKernel,
// kFootprintRowBoxes) on the output luma rows it covers (row << shift and
// the next, below outputRows); `shared`: added to their marks, else set.
void markFootprintRow(uint8_t* rows, int32_t row, int32_t shift, bool shared, int32_t outputRows,
                      int32_t kernelSamples, int32_t samples);

// A layout's rows: their marks from the records of the whole rows (luma
// rows firstRow .. firstRow + rowCount - 1 and their chroma rows).
void marksOfRows(const WRPCHandle& handle, int32_t firstRow, int32_t rowCount);

// The records of a rectangle of a layout (luma pixels, with its chroma) set to the kernel's.
void kernelRectangle(const WRPCHandle& handle, int32_t x, int32_t firstRow, int32_t width, int32_t rowCount);

// Whether a lens view's footprints may span more than a source pixel
// anywhere: sampled every 8 output pixels across and down (closer in an
// output below 128 a side), with a margin
// (an extent of 0.7). A view that magnifies throughout builds no records:
// its rows stay marked as the kernel's.
bool viewMayShrink(const Setup& setup);

// Every output luma row of the setup marked as the kernel's (before its build).
void showKernelEverywhere(const WRPCHandle& handle, const Setup& setup);

}  // namespace wrp::camera
