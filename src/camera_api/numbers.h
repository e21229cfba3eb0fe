// The camera library's public numbers (wrp_camera.h) beside the core values
// they stand for, one row each, checked when compiled: every lens model, view
// kind and mount has exactly one number and no number names two. A new lens
// model or view kind is a WRPC_LENS_* or WRPC_VIEW_* number in the header and
// a row here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lens/geometry.h"
#include "lens/lenses.h"
#include "lens/views.h"
#include "wrp_camera.h"

namespace wrp::camera {

template <typename Value>
struct PublicNumber {
    int32_t number;
    Value value;
};

constexpr PublicNumber<lens::LensProjection> kLensNumbers[] = {
    {WRPC_LENS_EQUIDISTANT, lens::LensProjection::Equidistant},
    {WRPC_LENS_EQUISOLID, lens::LensProjection::Equisolid},
    {WRPC_LENS_ORTHOGRAPHIC, lens::LensProjection::Orthographic},
    {WRPC_LENS_STEREOGRAPHIC, lens::LensProjection::Stereographic},
    {WRPC_LENS_KANNALA_BRANDT, lens::LensProjection::KannalaBrandt},
    {WRPC_LENS_DOUBLE_SPHERE, lens::LensProjection::DoubleSphere},
    {WRPC_LENS_EXTENDED_UNIFIED, lens::LensProjection::ExtendedUnified},
    {WRPC_LENS_UNIFIED, lens::LensProjection::Unified},
    {WRPC_LENS_FOV, lens::LensProjection::Fov},
    {WRPC_LENS_POLYNOMIAL, lens::LensProjection::Polynomial},
};

// Whether the rows give each of the values 0 .. valueCount - 1 exactly one
// number, and no number twice.
template <typename Value, size_t N>
constexpr bool oneNumberPerValue(const PublicNumber<Value> (&rows)[N], int32_t valueCount) {
    if (static_cast<int32_t>(N) != valueCount) return false;
    for (size_t i = 0; i < N; ++i) {
        const auto value = static_cast<int32_t>(rows[i].value);
        if (value < 0 || value >= valueCount) return false;
        for (size_t j = 0; j < i; ++j)
            if (rows[j].number == rows[i].number || rows[j].value == rows[i].value) return false;
    }
    return true;
}

static_assert(oneNumberPerValue(kLensNumbers, lens::Lenses::kCount),
              "every lens model of the lens table has one WRPC_LENS_* number");

// Views through the lens; WRPC_VIEW_MODE is the door's own (the mode generators).
constexpr PublicNumber<lens::ViewProjection> kViewNumbers[] = {
    {WRPC_VIEW_FLAT, lens::ViewProjection::Flat},
    {WRPC_VIEW_EQUIRECT, lens::ViewProjection::Equirectangular},
    {WRPC_VIEW_CYLINDRICAL, lens::ViewProjection::Cylindrical},
};
static_assert(oneNumberPerValue(kViewNumbers, lens::Views::kCount),
              "every view kind of the view table has one WRPC_VIEW_* number");

constexpr PublicNumber<lens::Mount> kMountNumbers[] = {
    {WRPC_MOUNT_FORWARD, lens::Mount::Forward},
    {WRPC_MOUNT_CEILING, lens::Mount::Ceiling},
    {WRPC_MOUNT_FLOOR, lens::Mount::Floor},
};
static_assert(oneNumberPerValue(kMountNumbers, lens::kMountCount), "every mount has one WRPC_MOUNT_* number");

// The row of a public number, or null.
template <typename Value, size_t N>
constexpr const PublicNumber<Value>* rowOfNumber(const PublicNumber<Value> (&rows)[N], int32_t number) {
    for (const PublicNumber<Value>& row : rows)
        if (row.number == number) return &row;
    return nullptr;
}

static_assert(rowOfNumber(kViewNumbers, WRPC_VIEW_MODE) == nullptr, "WRPC_VIEW_MODE names no lens view");

// The value of a public number; false for a number with no row.
template <typename Value, size_t N>
bool valueOfNumber(const PublicNumber<Value> (&rows)[N], int32_t number, Value& value) {
    const PublicNumber<Value>* row = rowOfNumber(rows, number);
    if (row != nullptr) value = row->value;
    return row != nullptr;
}

// A view kind this library knows: a view through the lens or a mode view.
inline bool isViewKind(int32_t kind) {
    return kind == WRPC_VIEW_MODE || rowOfNumber(kViewNumbers, kind) != nullptr;
}

}  // namespace wrp::camera
