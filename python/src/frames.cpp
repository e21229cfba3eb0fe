/*
 * Turns Python frames, either one packed numpy array or a tuple or list of plane arrays, into
 * WRPCImage descriptors whose pointers lead straight into the arrays' memory. frameImage picks the
 * form, and both paths pass each array through checkedArray before taking its address, so a bad
 * type, layout or shape ends as a Python exception. No pixels are copied and the descriptor holds
 * no reference, so the caller must keep the arrays alive while using it. newFrame allocates an
 * output in the same form as an example frame, and framesOverlap compares the memory of two
 * descriptors.
 */
#include "frames.h"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <vector>

namespace py = pybind11;

namespace wrp_python {

namespace {

// Any value other than the three listed, not just I420 itself, is reported as I420.
const char* formatName(int32_t format) {
    switch (format) {
    case WRPC_FORMAT_YV12: return "YV12";
    case WRPC_FORMAT_NV12: return "NV12";
    case WRPC_FORMAT_NV21: return "NV21";
    default: return "I420";
    }
}

// error_already_set picks up the error set just before it, so the order matters. Both steps touch
// interpreter state and need the GIL.
[[noreturn]] void fail(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

std::string shapeText(const std::vector<py::ssize_t>& shape) {
    std::string text = "(";
    for (size_t i = 0; i < shape.size(); ++i) text += (i ? ", " : "") + std::to_string(shape[i]);
    // A single dimension gets a trailing comma, as in a Python tuple: (36,) but (6, 6).
    return text + (shape.size() == 1 ? ",)" : ")");
}

std::vector<py::ssize_t> shapeOf(const py::array& array) {
    return std::vector<py::ssize_t>(array.shape(), array.shape() + array.ndim());
}

// numpy's C_CONTIGUOUS: strides of a dense row-major array (dimensions of
// one element may have any stride).
bool cContiguous(const py::array& array) {
    // Strides are in bytes, so starting at 1 is right only for one-byte elements; checkedArray
    // tests the dtype first. A dense (4, 6) array passes with strides 6 and 1.
    py::ssize_t expected = 1;
    for (py::ssize_t axis = array.ndim() - 1; axis >= 0; --axis) {
        if (array.shape(axis) != 1 && array.strides(axis) != expected) return false;
        expected *= array.shape(axis);
    }
    return true;
}

// A uint8, C-contiguous array (and writable when asked), or the exception.
py::array checkedArray(py::handle object, const std::string& name, bool writable) {
    if (!py::isinstance<py::array>(object))
        fail(PyExc_TypeError, name + " must be a numpy uint8 array, got " +
                                  std::string(py::str(py::type::of(object).attr("__name__"))));
    // Borrowing adds a reference without converting, so the address taken later is in the caller's
    // own buffer.
    py::array array = py::reinterpret_borrow<py::array>(object);
    const py::dtype dtype = array.dtype();
    // Kind 'u' with size 1 admits uint8 but turns away bool and int8.
    if (dtype.kind() != 'u' || dtype.itemsize() != 1)
        fail(PyExc_TypeError, name + " must have dtype uint8, got " + std::string(py::str(py::handle(dtype))));
    if (!cContiguous(array))
        fail(PyExc_ValueError, name + " is not C-contiguous; numpy.ascontiguousarray() makes a copy that is");
    if (writable && !array.writeable()) fail(PyExc_ValueError, name + " is read-only");
    return array;
}

// Drops const even for read-only arrays; code that asked for writable = false must not write
// through the result.
uint8_t* bytesOf(const py::array& array) { return static_cast<uint8_t*>(const_cast<void*>(array.data())); }

WRPCImage packedImage(py::handle frame, const FrameLayout& layout, const char* name, bool writable) {
    const py::array array = checkedArray(frame, name, writable);
    const auto shape = shapeOf(array);
    const std::vector<py::ssize_t> flat = {py::ssize_t(layout.packedBytes())};
    // The 2-D form stacks chroma rows under the luma rows: height 4 and width 6 give (6, 6), the
    // same 36 bytes as the flat form.
    const std::vector<py::ssize_t> image = {py::ssize_t(layout.height) * 3 / 2, layout.width};
    if (shape != flat && !(layout.hasImageShape() && shape == image))
        fail(PyExc_ValueError, std::string(name) + " has shape " + shapeText(shape) + "; a " + layout.describe() +
                                   " frame is shaped " + (layout.hasImageShape() ? shapeText(image) + " or " : "") +
                                   shapeText(flat));
    WRPCImage out = layout.geometry();
    uint8_t* bytes = bytesOf(array);
    out.planeY = bytes;
    uint8_t* first = bytes + layout.lumaBytes();
    uint8_t* second = first + layout.chromaPlaneBytes();
    // YV12 stores V before U, so the two chroma pointers swap. Semi-planar formats keep their
    // interleaved pairs in planeU and leave planeV null.
    out.planeU = layout.format == WRPC_FORMAT_YV12 ? second : first;
    out.planeV = layout.semiPlanar() ? nullptr : layout.format == WRPC_FORMAT_YV12 ? first : second;
    return out;
}

// The shape must equal one of the listed ones exactly; a mismatch names them all in the error.
uint8_t* planeBytes(py::handle plane, const std::string& name, bool writable,
                    const std::vector<std::vector<py::ssize_t>>& shapes) {
    const py::array array = checkedArray(plane, name, writable);
    const auto shape = shapeOf(array);
    if (std::find(shapes.begin(), shapes.end(), shape) == shapes.end()) {
        std::string expected;
        for (size_t i = 0; i < shapes.size(); ++i) expected += (i ? " or " : "") + shapeText(shapes[i]);
        fail(PyExc_ValueError, name + " has shape " + shapeText(shape) + ", expected " + expected);
    }
    return bytesOf(array);
}

WRPCImage planesImage(py::handle frame, const FrameLayout& layout, const char* name, bool writable) {
    const py::sequence planes = py::reinterpret_borrow<py::sequence>(frame);
    const char* names = layout.semiPlanar() ? (layout.format == WRPC_FORMAT_NV12 ? "(y, uv)" : "(y, vu)")
                                             : "(y, u, v)";
    const size_t count = layout.semiPlanar() ? 2 : 3;
    // Checked before any indexing, so the plane lookups below stay in range.
    if (planes.size() != count)
        fail(PyExc_ValueError, std::string(name) + " has " + std::to_string(planes.size()) + " planes; a " +
                                   layout.describe() + " frame is a tuple " + names);
    const py::ssize_t cw = layout.chromaWidth(), ch = layout.chromaHeight();
    const std::string prefix = std::string(name) + "[";
    WRPCImage out = layout.geometry();
    out.planeY = planeBytes(planes[0], prefix + "0] (Y)", writable, {{layout.height, layout.width}});
    if (layout.semiPlanar()) {
        // Pairs may come as a flat row of 2 * cw bytes or as a trailing axis of 2; both have the
        // same bytes in memory.
        out.planeU = planeBytes(planes[1], prefix + "1] (chroma pairs)", writable, {{ch, 2 * cw}, {ch, cw, 2}});
    } else {
        out.planeU = planeBytes(planes[1], prefix + "1] (U)", writable, {{ch, cw}});
        out.planeV = planeBytes(planes[2], prefix + "2] (V)", writable, {{ch, cw}});
    }
    return out;
}

}  // namespace

// Fills in everything but the plane pointers, which value-initialization leaves null. planesImage
// relies on that for planeV in semi-planar formats.
WRPCImage FrameLayout::geometry() const {
    WRPCImage image{};
    image.format = format;
    image.width = width;
    image.height = height;
    image.strideY = width;
    // Rows have no padding, which the contiguity check guarantees; an interleaved row holds two
    // bytes per chroma sample.
    image.strideU = image.strideV = semiPlanar() ? 2 * chromaWidth() : chromaWidth();
    return image;
}

std::string FrameLayout::describe() const {
    return std::to_string(width) + "x" + std::to_string(height) + " " + formatName(format);
}

WRPCImage frameImage(py::handle frame, const FrameLayout& layout, const char* name, bool writable) {
    // Anything that is not a tuple or list goes to packedImage, which raises TypeError if it is
    // not an array.
    if (py::isinstance<py::tuple>(frame) || py::isinstance<py::list>(frame))
        return planesImage(frame, layout, name, writable);
    return packedImage(frame, layout, name, writable);
}

// Expects a frame that frameImage has already accepted, since the cast of a non-sequence to an
// array below is unchecked. A list also yields a tuple, and the new arrays' contents are
// uninitialized.
py::object newFrame(const FrameLayout& layout, py::handle like) {
    if (py::isinstance<py::tuple>(like) || py::isinstance<py::list>(like)) {
        const py::ssize_t cw = layout.chromaWidth(), ch = layout.chromaHeight();
        py::array_t<uint8_t> y({py::ssize_t(layout.height), py::ssize_t(layout.width)});
        if (layout.semiPlanar()) return py::make_tuple(y, py::array_t<uint8_t>({ch, 2 * cw}));
        return py::make_tuple(y, py::array_t<uint8_t>({ch, cw}), py::array_t<uint8_t>({ch, cw}));
    }
    const bool imageShaped = layout.hasImageShape() && py::reinterpret_borrow<py::array>(like).ndim() == 2;
    if (imageShaped) return py::array_t<uint8_t>({py::ssize_t(layout.height) * 3 / 2, py::ssize_t(layout.width)});
    return py::array_t<uint8_t>(py::ssize_t(layout.packedBytes()));
}

namespace {

// Half-open byte range: end is one past the last byte.
struct Span {
    const uint8_t* begin;
    const uint8_t* end;
};

// Lengths assume dense planes, as frameImage ensures. Interleaved chroma is one span of twice the
// plane size, and a null planeV adds none.
void planeSpans(const WRPCImage& image, const FrameLayout& layout, std::vector<Span>& spans) {
    spans.push_back({image.planeY, image.planeY + layout.lumaBytes()});
    const size_t chroma = layout.semiPlanar() ? 2 * layout.chromaPlaneBytes() : layout.chromaPlaneBytes();
    spans.push_back({image.planeU, image.planeU + chroma});
    if (image.planeV) spans.push_back({image.planeV, image.planeV + chroma});
}

}  // namespace

// Compares plane by plane, so separate planes of two frames may share one buffer without counting
// as overlap. Ranges that only touch, such as 0 to 16 and 16 to 20, do not overlap.
bool framesOverlap(const WRPCImage& a, const FrameLayout& la, const WRPCImage& b, const FrameLayout& lb) {
    std::vector<Span> spansA, spansB;
    planeSpans(a, la, spansA);
    planeSpans(b, lb, spansB);
    for (const Span& x : spansA)
        for (const Span& y : spansB)
            if (x.begin < y.end && y.begin < x.end) return true;
    return false;
}

}  // namespace wrp_python
