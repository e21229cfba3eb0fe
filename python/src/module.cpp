// The Python module `wrp`: numpy frames corrected through the camera library
// (wrp_camera.h). A Corrector owns two handles (double-buffered re-aims) and
// the threads that correct bands of output rows; the GIL is released while
// the library works.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "detect.h"
#include "frames.h"
#include "live_view.h"
#include "wrp_frontend.h"
#include "settings.h"

namespace py = pybind11;

namespace wrp_python {

namespace {

// ---- exceptions named after the library's statuses ------------------------------

// Status -> exception class; created once at import, alive as long as the process.
std::map<int32_t, PyObject*>& statusClasses() {
    // Allocated once and not freed, so no static destructor removes the map while an exception may
    // still look up its class at exit.
    static auto* classes = new std::map<int32_t, PyObject*>;
    return *classes;
}
// Null until addExceptions() has run. It is the parent of the status classes and the class raised
// for a status that has none.
PyObject* errorBase = nullptr;

// "WRPC_ERR_OUTPUT_EXCEEDS_CAPACITY" -> "OutputExceedsCapacityError".
std::string className(const std::string& statusName) {
    // The name must be at least as long as this prefix, or substr throws std::out_of_range. Each
    // underscore is dropped and the letter after it stays upper case, so VIEW_FIELD_OF_VIEW
    // becomes ViewFieldOfView.
    const std::string prefix = "WRPC_ERR_";
    std::string name;
    bool upper = true;
    for (char c : statusName.substr(prefix.size())) {
        if (c == '_') {
            upper = true;
            continue;
        }
        name += upper ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        upper = false;
    }
    return name + "Error";
}

void addExceptions(py::module_& m) {
    // The base class must exist before the loop, which derives the others from it. The reference
    // made here stays with errorBase, and add_object takes one of its own for the module.
    errorBase = PyErr_NewExceptionWithDoc(
        "wrp.Error",
        "A refusal of the camera library. Subclasses are named after its statuses (WRPC_ERR_VIEW: ViewError); "
        "`status` is the code and `status_name` the library's name of it.",
        PyExc_Exception, nullptr);
    m.add_object("Error", py::handle(errorBase));
    // Counts down from -1 until the library has no name for the code, so a new status gets its
    // class without a change here. The codes must have no gap: statuses beyond one would be raised
    // as plain wrp.Error.
    for (int32_t status = -1; std::string(WRPC_StatusName(status)) != "unknown status"; --status) {
        const std::string name = className(WRPC_StatusName(status));
        py::dict attributes;
        // The dict becomes the body of the new class, so status and status_name are class
        // attributes and can be read without an instance.
        attributes["status"] = status;
        attributes["status_name"] = WRPC_StatusName(status);
        PyObject* cls = PyErr_NewExceptionWithDoc(("wrp." + name).c_str(), WRPC_StatusMessage(status), errorBase,
                                                  attributes.ptr());
        statusClasses()[status] = cls;
        m.add_object(name.c_str(), py::handle(cls));
    }
}

void raiseStatus(const StatusError& e) {
    // The message joins the status name, the thing refused and the library's explanation, as in
    // "WRPC_ERR_VIEW: the library refused the view: ...". The second part is the text given where
    // StatusError was thrown.
    const auto found = statusClasses().find(e.status);
    PyObject* cls = found != statusClasses().end() ? found->second : errorBase;
    const std::string message = std::string(WRPC_StatusName(e.status)) + ": the library refused " + e.what + ": " +
                                WRPC_StatusMessage(e.status);
    PyErr_SetString(cls, message.c_str());
}

// ---- the corrector -------------------------------------------------------------

[[noreturn]] void fail(PyObject* type, const std::string& message) {
    // The Python error must be set first: error_already_set picks up the pending error when it is
    // constructed.
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

std::pair<int32_t, int32_t> sizeOf(py::handle value, const char* name) {
    const std::string what = std::string(name) + " must be (width, height), two integers";
    // A str is a sequence too, so "ab" would pass the length check below if it were not refused
    // here.
    if (!py::isinstance<py::sequence>(value) || PyUnicode_Check(value.ptr())) fail(PyExc_TypeError, what);
    const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
    if (items.size() != 2) fail(PyExc_ValueError, what);
    auto side = [&](size_t i) {
        // bool is refused by name because Python counts it as an integer. PyIndex_Check lets numpy
        // integers through and keeps floats out, so 640.0 is a TypeError and not silently cut.
        if (PyBool_Check(items[i].ptr()) || !PyIndex_Check(items[i].ptr())) fail(PyExc_TypeError, what);
        const long long x = items[i].cast<long long>();
        // The range is checked on the 64-bit value, so the narrowing that follows cannot change
        // it.
        if (x < 1 || x > INT32_MAX) fail(PyExc_ValueError, std::string(name) + " must be positive, got " + std::to_string(x));
        return static_cast<int32_t>(x);
    };
    // Braces evaluate left to right, so a fault in the width is reported before one in the height.
    return {side(0), side(1)};
}

// Pairs the settings given from Python with the LiveView holding the maps built from them. After
// construction, settings_ and viewAims_ change in show() alone, and only once the new maps are
// shown, so a refused change leaves both as they were. The sizes are fixed for the object's life;
// the format can follow the frames if none was given.
class Corrector {
public:
    Corrector(py::handle sourceSize, py::handle outputSize, py::handle format, int threads,
              py::handle capacity, const py::dict& settings) {
        // The arguments are checked before the LiveView is made. If the first show() then throws,
        // so does the constructor, and Python gets no half-made corrector.
        if (threads < 1 || threads > 256) fail(PyExc_ValueError, "threads must be 1-256, got " + std::to_string(threads));
        // No format: I420, or BGR for the first (H, W, 3) uint8 frame (OpenCV's order).
        formatGiven_ = !format.is_none();
        const int32_t formatNumber =
            formatGiven_ ? wrp_python::formatNumber(py::str(format)) : WRPC_FORMAT_I420;
        const auto [srcW, srcH] = sizeOf(sourceSize, "source_size");
        // Settings come before the output size because the default size depends on them as well as
        // on the source.
        const Settings checked = updatedSettings(Settings(), settings);
        const auto [outW, outH] =
            outputSize.is_none() ? defaultOutputSize(checked, srcW, srcH) : sizeOf(outputSize, "output_size");
        const auto [capW, capH] = capacity.is_none() ? std::pair{outW, outH} : sizeOf(capacity, "capacity");
        // Frames in and out share one format. Both geometries must be set before show(), which
        // builds the configuration from them.
        source_ = {formatNumber, srcW, srcH};
        output_ = {formatNumber, outW, outH};
        capacity_ = {capW, capH};
        view_ = std::make_unique<LiveView>(capW, capH, threads);
        show(checked, "the first view");
    }

    // The steps that touch Python objects run with the GIL held, and both frames are checked
    // before the library writes a sample. The part without the GIL then works on plane pointers
    // alone, which stay valid because source and result hold the arrays until the method returns.
    py::object correct(py::handle frame, py::handle out) {
        // A tuple keeps the planes alive while the GIL is released, whatever
        // happens to a list meanwhile.
        const py::object source = py::isinstance<py::list>(frame) ? py::object(py::tuple(py::reinterpret_borrow<py::object>(frame)))
                                                                  : py::reinterpret_borrow<py::object>(frame);
        // Must come before frameImage(), because it may change source_, the layout the frame is
        // checked against.
        if (!formatGiven_) takeFormatOf(source);
        const WRPCImage src = frameImage(source, source_, "frame", false);
        // Re-aims before this frame is corrected, so even the first frame goes through maps that
        // fit its circle. findCircle() clears the setting, so later frames skip the search until
        // circle="auto" is given again.
        if (circleAuto()) findCircle(src);
        py::object result;
        if (out.is_none()) {
            // The form follows source, not frame, so a list of planes in gives a tuple of planes
            // out.
            result = newFrame(output_, source);
        } else {
            result = py::isinstance<py::list>(out) ? py::object(py::tuple(py::reinterpret_borrow<py::object>(out))) : py::reinterpret_borrow<py::object>(out);
        }
        const WRPCImage dst = frameImage(result, output_, "out", true);
        // Only an array from the caller needs this check. Writing output rows over the frame would
        // destroy source samples that other rows, perhaps in another band, still have to read.
        if (!out.is_none() && framesOverlap(src, source_, dst, output_))
            fail(PyExc_ValueError, "out overlaps the frame: the output needs memory of its own");
        // Planes sharing bytes would each overwrite the other's samples.
        if (!out.is_none() && planesOverlap(dst, output_))
            fail(PyExc_ValueError, "out's planes overlap each other: each needs memory of its own");
        int32_t status;
        {
            py::gil_scoped_release release;
            status = view_->correct(src, dst);
        }
        if (status != WRPC_OK) throw StatusError{status, "a frame"};
        // A list given as out is returned as that same list, not as the tuple made from it above.
        return py::isinstance<py::list>(out) ? py::reinterpret_borrow<py::object>(out) : result;
    }

    // aim(view=k, ...): view k of a layout alone; otherwise the settings of
    // every view (a new layout= or views= drops the views' own aims).
    void aim(const py::dict& changes) {
        // An integer view= is an index and a string the name of a projection. True and False are
        // excluded because Python's bool passes PyLong_Check; numpy integers do not pass it and
        // are treated as a setting.
        const bool oneView = changes.contains("view") && PyLong_Check(changes["view"].ptr()) &&
                             !PyBool_Check(changes["view"].ptr());
        if (!oneView) {
            const Settings settings = updatedSettings(settings_, changes);
            // The stored aims belong to view indexes of the old layout, so a new layout starts
            // with none. Other changes carry them along.
            const bool newLayout = changes.contains("layout") || changes.contains("views");
            show(settings, "the view", newLayout ? std::vector<py::dict>() : viewAims_);
            return;
        }
        // Works on a copy without "view", which would otherwise be merged into the view's own aims
        // as if the index were a setting.
        py::dict own = changes.attr("copy")();
        const long index = py::int_(own["view"]).cast<long>();
        PyDict_DelItemString(own.ptr(), "view");
        if (!isLayout(settings_)) fail(PyExc_ValueError, "aim(view=k) re-aims a view of a layout (layout= or views=)");
        checkViewAim(own);
        std::vector<py::dict> aims = viewAims_;
        // The views can come from layout= or views=, so their number is read from a configuration
        // made for the purpose; nothing is built into a handle here.
        const size_t views = configurationOf(settings_, source_.geometry(), output_.geometry(), aims).views.size();
        // Negative indexes do not count from the end as in Python: with four views, 0 to 3 are
        // accepted, while -1 and 4 raise IndexError.
        if (index < 0 || static_cast<size_t>(index) >= views)
            fail(PyExc_IndexError, "view " + std::to_string(index) + " is not a view of the layout (0-" +
                                       std::to_string(views - 1) + ")");
        // The list may be empty or shorter than the layout; views that have no aims of their own
        // get an empty dict.
        aims.resize(views);
        // Copying the vector copied references, so its dicts are still those of viewAims_. Without
        // this copy a refused aim would already have changed the stored one.
        py::dict merged = aims[static_cast<size_t>(index)].attr("copy")();
        for (auto item : own) {
            // None removes the view's own value and the layout's applies again: {yaw: 25, pitch:
            // 10} with yaw=None, fov=60 becomes {pitch: 10, fov: 60}.
            if (item.second.is_none()) {
                if (merged.contains(item.first)) PyDict_DelItem(merged.ptr(), item.first.ptr());
            } else {
                merged[item.first] = item.second;
            }
        }
        // The values checked as any setting is.
        updatedSettings(settings_, merged);
        aims[static_cast<size_t>(index)] = merged;
        // The shared settings are passed on unchanged, so LiveView can find that only aims differ
        // and rebuild just those views.
        show(settings_, "the view", aims);
    }

    // Each view's own aims (aim(view=k, ...)), one dict per view of a layout.
    py::list viewSettings() const {
        // Empty until an aim(view=k) has succeeded, and again after a new layout= or views=. The
        // dicts are copied so that a caller's edits do not reach viewAims_ without a rebuild.
        py::list out;
        for (const py::dict& d : viewAims_) out.append(d.attr("copy")());
        return out;
    }

    // A point call over an N x inWidth array (or one point): N x outWidth
    // float64 out, NaN rows for points without an answer.
    using PointCall = int32_t(WRPC_CALL*)(const WRPCHandle*, const double*, int32_t, double*);
    py::array_t<double> points(py::handle points, int inWidth, int outWidth, PointCall call, const char* what) {
        // ensure() yields C-ordered doubles, converting where needed, and returns an empty handle
        // instead of throwing when it cannot; the next line turns that into a TypeError naming the
        // argument.
        const auto in = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(points);
        if (!in) fail(PyExc_TypeError, std::string(what) + " must be an array of numbers");
        // One point in gives one point out without the outer axis: for source_to_rays, shape (5,
        // 2) gives (5, 3) and shape (2,) gives (3,).
        const bool one = in.ndim() == 1;
        if (!(one ? in.shape(0) == inWidth : in.ndim() == 2 && in.shape(1) == inWidth))
            fail(PyExc_ValueError, std::string(what) + " must be N x " + std::to_string(inWidth) + " (or one point of " +
                                       std::to_string(inWidth) + ")");
        const py::ssize_t count = one ? 1 : in.shape(0);
        // The library takes a 32-bit count, so this check must precede the cast in the call below.
        if (count > INT32_MAX) fail(PyExc_ValueError, std::string(what) + ": too many points");
        py::array_t<double> out = one ? py::array_t<double>(outWidth) : py::array_t<double>({count, static_cast<py::ssize_t>(outWidth)});
        // Both pointers are taken while the GIL is held. The arrays are locals that outlive the
        // call, so the memory stays valid while the GIL is released.
        const double* from = in.data();
        double* to = out.mutable_data();
        int32_t status;
        {
            py::gil_scoped_release release;
            status = view_->withShown(
                [&](const WRPCHandle* h) { return call(h, from, static_cast<int32_t>(count), to); });
        }
        if (status != WRPC_OK) throw StatusError{status, what};
        return out;
    }

    py::tuple aimAtSource(double x, double y) {
        double yaw = 0, pitch = 0;
        // Keeps the GIL for this single point. That cannot deadlock with a re-aim: withShown()
        // blocks only on LiveView's mutex_, and the threads holding that one do not ask for the
        // GIL meanwhile.
        const int32_t status =
            view_->withShown([&](const WRPCHandle* h) { return WRPC_AimAtSource(h, x, y, &yaw, &pitch); });
        if (status != WRPC_OK) throw StatusError{status, "the point"};
        return py::make_tuple(yaw, pitch);
    }

    py::tuple sourceSize() const { return py::make_tuple(source_.width, source_.height); }
    py::tuple outputSize() const { return py::make_tuple(output_.width, output_.height); }
    py::tuple capacity() const { return py::make_tuple(capacity_.first, capacity_.second); }
    // Reports the format in use now, which can switch between i420 and bgr with the frames when
    // none was given.
    std::string format() const { return WRPF_NameOf(WRPF_NAMES_FORMAT, source_.format); }
    int threads() const { return view_->threads(); }
    py::dict settings() const { return settings_.attr("copy")(); }

    std::string repr() const {
        // Written like a constructor call, but not a complete one: threads appears only above 1,
        // and the capacity and the views' own aims are left out.
        std::string text = "wrp.Corrector(" + std::string(py::repr(sourceSize())) + ", " +
                           std::string(py::repr(outputSize())) + ", format='" + format() + "'";
        if (threads() > 1) text += ", threads=" + std::to_string(threads());
        for (auto item : settings_)
            text += ", " + std::string(py::str(item.first)) + "=" + std::string(py::repr(item.second));
        return text + ")";
    }

    // The maps of the view in OpenCV's convention (cv2.remap: pixel centres
    // on integers), float32 (H, W) each; -1 where the view shows the fill.
    py::tuple maps() {
        const py::ssize_t w = output_.width, h = output_.height;
        // LiveView::positions() writes width times height floats to each pointer, row after row,
        // which these two arrays hold exactly.
        py::array_t<float> mapX({h, w}), mapY({h, w});
        float* x = mapX.mutable_data();
        float* y = mapY.mutable_data();
        int32_t status;
        {
            py::gil_scoped_release release;
            status = view_->positions(x, y);
        }
        if (status != WRPC_OK) throw StatusError{status, "the maps"};
        for (py::ssize_t i = 0; i < w * h; ++i) {
            // The library counts a pixel centre at .5 and OpenCV at the integer, so a position of
            // 10.5 becomes 10.0. If either coordinate is not finite, both become -1, so no
            // half-valid pair is left.
            const bool shown = std::isfinite(x[i]) && std::isfinite(y[i]);
            x[i] = shown ? x[i] - 0.5f : -1.0f;
            y[i] = shown ? y[i] - 0.5f : -1.0f;
        }
        return py::make_tuple(mapX, mapY);
    }

private:
    // With no format given, an (H, W, 3) uint8 frame is BGR and anything
    // else I420: the maps are rebuilt for the other format when the frames
    // change between the two.
    void takeFormatOf(py::handle frame) {
        bool bgr = false;
        if (py::isinstance<py::array>(frame)) {
            const py::array a = py::reinterpret_borrow<py::array>(frame);
            // Kind 'u' with one byte per item is uint8. A three-channel array of another dtype,
            // such as uint16 or float, does not count as BGR and is checked as I420.
            bgr = a.ndim() == 3 && a.shape(2) == 3 && a.dtype().kind() == 'u' && a.itemsize() == 1;
        }
        const int32_t wanted = bgr ? WRPC_FORMAT_BGR24 : WRPC_FORMAT_I420;
        // Frames that keep their kind stop here; only a switch between the two kinds pays for new
        // maps.
        if (wanted == source_.format) return;
        const FrameLayout oldSource = source_, oldOutput = output_;
        // show() takes the geometry from these members, so they change first and are put back if
        // it throws. Otherwise the next frame of this kind would find the format already in place
        // and run through maps built for the other one.
        source_.format = output_.format = wanted;
        try {
            show(settings_, "the view");
        } catch (...) {
            source_ = oldSource;
            output_ = oldOutput;
            throw;
        }
    }

    bool circleAuto() const {
        // py::str turns whatever value the setting has into text, so one that is not a string
        // simply compares unequal.
        return settings_.contains("circle") && py::str(settings_["circle"]).cast<std::string>() == "auto";
    }

    // circle="auto": the frame's circle becomes the view's center and radius
    // (whole pixels for a mode) before the frame is corrected; a frame that
    // shows none raises and leaves the corrector as it was.
    void findCircle(const WRPCImage& src) {
        // The detector gets the planes already described for the correction, one frame of them,
        // and runs without the GIL; the frame is held by the caller, correct().
        WRPCCircle circle{};
        int32_t status;
        {
            py::gil_scoped_release release;
            status = WRPC_DetectCircle(&src, 1, &circle);
        }
        if (status != WRPC_OK) throw StatusError{status, "the frame's circle (circle='auto')"};
        // A mode takes whole pixels, rounded with halves upward: 959.5 becomes 960 and 640.4
        // becomes 640. A camera view gets the measured fractions.
        const bool whole = settings_.contains("mode");
        const auto pixels = [whole](double value) {
            return whole ? py::object(py::int_(static_cast<long long>(std::floor(value + 0.5)))) : py::object(py::float_(value));
        };
        py::dict changes;
        changes["center"] = py::make_tuple(pixels(circle.centerX), pixels(circle.centerY));
        changes["radius"] = pixels(circle.radius);
        // Clears "auto" in the same change that sets the centre and radius. If show() refuses,
        // nothing is stored and the next frame is searched again.
        changes["circle"] = py::none();
        show(updatedSettings(settings_, changes), "the view");
    }

    // Builds `settings` into the idle handle and shows it; on a refusal the
    // shown view and the settings stay as they were.
    void show(const Settings& settings, const char* what) { show(settings, what, viewAims_); }
    // The one way to new maps. The lock is taken without the GIL but held until the return, so the
    // maps being shown and the settings being stored form one step, and two threads re-aiming
    // cannot leave the maps of one with the settings of the other.
    void show(const Settings& settings, const char* what, const std::vector<py::dict>& aims) {
        std::unique_lock<std::mutex> aiming;
        {
            // Waiting for another thread's re-aim without the GIL, which it needs to finish.
            py::gil_scoped_release release;
            aiming = std::unique_lock<std::mutex>(aiming_);
        }
        // Reads Python dicts and so needs the GIL. The result holds plain values, which lets the
        // build below run without it.
        const Configuration configuration = configurationOf(settings, source_.geometry(), output_.geometry(), aims);
        int32_t status;
        {
            py::gil_scoped_release release;
            status = view_->aim(configuration);
        }
        if (status != WRPC_OK) throw StatusError{status, what};
        // Stored only after the new maps are shown; a throw above skips both assignments.
        settings_ = settings;
        viewAims_ = aims;
    }

    // The two have the same format at all times; takeFormatOf() changes or restores them together.
    FrameLayout source_, output_;
    bool formatGiven_ = true;
    std::pair<int32_t, int32_t> capacity_;
    Settings settings_;
    std::vector<py::dict> viewAims_;  // of a layout's views, by index
    std::unique_ptr<LiveView> view_;
    // Covers a whole show(), including the storing of the settings. LiveView has a lock of its own
    // that covers just its build and swap.
    std::mutex aiming_;
};

// A tour's view at `seconds` (WRPF_TourView): presets as (yaw, pitch, fov)
// triples, degrees; the yaw, pitch and fov keywords of aim() out.
py::dict tourView(const py::sequence& presets, double dwell, double move, double seconds) {
    // The presets are copied into plain rows first, because the library reads them as a C array.
    std::vector<WRPFPreset> rows;
    for (py::handle p : presets) {
        // Accepts a list or another iterable as well as a tuple for each preset.
        const py::tuple t = py::tuple(py::reinterpret_borrow<py::object>(p));
        if (t.size() != 3) fail(PyExc_ValueError, "a preset is (yaw, pitch, fov), degrees");
        WRPFPreset row{};
        row.yawDegrees = t[0].cast<double>();
        row.pitchDegrees = t[1].cast<double>();
        row.hfovDegrees = t[2].cast<double>();
        rows.push_back(row);
    }
    if (rows.empty()) fail(PyExc_ValueError, "a tour needs at least one preset");
    // The library's defaults fill the record before the tour writes into it, so no field is read
    // uninitialised. Only the three angles go back to the caller.
    WRPCView view;
    WRPC_DefaultView(&view);
    const int32_t status =
        WRPF_TourView(rows.data(), static_cast<int32_t>(rows.size()), dwell, move, seconds, &view);
    if (status != WRPC_OK) throw StatusError{status, "the tour (presets, times)"};
    py::dict out;
    out["yaw"] = view.yawDegrees;
    out["pitch"] = view.pitchDegrees;
    out["fov"] = view.hfovDegrees;
    return out;
}

py::list modes() {
    py::list out;
    int32_t count = 0;
    const WRPFName* names = WRPF_Names(WRPF_NAMES_MODE, &count);
    // The mode's number is its position in the library's name table, so the list grows with the
    // table.
    for (int32_t mode = 0; mode < count; ++mode) {
        py::dict entry;
        entry["mode"] = mode;
        entry["name"] = names[mode].name;
        entry["family"] = WRPF_ModeFamily(mode);
        entry["description"] = names[mode].help;
        entry["parameters"] = modeKeywords(mode);
        out.append(entry);
    }
    return out;
}

// The %SETTINGS% line must stay in this text with its line break, since correctorDoc() searches
// for exactly that.
const char* kCorrectorDoc = R"doc(Corrects fisheye frames to a view through precomputed maps.

Corrector(source_size, output_size=None, *, format=None, threads=1,
          capacity=None, **settings)

source_size, output_size: (width, height). Without output_size a mode's
    family picks one (panoramas 2S x S/2 with S the shorter source side,
    double panoramas 3S/2 x 3S/4), a camera view takes the source's; each
    side rounded down to even, at least 2.
format: a name of wrp.FORMATS, of the frames in and out: "bgr", "rgb",
    "rgba", "bgra", "argb", "abgr" ((H, W, 3) or (H, W, 4) uint8),
    "gray" ((H, W) uint8), "gray16" ((H, W) uint16), "yuy2", "uyvy"
    ((H, W, 2) uint8), planar YUV "i420", "yv12", "nv12", "nv21", "nv16",
    "i422", "i444" (uint8) and "p010", "i420-10", "i422-10", "i444-10"
    (uint16, 10 bits; P010's at the top). None (the default): frames shaped
    (H, W, 3) uint8 are BGR, as OpenCV gives them, anything else I420.
threads: bands of output rows corrected (and maps built) at once, on
    threads the corrector owns.
capacity: (width, height) the maps are sized for; default output_size.

Settings (None or left out: the library's default):
%SETTINGS%

A refusal raises the wrp.Error subclass named after the library's status
(fov=0: wrp.ViewFieldOfViewError).)doc";

// The settings of kCorrectorDoc, one per row of the parameter table: what
// it means, its range and default, and who reads it.
std::string settingsDoc() {
    std::string out;
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        const WRPFParameter& p = rows[i];
        // The table may spell names with hyphens; they become underscores to match the Python
        // keywords.
        std::string name = p.name, text = p.help;
        for (char& c : name)
            if (c == '-') c = '_';
        char words[128];
        // Lists the accepted names of a pure choice. A choice that also takes numbers gets neither
        // this list nor a range, so its help text has to describe the values.
        if (p.type == WRPF_CHOICE && !(p.flags & WRPF_NUMBERS_TOO)) {
            int32_t n = 0;
            const WRPFName* names = WRPF_Names(p.names, &n);
            text += ":";
            for (int32_t k = 0; k < n; ++k) text += std::string(k ? ", " : " ") + "\"" + names[k].name + "\"";
        } else if (p.type != WRPF_CHOICE) {
            WRPF_RangeText(&p, words, sizeof words);
            // With 2 required of 3 values this gives "; 2 or 3 values, each" and the range; with
            // all 3 required, "; 3 values, each". A single value shows the range alone.
            const std::string values = p.required < p.count ? std::to_string(p.required) + " or " : "";
            text += std::string(p.count > 1 ? "; " + values + std::to_string(p.count) + " values, each " : "; ") + words;
        }
        text += std::string("; default ") + p.defaultText;
        if (!(p.flags & WRPF_TARGET)) {
            WRPF_ReadersText(&p, words, sizeof words);
            text += std::string("; ") + words;
        }
        // Wrapped in a column beside the name.
        std::string line = "  " + name + std::string(name.size() < 14 ? 14 - name.size() : 1, ' ');
        const size_t indent = 16;
        size_t width = line.size();
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(at, end - at);
            // A line may be 78 characters wide: at width 70 a word of 7 still fits with its space
            // (78), one of 8 moves to the next line. A word too long for the column stands uncut
            // on a line of its own, because the break needs something already written after the
            // indent.
            if (width > indent && width + 1 + word.size() > 78) {
                line += "\n" + std::string(indent, ' ');
                width = indent;
            } else if (width > indent) {
                line += ' ';
                ++width;
            }
            line += word;
            width += word.size();
            // Steps over the space; after the last word this passes the end of the text and the
            // loop stops.
            at = end + 1;
        }
        out += line + "\n";
    }
    return out;
}

std::string correctorDoc() {
    std::string doc = kCorrectorDoc;
    // The line break is part of the mark because settingsDoc() ends its last row with one. If the
    // mark were absent, find() would return npos and replace() would throw std::out_of_range
    // during import.
    const std::string mark = "%SETTINGS%\n";
    doc.replace(doc.find(mark), mark.size(), settingsDoc());
    return doc;
}

const char* kCallDoc = R"doc(Corrects one frame and returns the output frame.

frame: a picture in OpenCV's shapes ((H, W, 3) or (H, W, 4) uint8, (H, W)
    grey, (H, W, 2) YUY2/UYVY), or planar YUV as one array holding the
    planes one after the other, shaped (H*3/2, W) for 4:2:0 as
    cv2.cvtColor(img, cv2.COLOR_BGR2YUV_I420) gives it, or flat (any size,
    odd ones too); or a tuple of planes: (y, u, v), or (y, uv) for the
    formats of pairs (NV21: (y, vu)), chroma (W+1)/2 wide. 10- and 16-bit
    formats take uint16 arrays of the same shapes.
out: an output frame to write into instead of a new one (any of the forms
    above, writable, not overlapping the frame); it is returned.
The output takes the form of the frame unless out is given. A frame of the
wrong kind or dtype raises TypeError, of the wrong shape or not
C-contiguous ValueError; nothing is written then. The GIL is released
while the library corrects.)doc";

