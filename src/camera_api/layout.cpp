// Layouts: several lens views in one output, each in its own rectangle of
// the one set of maps, so that a frame is still one pass of the kernels.
#include "handle.h"

namespace wrp::camera {

namespace {

struct Rectangle {
    int32_t x, y, width, height;
};

Rectangle rectangleOf(const WRPCLayoutView& v) { return {v.x, v.y, v.width, v.height}; }

// Inside the output, and on whole chroma samples where the format
// subsamples: an odd side only where it ends at the output's edge.
bool rectangleFits(const Rectangle& r, int32_t dstWidth, int32_t dstHeight, const FormatLayout& f) {
    if (r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0) return false;
    if (int64_t{r.x} + r.width > dstWidth || int64_t{r.y} + r.height > dstHeight) return false;
    const auto onGrid = [](int32_t start, int32_t size, int32_t limit, int32_t shift) {
        return shift == 0 || (start % 2 == 0 && (size % 2 == 0 || start + size == limit));
    };
    return onGrid(r.x, r.width, dstWidth, f.chromaShiftX) && onGrid(r.y, r.height, dstHeight, f.chromaShiftY);
}

bool overlap(const Rectangle& a, const Rectangle& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

int32_t checkRectangles(const WRPCLayoutView* views, int32_t viewCount, const Setup& setup) {
    for (int32_t v = 0; v < viewCount; ++v) {
        const Rectangle r = rectangleOf(views[v]);
        if (!rectangleFits(r, setup.dstWidth, setup.dstHeight, *setup.layout)) return WRPC_ERR_LAYOUT;
        for (int32_t w = 0; w < v; ++w)
            if (overlap(r, rectangleOf(views[w]))) return WRPC_ERR_LAYOUT;
    }
    return WRPC_OK;
}

bool isInterpolation(int32_t interpolation) {
    return interpolation == WRPC_INTERP_NEAREST || interpolation == WRPC_INTERP_BILINEAR;
}

}  // namespace

int32_t prepareLayout(WRPCHandle& handle, const Request& r, const WRPCLayoutView* views, int32_t viewCount) {
    if (views == nullptr) return WRPC_ERR_NULL;
    Setup setup;
    int32_t status = prepareFrames(handle, r, false, setup);
    if (status != WRPC_OK) return status;
    if (viewCount < 1 || viewCount > kMaxViews) return WRPC_ERR_LAYOUT;
    status = prepareLens(r.lens, setup);
    if (status != WRPC_OK) return status;
    for (int32_t v = 0; v < viewCount; ++v) {
        if (!isInterpolation(views[v].interpolation)) return WRPC_ERR_SAMPLING;
        if (views[v].interpolation == WRPC_INTERP_BILINEAR) setup.bilinear = true;
    }
    // Antialiased where a view is bilinear (or every view, asked so).
    setup.footprints = setup.antialias == WRPC_ANTIALIAS_ON ||
                       (setup.antialias == WRPC_ANTIALIAS_AUTO && setup.bilinear);
    // Each view's own checks against its rectangle's size, then the rectangles'.
    for (int32_t v = 0; v < viewCount; ++v) {
        const WRPCLayoutView& view = views[v];
        LayoutView& slot = setup.views[v];
        slot.bilinear = view.interpolation == WRPC_INTERP_BILINEAR;
        if (view.view.kind == WRPC_VIEW_MODE) return WRPC_ERR_VIEW;
        // A rectangle not positive is the layout's refusal, not the view's.
        if (view.width <= 0 || view.height <= 0) return WRPC_ERR_LAYOUT;
        status = prepareLensGeometry(view.view, setup.lens, *r.src, view.width, view.height, slot.bilinear,
                                     setup.mount, slot.geometry);
        if (status != WRPC_OK) return status;
        slot.x = view.x, slot.y = view.y, slot.width = view.width, slot.height = view.height;
    }
    status = checkRectangles(views, viewCount, setup);
    if (status != WRPC_OK) return status;
    setup.viewCount = viewCount;
    handle.setup = setup;
    fillRectangle(handle, 0, 0, setup.dstWidth, setup.dstHeight);
    return WRPC_OK;
}

int32_t prepareView(WRPCHandle& handle, int32_t viewIndex, const WRPCView* view, bool showFill) {
    Setup& s = handle.setup;
    if (!s.configured) return WRPC_ERR_NOT_CONFIGURED;
    if (s.viewCount == 0 || viewIndex < 0 || viewIndex >= s.viewCount) return WRPC_ERR_LAYOUT;
    if (view->kind == WRPC_VIEW_MODE) return WRPC_ERR_VIEW;
    LayoutView& slot = s.views[viewIndex];
    // Into a copy, so that a refusal leaves the view (and the mount) as they were.
    lens::Geometry geometry;
    lens::Mount mount = s.mount;
    const int32_t status =
        prepareLensGeometry(*view, s.lens, s.src, slot.width, slot.height, slot.bilinear, mount, geometry);
    if (status != WRPC_OK) return status;
    slot.geometry = geometry;
    s.mount = mount;
    if (showFill) fillRectangle(handle, slot.x, slot.y, slot.width, slot.height);
    return WRPC_OK;
}

int32_t checkViewRows(const WRPCHandle& handle, int32_t viewIndex, int32_t firstRow, int32_t rowCount) {
    const Setup& s = handle.setup;
    if (!s.configured) return WRPC_ERR_NOT_CONFIGURED;
    if (s.viewCount == 0 || viewIndex < 0 || viewIndex >= s.viewCount) return WRPC_ERR_LAYOUT;
    return checkRows(firstRow, rowCount, s.views[viewIndex].height);
}

}  // namespace wrp::camera
