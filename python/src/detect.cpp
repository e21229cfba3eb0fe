// wrp.detect_circle: the image circle of a fisheye camera, found by the
// camera library in one or more luma planes (numpy arrays, read in place).
#include "detect.h"

#include <pybind11/numpy.h>

#include <vector>

#include "settings.h"
#include "wrp_camera.h"

namespace py = pybind11;

namespace wrp_python {

namespace {

// A 2-D uint8 array (grey) or an (H, W, 3) one (BGR, as OpenCV keeps
// pictures) whose pixels are contiguous within a row; rows of any stride.
WRPCImage frameOf(py::handle object, const std::string& name, py::array& keep) {
    // The caller receives the array reference through keep, because the returned image carries
    // only a raw pointer into its buffer.
    if (!py::isinstance<py::array>(object))
        throw py::type_error(name + ": a uint8 array (a luma plane, a grey or a BGR picture) is needed, not " +
                             std::string(py::str(py::type::of(object).attr("__name__"))));
    keep = py::reinterpret_borrow<py::array>(object);
    if (!keep.dtype().is(py::dtype::of<uint8_t>())) throw py::type_error(name + ": the dtype must be uint8");
    const bool bgr = keep.ndim() == 3 && keep.shape(2) == 3;
    if (keep.ndim() != 2 && !bgr)
        throw py::value_error(name + ": (rows, columns) or (rows, columns, 3) is needed (of a packed YUV frame, "
                                     "pass frame[:height])");
    // Only the pixel step within a row is fixed: a[:, ::2] has strides(1) == 2 and is refused,
    // while a[::-1] merely makes strides(0) negative and passes.
    if (keep.strides(1) != (bgr ? 3 : 1) || (bgr && keep.strides(2) != 1))
        throw py::value_error(name + ": the pixels of a row must be contiguous");
    // Checked before the narrowing casts below, which would otherwise cut a large value down
    // silently.
    if (keep.shape(0) > INT32_MAX || keep.shape(1) > INT32_MAX || keep.strides(0) > INT32_MAX ||
        keep.strides(0) < -INT32_MAX)
        throw py::value_error(name + ": too large");
    WRPCImage image{};
    image.format = bgr ? WRPC_FORMAT_BGR24 : WRPC_FORMAT_GRAY8;
    image.width = static_cast<int32_t>(keep.shape(1));
    image.height = static_cast<int32_t>(keep.shape(0));
    image.strideY = static_cast<int32_t>(keep.strides(0));
    // data() is the read-only accessor, so arrays marked read-only are accepted too; the cast only
    // fits the field's type.
    image.planeY = static_cast<uint8_t*>(const_cast<void*>(keep.data()));
    return image;
}

}  // namespace

py::dict detectCircle(py::object frames) {
    std::vector<py::array> arrays;  // alive while the GIL is released
    std::vector<WRPCImage> images;
    const auto add = [&](py::handle item, const std::string& name) {
        arrays.emplace_back();
        images.push_back(frameOf(item, name, arrays.back()));
    };
    // The array test comes first because a numpy array also passes as a sequence and would be
    // split along its first axis. Strings and non-sequences go to frameOf for its type error.
    if (py::isinstance<py::array>(frames) || !py::isinstance<py::sequence>(frames) || py::isinstance<py::str>(frames)) {
        add(frames, "frame");
    } else {
        const py::sequence items = py::reinterpret_borrow<py::sequence>(frames);
        arrays.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) add(items[i], "frame " + std::to_string(i));
        if (images.empty()) throw py::value_error("frames: at least one frame is needed");
    }
    // Row stride counts as well as shape: a 640-wide view into a 1024-wide buffer cannot be mixed
    // with a dense 640-wide array.
    for (size_t i = 1; i < images.size(); ++i)
        if (images[i].format != images[0].format || images[i].width != images[0].width ||
            images[i].height != images[0].height || images[i].strideY != images[0].strideY)
            throw py::value_error("frame " + std::to_string(i) + ": every frame must have the first's shape and "
                                  "row stride");
    WRPCCircle circle{};
    int32_t status;
    {
        // No Python object is touched in this scope: the call gets plain structs, whose buffers
        // the arrays vector keeps referenced. The GIL is held again before the status is turned
        // into an exception or a dict.
        py::gil_scoped_release release;
        status = WRPC_DetectCircle(images.data(), static_cast<int32_t>(images.size()), &circle);
    }
    if (status != WRPC_OK) throw StatusError{status, "the frames"};
    py::dict result;
    result["center"] = py::make_tuple(circle.centerX, circle.centerY);
    result["radius"] = circle.radius;
    result["confidence"] = circle.confidence;
    return result;
}

}  // namespace wrp_python
