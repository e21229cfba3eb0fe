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

// A 2-D uint8 array whose rows are contiguous (any row stride, negative too).
py::array lumaPlane(py::handle object, const std::string& name) {
    if (!py::isinstance<py::array>(object))
        throw py::type_error(name + ": a 2-D uint8 array (a luma plane or a grey picture) is needed, not " +
                                  std::string(py::str(py::type::of(object).attr("__name__"))));
    py::array plane = py::reinterpret_borrow<py::array>(object);
    if (!plane.dtype().is(py::dtype::of<uint8_t>())) throw py::type_error(name + ": the dtype must be uint8");
    if (plane.ndim() != 2)
        throw py::value_error(name + ": a 2-D array (rows, columns) is needed, not " +
                                   std::to_string(plane.ndim()) + "-D (of a packed YUV frame, pass frame[:height])");
    if (plane.strides(1) != 1) throw py::value_error(name + ": the samples of a row must be contiguous");
    return plane;
}

}  // namespace

py::dict detectCircle(py::object frames) {
    std::vector<py::array> planes;
    if (py::isinstance<py::array>(frames)) {
        planes.push_back(lumaPlane(frames, "frame"));
    } else if (py::isinstance<py::sequence>(frames) && !py::isinstance<py::str>(frames)) {
        for (py::handle item : frames)
            planes.push_back(lumaPlane(item, "frame " + std::to_string(planes.size())));
        if (planes.empty()) throw py::value_error("frames: at least one frame is needed");
    } else {
        lumaPlane(frames, "frame");  // raises with the type's name
    }
    const py::ssize_t height = planes[0].shape(0), width = planes[0].shape(1), stride = planes[0].strides(0);
    std::vector<const uint8_t*> pointers;
    for (size_t i = 0; i < planes.size(); ++i) {
        const py::array& p = planes[i];
        if (p.shape(0) != height || p.shape(1) != width || p.strides(0) != stride)
            throw py::value_error("frame " + std::to_string(i) + ": every frame must have the first's shape (" +
                                       std::to_string(height) + ", " + std::to_string(width) + ") and row stride");
        pointers.push_back(static_cast<const uint8_t*>(p.data()));
    }
    if (width > INT32_MAX || height > INT32_MAX || stride > INT32_MAX || stride < -INT32_MAX)
        throw py::value_error("frame: too large");
    WRPCCircle circle{};
    int32_t status;
    {
        py::gil_scoped_release release;  // the arrays stay alive in `planes`
        status = WRPC_DetectCircle(pointers.data(), static_cast<int32_t>(pointers.size()),
                                   static_cast<int32_t>(width), static_cast<int32_t>(height),
                                   static_cast<int32_t>(stride), &circle);
    }
    if (status != WRPC_OK) throw StatusError{status, "the frames"};
    py::dict result;
    result["center"] = py::make_tuple(circle.centerX, circle.centerY);
    result["radius"] = circle.radius;
    result["confidence"] = circle.confidence;
    return result;
}

}  // namespace wrp_python