const char* kMapsDoc = R"doc(The view's maps as cv2.remap takes them: (map_x, map_y).

Two float32 arrays shaped (H, W) of the output, holding the source position
each output pixel shows in OpenCV's convention (pixel centres on integers),
-1 where the view shows the fill: cv2.remap(img, map_x, map_y,
cv2.INTER_LINEAR) gives the picture a bilinear view shows.)doc";

const char* kDetectCircleDoc = R"doc(Finds the image circle of a circular fisheye camera.

frames: a uint8 array: (H, W), the luma plane of a frame (of a packed YUV
    frame shaped (H*3/2, W): frame[:H]) or a grey picture; or (H, W, 3), a
    BGR picture as cv2.imread gives it (its green is read). Or a sequence of
    such arrays of one shape, frames of one camera, where a rim dark in one
    may be lit in another. Rows may have any stride; the arrays are read in
    place.
Returns {"center": (x, y), "radius": r, "confidence": c} in source pixels
(pixel i covers i to i+1, as Corrector's center takes it; the modes take
whole pixels: round them); confidence, 0-1, is the share of the rim inside
the frame that was seen. No circle (a perspective picture, a full-frame
fisheye whose circle lies beyond the frame) raises wrp.NoCircleError; the
GIL is released while the library looks.)doc";

