// Points without maps: source pixels, lens rays and output pixels of a
// configured lens view, each way, through the lens model in double and the
// rows' own geometry (so that an output pixel's source point is the one its
// map entry samples).
#include <cmath>

#include "handle.h"
#include "numbers.h"

namespace wrp::camera {

namespace {

constexpr double kNaN = NAN;

void unitRay(const double in[3], double out[3]) {
    const double n = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    for (int i = 0; i < 3; ++i) out[i] = in[i] / n;
}

bool inSource(const Setup& s, double X, double Y) {
    return X >= 0.0 && X < s.src.width && Y >= 0.0 && Y < s.src.height;
}

// One point of a call; false gives NaN.
bool mapPoint(const Setup& s, PointCall call, const double* in, double* out) {
    switch (call) {
        case PointCall::SourceToRays: return lens::sourceToLensRay(s.lens, in[0], in[1], out);
        case PointCall::RaysToSource: {
            double ray[3];
            unitRay(in, ray);
            return std::isfinite(ray[0] + ray[1] + ray[2]) &&
                   lens::lensRayToSource(s.lens, ray, out[0], out[1]) && inSource(s, out[0], out[1]);
        }
        case PointCall::OutputToSource: return false;  // in runs: outputToSource()
        case PointCall::SourceToOutput: {
            double ray[3];
            return lens::sourceToLensRay(s.lens, in[0], in[1], ray) &&
                   lens::outputOfLensRay(s.geometry, ray, out[0], out[1]);
        }
    }
    return false;
}

bool inOutput(const Setup& s, const double* point) {
    return point[0] >= 0.0 && point[0] < s.dstWidth && point[1] >= 0.0 && point[1] < s.dstHeight;
}

// Output points to source points in runs: the rows' own knots and their
// interpolation, as a row of one sample at each point gives them (so an
// output pixel's source point is the one its map entry samples); NaN for a
// point outside the output or a miss.
void outputToSource(const Setup& s, const double* in, int32_t count, double* out) {
    constexpr int32_t kRun = 256;
    double centres[2 * kRun];
    int32_t which[kRun];
    float X[kRun], Y[kRun];
    for (int32_t first = 0; first < count; first += kRun) {
        const int32_t end = count - first < kRun ? count : first + kRun;
        int32_t inside = 0;
        for (int32_t i = first; i < end; ++i) {
            const double* point = in + 2 * static_cast<ptrdiff_t>(i);
            out[2 * i] = out[2 * i + 1] = kNaN;
            if (!inOutput(s, point)) continue;
            centres[2 * inside] = point[0];
            centres[2 * inside + 1] = point[1];
            which[inside++] = i;
        }
        lens::sourcePositionsOfPoints(s.geometry, centres, inside, X, Y, s.simd);
        for (int32_t j = 0; j < inside; ++j)
            if (!std::isnan(X[j])) {
                out[2 * which[j]] = X[j];
                out[2 * which[j] + 1] = Y[j];
            }
    }
}

int32_t checkPointHandle(const WRPCHandle& handle) {
    if (!handle.setup.configured) return WRPC_ERR_NOT_CONFIGURED;
    if (handle.setup.modeView || handle.setup.viewCount > 0) return WRPC_ERR_VIEW;
    return WRPC_OK;
}

}  // namespace

int32_t mapPoints(const WRPCHandle& handle, PointCall call, const double* in, int32_t count, double* out) {
    const int32_t status = checkPointHandle(handle);
    if (status != WRPC_OK) return status;
    if (count < 0) return WRPC_ERR_SIZE;
    if (call == PointCall::OutputToSource) {
        outputToSource(handle.setup, in, count, out);
        return WRPC_OK;
    }
    const int inWidth = call == PointCall::RaysToSource ? 3 : 2;
    const int outWidth = call == PointCall::SourceToRays ? 3 : 2;
    for (int32_t i = 0; i < count; ++i) {
        double* o = out + static_cast<ptrdiff_t>(i) * outWidth;
        if (!mapPoint(handle.setup, call, in + static_cast<ptrdiff_t>(i) * inWidth, o))
            for (int j = 0; j < outWidth; ++j) o[j] = kNaN;
    }
    return WRPC_OK;
}

int32_t aimAtSource(const WRPCHandle& handle, double srcX, double srcY, double& yawDeg, double& pitchDeg) {
    const int32_t status = checkPointHandle(handle);
    if (status != WRPC_OK) return status;
    if (!std::isfinite(srcX) || !std::isfinite(srcY)) return WRPC_ERR_NOT_FINITE;
    double ray[3];
    if (!lens::sourceToLensRay(handle.setup.lens, srcX, srcY, ray)) return WRPC_ERR_VIEW_FIELD_OF_VIEW;
    lens::aimAtLensRay(handle.setup.mount, ray, yawDeg, pitchDeg);
    return WRPC_OK;
}

int32_t lensFieldLimit(const WRPCLens& lens, double& fovDegrees) {
    lens::LensProjection projection;
    if (!valueOfNumber(kLensNumbers, lens.projection, projection)) return WRPC_ERR_LENS;
    lens::LensModel model = lensModelOf(lens, projection);
    model.fieldOfViewDeg = 90.0;  // any field the check accepts: its own is not read
    lens::GeometryError error = lens::checkLens(model);
    if (error == lens::GeometryError::LensFieldOfView || error == lens::GeometryError::DistortionNotMonotonic)
        error = lens::GeometryError::None;  // the search below finds what is accepted
    if (error != lens::GeometryError::None) return statusOfGeometryError(error);
    const double widest = lens::widestLensField(model);
    if (!(widest > 0.0)) return WRPC_ERR_DISTORTION;
    fovDegrees = widest;
    return WRPC_OK;
}

}  // namespace wrp::camera
