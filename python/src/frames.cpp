/*
 * Describes numpy arrays to the camera library as WRPCImage structs without copying pixels, and
 * allocates new arrays in the same layouts. A FrameLayout gives format and size; plane sizes come
 * from WRPC_PlaneSize, and accepted shapes, plane pointers and allocations are all derived from
 * them. frameImage takes either one packed array or a tuple or list of planes, and checks type,
 * dtype, contiguity and shape before it sets pointers. The resulting images own nothing, so the
 * caller must keep the arrays alive while an image is in use. The overlap tests compare the byte
 * ranges of such images.
 */
#include "frames.h"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "settings.h"

namespace py = pybind11;

namespace wrp_python {

namespace {

using Shape = std::vector<py::ssize_t>;

// Needs the GIL: error_already_set picks up the Python error set just before it, and pybind11
// hands that same error back to the interpreter.
[[noreturn]] void fail(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

std::string shapeText(const Shape& shape) {
    std::string text = "(";
    for (size_t i = 0; i < shape.size(); ++i) text += (i ? ", " : "") + std::to_string(shape[i]);
    // A single dimension gets Python's trailing comma, as in (460800,).
    return text + (shape.size() == 1 ? ",)" : ")");
}

std::string shapesText(const std::vector<Shape>& shapes) {
    std::string text;
    for (size_t i = 0; i < shapes.size(); ++i) text += (i ? " or " : "") + shapeText(shapes[i]);
    return text;
}

Shape shapeOf(const py::array& array) { return Shape(array.shape(), array.shape() + array.ndim()); }

// numpy's C_CONTIGUOUS: strides of a dense row-major array (dimensions of
// one element may have any stride).
bool cContiguous(const py::array& array) {
    // Walks from the last axis outwards: a uint8 array shaped (4, 6, 3) must have strides 1, then
    // 3, then 18.
    py::ssize_t expected = array.itemsize();
    for (py::ssize_t axis = array.ndim() - 1; axis >= 0; --axis) {
        if (array.shape(axis) != 1 && array.strides(axis) != expected) return false;
        expected *= array.shape(axis);
    }
    return true;
}

const char* dtypeName(int32_t sampleBytes) { return sampleBytes == 2 ? "uint16" : "uint8"; }

// An array of the format's samples, C-contiguous (and writable when asked),
// or the exception.
py::array checkedArray(py::handle object, const std::string& name, bool writable, int32_t sampleBytes) {
    if (!py::isinstance<py::array>(object))
        fail(PyExc_TypeError, name + " must be a numpy " + dtypeName(sampleBytes) + " array, got " +
                                  std::string(py::str(py::type::of(object).attr("__name__"))));
    py::array array = py::reinterpret_borrow<py::array>(object);
    const py::dtype dtype = array.dtype();
    // Kind and size together rule out bool and int8, which are also one byte wide.
    if (dtype.kind() != 'u' || dtype.itemsize() != sampleBytes)
        fail(PyExc_TypeError, name + " must have dtype " + dtypeName(sampleBytes) + ", got " +
                                  std::string(py::str(py::handle(dtype))));
    // Only the array's start address reaches the image, never its strides, so any gap between rows
    // would go unnoticed later.
    if (!cContiguous(array))
        fail(PyExc_ValueError, name + " is not C-contiguous; numpy.ascontiguousarray() makes a copy that is");
    if (writable && !array.writeable()) fail(PyExc_ValueError, name + " is read-only");
    return array;
}

uint8_t* bytesOf(const py::array& array) { return static_cast<uint8_t*>(const_cast<void*>(array.data())); }

bool pairPlane(const FrameLayout& layout, int32_t plane) {
    const int32_t f = layout.format;
    return plane == 1 &&
           (f == WRPC_FORMAT_NV12 || f == WRPC_FORMAT_NV21 || f == WRPC_FORMAT_NV16 || f == WRPC_FORMAT_P010);
}

// Converts a byte count to array elements: 921600 bytes are 460800 elements of a two-byte format.
py::ssize_t samplesOf(const FrameLayout& layout, size_t bytes) {
    return py::ssize_t(bytes / layout.sampleBytes());
}

// The shapes a whole frame may take: a picture's, or the planes packed
// one after the other; flat always.
std::vector<Shape> frameShapes(const FrameLayout& layout) {
    const py::ssize_t w = layout.width, h = layout.height;
    const py::ssize_t total = samplesOf(layout, layout.packedBytes());
    std::vector<Shape> shapes;
    switch (layout.channels()) {
        case 0:
            // Planar formats stack their planes under a common width: NV12 at 640x480 has 460800
            // samples, hence (720, 640). With an odd width or height only the flat shape remains.
            if (w % 2 == 0 && h % 2 == 0 && total % w == 0) shapes.push_back({total / w, w});
            break;
        case 1: shapes.push_back({h, w}); break;
        case 2:
            if (w % 2 == 0) shapes.push_back({h, w, 2});
            break;
        default: shapes.push_back({h, w, layout.channels()});
    }
    // The flat shape must stay last and the picture shape first, since newFrame picks them by
    // position.
    shapes.push_back({total});
    return shapes;
}

// The memory order of the planes of a packed frame: YV12 stores V before U.
int32_t packedPlane(const FrameLayout& layout, int32_t index) {
    // Swaps 1 and 2 and leaves luma at 0, so the second block in memory is plane 2 (V) and the
    // third is plane 1 (U).
    if (layout.format == WRPC_FORMAT_YV12 && index > 0) return 3 - index;
    return index;
}

void pointPlanes(WRPCImage& image, uint8_t* const planes[3]) {
    image.planeY = planes[0];
    image.planeU = planes[1];
    image.planeV = planes[2];
}

WRPCImage packedImage(py::handle frame, const FrameLayout& layout, const char* name, bool writable) {
    // This reference ends with the function; the returned pointers stay valid only through the
    // caller's own hold on frame.
    const py::array array = checkedArray(frame, name, writable, layout.sampleBytes());
    const auto shape = shapeOf(array);
    const std::vector<Shape> shapes = frameShapes(layout);
    // An exact shape match also fixes the element count, so the plane offsets computed below stay
    // inside the buffer.
    if (std::find(shapes.begin(), shapes.end(), shape) == shapes.end())
        fail(PyExc_ValueError, std::string(name) + " has shape " + shapeText(shape) + "; a " +
                                   layout.describe() + " frame is shaped " + shapesText(shapes));
    WRPCImage out = layout.geometry();
    uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    uint8_t* next = bytesOf(array);
    // Planes are laid end to end in memory order. For YV12 at 640x480, Y starts at byte 0, V at
    // 307200 and U at 384000.
    for (int32_t i = 0; i < layout.planeCount(); ++i) {
        const int32_t plane = packedPlane(layout, i);
        planes[plane] = next;
        next += layout.planeBytes(plane);
    }
    pointPlanes(out, planes);
    return out;
}

// The shapes of one plane in a tuple: (rows, samples a row), and a pair
// plane also (rows, pairs, 2).
std::vector<Shape> planeShapes(const FrameLayout& layout, int32_t plane) {
    const WRPCImage image = layout.geometry();
    int32_t rowBytes = 0, rows = 0;
    WRPC_PlaneSize(&image, plane, &rowBytes, &rows);
    const py::ssize_t samples = rowBytes / layout.sampleBytes();
    // The two-dimensional shape comes first because newFrame allocates with it. The chroma plane
    // of NV12 at 640x480 may be (240, 640) or (240, 320, 2).
    std::vector<Shape> shapes = {{rows, samples}};
    if (pairPlane(layout, plane)) shapes.push_back({rows, samples / 2, 2});
    return shapes;
}

std::string tupleNames(const FrameLayout& layout) {
    if (layout.planeCount() == 3) return "(y, u, v)";
    return layout.format == WRPC_FORMAT_NV21 ? "(y, vu)" : "(y, uv)";
}

WRPCImage planesImage(py::handle frame, const FrameLayout& layout, const char* name, bool writable) {
    // Borrowed without a check: frameImage has already established that this is a tuple or a list.
    const py::sequence planes = py::reinterpret_borrow<py::sequence>(frame);
    if (layout.channels() != 0)
        fail(PyExc_TypeError, std::string(name) + " is a tuple; a " + layout.describe() +
                                  " frame is one array shaped " + shapesText(frameShapes(layout)));
    const size_t count = size_t(layout.planeCount());
    if (planes.size() != count)
        fail(PyExc_ValueError, std::string(name) + " has " + std::to_string(planes.size()) + " planes; a " +
                                   layout.describe() + " frame is a tuple " + tupleNames(layout));
    // These fragments complete the "[" added in the loop, giving names such as "frame[1] (U)".
    const char* planeNames[] = {"0] (Y)", "1] (U)", "2] (V)"};
    WRPCImage out = layout.geometry();
    uint8_t* pointers[3] = {nullptr, nullptr, nullptr};
    // Entries are taken in Y, U, V order for every planar format, YV12 included; packedPlane
    // applies only to single-array frames.
    for (int32_t p = 0; p < int32_t(count); ++p) {
        const std::string planeName =
            std::string(name) + "[" +
            (pairPlane(layout, p) ? std::string("1] (chroma pairs)") : planeNames[p]);
        const py::array array = checkedArray(planes[size_t(p)], planeName, writable, layout.sampleBytes());
        const auto shapes = planeShapes(layout, p);
        if (std::find(shapes.begin(), shapes.end(), shapeOf(array)) == shapes.end())
            fail(PyExc_ValueError,
                 planeName + " has shape " + shapeText(shapeOf(array)) + ", expected " + shapesText(shapes));
        pointers[p] = bytesOf(array);
    }
    pointPlanes(out, pointers);
    return out;
}

// The elements are left uninitialised, so whoever receives the array has to fill it.
py::array newArray(const FrameLayout& layout, const Shape& shape) {
    if (layout.sampleBytes() == 2) return py::array_t<uint16_t>(shape);
    return py::array_t<uint8_t>(shape);
}

}  // namespace

// A two-byte format missing from this list would be treated as uint8 in the dtype check, the
// shapes and the allocations alike.
int32_t FrameLayout::sampleBytes() const {
    switch (format) {
        case WRPC_FORMAT_P010:
        case WRPC_FORMAT_I420_10:
        case WRPC_FORMAT_I422_10:
        case WRPC_FORMAT_I444_10:
        case WRPC_FORMAT_GRAY16:
        case WRPC_FORMAT_RGB48:
        case WRPC_FORMAT_RGBA64: return 2;
        default: return 1;
    }
}

// Samples per pixel for formats held in one array; 0 marks separate planes, which is what lets
// planesImage accept a tuple and frameShapes stack the rows.
int32_t FrameLayout::channels() const {
    switch (format) {
        case WRPC_FORMAT_GRAY8:
        case WRPC_FORMAT_GRAY16: return 1;
        case WRPC_FORMAT_YUY2:
        case WRPC_FORMAT_UYVY: return 2;
        case WRPC_FORMAT_RGB24:
        case WRPC_FORMAT_BGR24:
        case WRPC_FORMAT_RGB48: return 3;
        case WRPC_FORMAT_RGBA:
        case WRPC_FORMAT_BGRA:
        case WRPC_FORMAT_ARGB:
        case WRPC_FORMAT_ABGR:
        case WRPC_FORMAT_RGBA64: return 4;
        default: return 0;
    }
}

// Counts the planes with a nonzero size. Callers then loop from 0 up to this count, which relies
// on the used planes coming first.
int32_t FrameLayout::planeCount() const {
    int32_t planes = 0;
    for (int32_t p = 0; p < 3; ++p) planes += planeBytes(p) != 0;
    return planes;
}

size_t FrameLayout::planeBytes(int32_t plane) const {
    const WRPCImage image = geometry();
    int32_t rowBytes = 0, rows = 0;
    WRPC_PlaneSize(&image, plane, &rowBytes, &rows);
    // Widened before multiplying, since the product of two int32_t values can exceed the int32_t
    // range.
    return size_t(rowBytes) * size_t(rows);
}

size_t FrameLayout::packedBytes() const { return planeBytes(0) + planeBytes(1) + planeBytes(2); }

// Callers that need pixels set the plane pointers afterwards through pointPlanes; the others use
// the result only for sizes.
WRPCImage FrameLayout::geometry() const {
    WRPCImage image{};
    WRPC_DefaultImage(&image, format, width, height);
    return image;
}

std::string FrameLayout::describe() const {
    // Format codes are taken to start at 1 and to follow the order of formatNames(), so format
    // must be a valid code here.
    std::string name = py::str(formatNames()[size_t(format - 1)]);
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::to_string(width) + "x" + std::to_string(height) + " " + name;
}

WRPCImage frameImage(py::handle frame, const FrameLayout& layout, const char* name, bool writable) {
    if (py::isinstance<py::tuple>(frame) || py::isinstance<py::list>(frame))
        return planesImage(frame, layout, name, writable);
    return packedImage(frame, layout, name, writable);
}

// The new frame follows the form of like: planes for a tuple or list, otherwise one array, flat or
// shaped as like is. A list also yields a tuple.
py::object newFrame(const FrameLayout& layout, py::handle like) {
    if (py::isinstance<py::tuple>(like) || py::isinstance<py::list>(like)) {
        py::list planes;
        for (int32_t p = 0; p < layout.planeCount(); ++p)
            planes.append(newArray(layout, planeShapes(layout, p)[0]));
        return py::tuple(planes);
    }
    const std::vector<Shape> shapes = frameShapes(layout);
    // When a picture shape exists, like is borrowed as an array without a check, so it must
    // already be one. A one-dimensional like gets a flat result.
    const bool shaped = shapes.size() > 1 && py::reinterpret_borrow<py::array>(like).ndim() >= 2;
    return newArray(layout, shaped ? shapes[0] : shapes.back());
}

namespace {

// A half-open byte range: end is one past the last byte.
struct Span {
    const uint8_t* begin;
    const uint8_t* end;
};

// Lengths come from the layout, not the image, so the layout must be the one the image was built
// with. Null planes add no span.
void planeSpans(const WRPCImage& image, const FrameLayout& layout, std::vector<Span>& spans) {
    const uint8_t* planes[] = {image.planeY, image.planeU, image.planeV};
    for (int32_t p = 0; p < 3; ++p)
        if (planes[p] != nullptr) spans.push_back({planes[p], planes[p] + layout.planeBytes(p)});
}

}  // namespace

// Finds planes of one image that share memory, for example the same array given as both u and v.
// Each pair is tested once. Neighbours in a packed frame do not count: one ends at byte 307200
// where the next begins.
bool planesOverlap(const WRPCImage& image, const FrameLayout& layout) {
    std::vector<Span> spans;
    planeSpans(image, layout, spans);
    for (size_t i = 0; i < spans.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (spans[i].begin < spans[j].end && spans[j].begin < spans[i].end) return true;
    return false;
}

// Each image comes with its own layout because the two may differ in format or size. Every plane
// of one is tested against every plane of the other, so separate regions of one shared buffer do
// not count as overlapping.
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