const char* kAimDoc = R"doc(Re-aims the corrector: aim(yaw=25), aim(tilt=40, pan=10), aim(view="equirect").

Takes the settings of Corrector(); the others keep their values, None
restores a setting's default, and switching between a mode and a view drops
what the new one does not read. The maps are built into a second handle
while frames keep flowing through the first, then the two swap between
frames: a frame is corrected wholly through the old view or wholly through
the new one. A refusal raises and leaves the view as it was.

With layout= or views=, aim(view=k, yaw=..., pitch=..., fov=...) re-aims view
k alone (yaw, pitch, roll, fov, elevation, mount; None gives the view back
what the layout gives it), and only its rectangle's maps are rebuilt.)doc";

}  // namespace

}  // namespace wrp_python

PYBIND11_MODULE(_wrp, m) {
    using namespace wrp_python;
    m.doc() = "Fisheye camera frames corrected to any view through precomputed lookup maps (wrp_camera).";
    m.attr("__version__") = WRPC_VersionString();
    // Runs before the translator is registered and before a Corrector can be made, so a
    // StatusError finds its class, or at least the base, in place.
    addExceptions(m);
    // Handles StatusError alone. Other exceptions leave the rethrow uncaught here, and pybind11
    // passes them on to its other translators, which turn error_already_set back into the Python
    // error it carries.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const StatusError& e) {
            raiseStatus(e);
        }
    });

    // Static, so the text behind the pointer given to class_ lives as long as the process.
    static const std::string corrector = correctorDoc();
    // Keywords the constructor does not name are gathered as settings. The four point methods
    // share points(): the two numbers they pass are the values per point in and out, and must
    // match the library function beside them, since the input check and the output buffer follow
    // those numbers.
    py::class_<Corrector>(m, "Corrector", corrector.c_str())
        .def(py::init([](py::object sourceSize, py::object outputSize, py::object format, int threads,
                         py::object capacity, py::kwargs settings) {
                 return std::make_unique<Corrector>(sourceSize, outputSize, format, threads, capacity, settings);
             }),
             py::arg("source_size"), py::arg("output_size") = py::none(), py::kw_only(), py::arg("format") = py::none(),
             py::arg("threads") = 1, py::arg("capacity") = py::none())
        .def("__call__", &Corrector::correct, py::arg("frame"), py::kw_only(), py::arg("out") = py::none(), kCallDoc)
        .def("aim", [](Corrector& c, py::kwargs changes) { c.aim(changes); }, kAimDoc)
        .def("source_to_rays",
             [](Corrector& c, py::handle p) { return c.points(p, 2, 3, WRPC_SourceToRays, "points"); },
             py::arg("points"),
             "Source pixels (N x 2) -> unit lens rays (N x 3: x right, y down, z along the lens axis); "
             "NaN where the lens sees nothing.")
        .def("rays_to_source",
             [](Corrector& c, py::handle p) { return c.points(p, 3, 2, WRPC_RaysToSource, "rays"); },
             py::arg("rays"), "Lens rays (N x 3) -> source pixels (N x 2); NaN beyond the lens or the frame.")
        .def("output_to_source",
             [](Corrector& c, py::handle p) { return c.points(p, 2, 2, WRPC_OutputToSource, "points"); },
             py::arg("points"),
             "Output pixels (N x 2) -> the source pixels they show, as the maps sample them; NaN for the fill.")
        .def("source_to_output",
             [](Corrector& c, py::handle p) { return c.points(p, 2, 2, WRPC_SourceToOutput, "points"); },
             py::arg("points"), "Source pixels (N x 2) -> the output pixels that show them; NaN outside the view.")
        .def("aim_at_source", &Corrector::aimAtSource, py::arg("x"), py::arg("y"),
             "(yaw, pitch) in degrees that centre the source pixel (x, y): pass them to aim().")
        .def_property_readonly("source_size", &Corrector::sourceSize, "(width, height) of the frames in.")
        .def_property_readonly("output_size", &Corrector::outputSize, "(width, height) of the frames out.")
        .def_property_readonly("capacity", &Corrector::capacity, "(width, height) the maps are sized for.")
        .def_property_readonly("format", &Corrector::format, "Layout of the frames, a name of wrp.FORMATS.")
        .def("maps", &Corrector::maps, kMapsDoc)
        .def_property_readonly("threads", &Corrector::threads, "Bands of output rows corrected at once.")
        .def_property_readonly("settings", &Corrector::settings, "The settings given so far (a copy).")
        .def_property_readonly("view_settings", &Corrector::viewSettings,
                               "A layout's views' own settings (aim(view=k, ...)), a dict per view (copies).")
        .def("__repr__", &Corrector::repr);

    m.def("detect_circle", &detectCircle, py::arg("frames"), kDetectCircleDoc);
    m.def("tour_view", &tourView, py::arg("presets"), py::arg("dwell"), py::arg("move"), py::arg("seconds"),
          "The view of a tour at `seconds` from its start, as aim() keywords {yaw, pitch, fov}: presets "
          "(yaw, pitch, fov) each held `dwell` seconds, then `move` seconds to the next (eased; yaw the "
          "shorter way round), the last back to the first. Tour a layout's view with "
          "c.aim(view=k, **wrp.tour_view(presets, 4, 1.5, frame_seconds)): the clock is the caller's.");
    m.def("modes", &modes,
          "The eighteen correction modes: a list of dicts with mode (the number), name, family, description "
          "and parameters (the settings the mode reads).");
    m.attr("LENSES") = lensNames();
    m.attr("VIEWS") = viewNames();
    m.attr("MOUNTS") = mountNames();
    m.attr("INTERPOLATIONS") = interpolationNames();
    m.attr("FORMATS") = formatNames();
    // Stored as a tuple, which callers cannot alter.
    m.attr("SETTINGS") = py::tuple(keywordNames());
}
