#include "gallery_panels.h"

#include <algorithm>
#include <cmath>

#include "options.h"

namespace wrp_cli {

namespace {

int32_t even(int64_t value) { return std::max(2, static_cast<int32_t>(value) & ~1); }

// Aims at the point (u, v) of the circle (in radii from its centre, v
// down): the view point in percent of the frame, to a tenth of a percent.
void aimAt(CorrectionParams& params, const Circle& circle, Size source, double u, double v) {
    const auto percent = [](double at, int32_t side) {
        return std::clamp(std::round(1000.0 * at / side) / 10.0, 0.0, 100.0);
    };
    params.set("view-point", {percent(circle.centerX + u * circle.radius, source.width),
                              percent(circle.centerY + v * circle.radius, source.height)});
}

// Each mode at parameters that show its family at its best; modes that give
// identical maps share them.
std::vector<Shot> modeShots(Size source, const Circle& circle) {
    const int32_t shorter = std::min(source.width, source.height);
    std::vector<Shot> shots;
    for (int32_t mode = 0; mode < kModeCount; ++mode) {
        Shot shot;
        shot.file = modeFileStem(mode) + ".png";
        shot.title = std::to_string(mode) + "  " + WRPF_ModeFamily(mode);
        shot.variant = *WRPF_ModeVariant(mode) ? std::string(" \u00b7 ") + WRPF_ModeVariant(mode) : "";
        shot.target.mode = mode;
        shot.size = defaultOutputSize(mode, source);
        CorrectionParams& p = shot.params;
        if (mode <= 5) {
            // A ring as deep as the walls, its rows about as dense as its columns.
            p.set("radial-scale", {40});
            shot.size = mode <= 2 ? Size{even(2 * shorter), even(shorter / 3)}
                                  : Size{even(3 * shorter / 2), even(shorter / 2)};
        } else if (mode >= 9 && mode <= 11) {
            // The whole strength on a wide angle: a perspective view of what lies below the lens.
            p.set("radial-scale", {100});
            p.set("zoom", {150});
        }
        switch (mode) {
        case 12: aimAt(p, circle, source, 0, -0.52); break;                          // the exit, upright
        case 13: aimAt(p, circle, source, 0.82, 0), p.set("zoom", {85}); break;      // the window
        case 14: aimAt(p, circle, source, -0.28, 0.28), p.set("zoom", {70}); break;  // the pallet
        case 15: p.set("tilt", {-25}), p.set("pan", {-15}), p.set("zoom", {70}); break;  // the north-west floor
        case 16: p.set("tilt", {52}), p.set("zoom", {85}); break;  // the exit door
        case 17: p.set("tilt", {45}), p.set("zoom", {70}); break;  // the shelves, from above
        default: break;
        }
        if (!WRPF_Reads(&CorrectionParams::row("center"), mode, -1))
            shot.note = "takes no --center, --radius: its circle is the ellipse inscribed in the frame";
        shots.push_back(std::move(shot));
    }
    return shots;
}

Shot viewShot(const std::string& file, const std::string& title, size_t picture, int32_t kind, Size size) {
    Shot shot;
    shot.file = file;
    shot.title = title;
    shot.picture = picture;
    shot.target.viewKind = kind;
    shot.size = size;
    return shot;
}

bool isWide(Size size) { return size.width >= 4 * size.height; }

}  // namespace

Circle circleOf(const CorrectionParams& params, Size source) {
    const bool centered = !params.given("center");
    return {centered ? source.width / 2.0 : params.value("center", 0),
            centered ? source.height / 2.0 : params.value("center", 1),
            params.given("radius") ? params.value("radius") : std::min(source.width, source.height) / 2.0};
}

std::string sizeText(Size size) { return std::to_string(size.width) + "\u00d7" + std::to_string(size.height); }

// The camera views. `lensPictures` are the pictures of the lens row,
// `views` the one of the other rows.
std::vector<Row> viewRows(const std::vector<Picture>& pictures, const std::vector<size_t>& lensPictures,
                          size_t views) {
    constexpr int32_t kCeiling = WRPC_MOUNT_CEILING;
    std::vector<Row> rows(4);
    const auto add = [&](size_t row, Shot shot) {
        if (const auto lens = pictures[shot.picture].lens) shot.params.set("lens", {static_cast<double>(*lens)});
        rows[row].push_back(Panel{std::move(shot), WRPC_OK, {}});
    };
    // The same aim, the exit door, through every lens: the top row 3 degrees
    // below the horizon (a 90-degree 4:3 view is 73.7 degrees high), where
    // every lens still sees the room.
    for (size_t picture : lensPictures) {
        const char* lens = lensName(pictures[picture].lens.value_or(WRPC_LENS_EQUIDISTANT));
        Shot shot = viewShot(std::string("view-lens-") + lens + ".png", lens, picture, WRPC_VIEW_FLAT, {640, 480});
        shot.params.set("mount", {kCeiling});
        shot.params.set("pitch", {-40});
        add(0, std::move(shot));
    }
    Shot flat = viewShot("view-flat.png", "flat", views, WRPC_VIEW_FLAT, {640, 480});
    flat.variant = " \u00b7 toward the window";
    flat.params.set("mount", {kCeiling});
    flat.params.set("yaw", {90});
    flat.params.set("elevation", {-37});  // a shifted window: the walls' verticals stay upright
    add(1, std::move(flat));
    Shot equirect = viewShot("view-equirect.png", "equirect", views, WRPC_VIEW_EQUIRECT, {640, 640});
    equirect.variant = " \u00b7 the lens's field";
    equirect.params.set("fov", {180, 180});
    add(1, std::move(equirect));
    // Ceiling views slid below the horizon (the lens sees nothing above it)
    // rather than pitched, which would tilt the verticals.
    Shot cylinder = viewShot("view-cylindrical.png", "cylindrical", views, WRPC_VIEW_CYLINDRICAL, {640, 480});
    cylinder.variant = " \u00b7 half a turn";
    cylinder.params.set("mount", {kCeiling});
    cylinder.params.set("yaw", {180});
    cylinder.params.set("fov", {180, 80});
    cylinder.params.set("elevation", {-42});  // the top row 2 degrees below the horizon, off the rim
    add(1, std::move(cylinder));
    // Six pixels a degree both ways, from 5 degrees below the horizon (the
    // top row: the rim of a 180-degree circle is its edge, not the room) to
    // 5 above the nadir: the window slid down, the sphere not turned.
    Shot horizon = viewShot("view-horizon.png", "horizon panorama", views, WRPC_VIEW_EQUIRECT, {2160, 480});
    horizon.variant = " \u00b7 ceiling mount, a full turn";
    horizon.params.set("mount", {kCeiling});
    horizon.params.set("fov", {360, 80});
    horizon.params.set("elevation", {-45});
    add(2, std::move(horizon));
    for (int32_t interpolation : {WRPC_INTERP_NEAREST, WRPC_INTERP_BILINEAR}) {  // the exit sign, close
        const std::string name = interpolationName(interpolation);
        Shot crop = viewShot("view-" + name + ".png", name, views, WRPC_VIEW_FLAT, {200, 150});
        crop.variant = " \u00b7 shown 3\u00d7";
        crop.enlarge = 3;
        crop.params.set("mount", {kCeiling});
        crop.params.set("pitch", {-9});
        crop.params.set("fov", {14});
        crop.params.set("interp", {static_cast<double>(interpolation)});
        add(3, std::move(crop));
    }
    return rows;
}

// Three panels a row, one family each; a panorama has a row of its own, or
// it would be a sliver.
std::vector<Row> modeRows(Size source, const Circle& circle) {
    std::vector<Row> rows;
    for (Shot& shot : modeShots(source, circle)) {
        if (rows.empty() || rows.back().size() == kPanelsPerRow || isWide(shot.size) ||
            isWide(rows.back().back().shot.size))
            rows.emplace_back();
        rows.back().push_back(Panel{std::move(shot), WRPC_OK, {}});
    }
    return rows;
}

}  // namespace wrp_cli
