// Map generators, one family per source file. Each is a template over the
// chroma layout (chroma planes of their own, or interleaved pairs) and is
// instantiated for both in its own file. Generators read only the geometry
// and write only the first dstWidth*dstHeight luma and
// (dstWidth/2)*(dstHeight/2) chroma entries, through the map-entry rule at
// the given instruction-set level; every level stores the same entries.
#pragma once

#include <cstdint>

#include "core/cpu.h"
#include "core/map_geometry.h"
#include "virtual_camera.h"

namespace wrp {

// panorama.cpp: modes 0 and 1, and mode 2.
template <ChromaLayout Layout>
void buildPanoramaMaps(const MapGeometry& ctx, SimdLevel level);
template <ChromaLayout Layout>
void buildReversedPanoramaMaps(const MapGeometry& ctx, SimdLevel level);

// double_panorama.cpp: modes 3 and 4, and mode 5.
template <ChromaLayout Layout>
void buildDoublePanoramaMaps(const MapGeometry& ctx, SimdLevel level);
template <ChromaLayout Layout>
void buildReversedDoublePanoramaMaps(const MapGeometry& ctx, SimdLevel level);

// row_chord.cpp: modes 6, 7 and 8.
template <ChromaLayout Layout>
void buildRowChordMaps(const MapGeometry& ctx, SimdLevel level);

// radial.cpp: modes 9, 10 and 11.
template <ChromaLayout Layout>
void buildRadialMaps(const MapGeometry& ctx, SimdLevel level);

// virtual_camera.cpp: the camera aimed at the view point (modes 12, 13, 14).
// Returns false, before writing anything, when the view point is not a
// valid view.
template <ChromaLayout Layout>
bool buildVirtualCameraViewPointMaps(const MapGeometry& ctx, VirtualCameraGeometry geometry, SimdLevel level);

// virtual_camera.cpp: the camera aimed by tilt and pan (modes 15, 16, 17).
// Returns false, before writing anything, when the tilt or the pan is not
// finite.
template <ChromaLayout Layout>
bool buildVirtualCameraViewAngleMaps(const MapGeometry& ctx, VirtualCameraGeometry geometry, SimdLevel level);

}  // namespace wrp
