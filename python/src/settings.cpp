/*
 * Turns Python keywords into the library's plain records. updatedSettings() merges changes into a
 * copy of the settings, rejects what the chosen mode or view does not read and drops leftovers of
 * the previous one. configurationOf() then starts from the library's defaults and overwrites only
 * what the settings contain. kKeywords ties each keyword to the Parameter that decides whether it
 * is read. Bad values leave as Python exceptions and library refusals as StatusError, so these
 * functions run with the GIL held.
 */
#include "settings.h"

#include <array>
#include <cmath>
#include <optional>

#include "modes.h"

namespace py = pybind11;
using wrp_cli::Parameter;

namespace wrp_python {

namespace {

[[noreturn]] void fail(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

std::string typeName(py::handle value) { return py::str(py::type::of(value).attr("__name__")); }

// ---- values ------------------------------------------------------------------

double number(py::handle value, const std::string& name) {
    // bool is a subclass of int, so True would otherwise pass as 1.0.
    if (PyBool_Check(value.ptr()) || PyUnicode_Check(value.ptr()))
        fail(PyExc_TypeError, name + " must be a number, got " + typeName(value));
    const double x = PyFloat_AsDouble(value.ptr());
    // -1.0 is both a legal value and the error mark of PyFloat_AsDouble; only a pending error
    // tells them apart. That error is cleared and replaced by one that names the setting.
    if (x == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        fail(PyExc_TypeError, name + " must be a number, got " + typeName(value));
    }
    return x;
}

int32_t integer(py::handle value, const std::string& name) {
    // Floats fail PyIndex_Check, so zoom=100.0 is a TypeError although it is whole; numpy integers
    // pass.
    if (!PyBool_Check(value.ptr()) && PyIndex_Check(value.ptr())) {
        const long long x = PyLong_AsLongLong(py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr())).ptr());
        if (x >= INT32_MIN && x <= INT32_MAX) return static_cast<int32_t>(x);
        PyErr_Clear();
        fail(PyExc_ValueError, name + " is beyond int32");
    }
    fail(PyExc_TypeError, name + " must be an integer, got " + typeName(value));
}

template <size_t N>
std::array<double, N> numbers(py::handle value, const std::string& name) {
    const std::string what = name + " must be " + std::to_string(N) + " numbers";
    // A str is a sequence of its characters and would otherwise get as far as the count.
    if (!py::isinstance<py::sequence>(value) || PyUnicode_Check(value.ptr())) fail(PyExc_TypeError, what);
    const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
    if (items.size() != N) fail(PyExc_ValueError, what + ", got " + std::to_string(items.size()));
    std::array<double, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = number(items[i], name);
    return out;
}

// A pair, or one number and `second` (the number again without it).
std::array<double, 2> oneOrTwo(py::handle value, const std::string& name, std::optional<double> second) {
    // focal=500 gives (500, 500) because `second` is empty there; fov=90 gives 90 and the vertical
    // angle the caller handed in.
    if (py::isinstance<py::sequence>(value) && !PyUnicode_Check(value.ptr())) return numbers<2>(value, name);
    const double first = number(value, name);
    return {first, second.value_or(first)};
}

// Mode parameters in whole source pixels.
int32_t wholePixels(double x, const std::string& name) {
    // NaN differs from its own floor and infinity fails the magnitude test, so both are refused
    // before the cast. 320.0 passes, 320.5 does not, and neither does -2147483648, as the bound is
    // strict.
    if (x != std::floor(x) || !(std::fabs(x) < 2147483648.0))
        fail(PyExc_ValueError, name + " is in whole source pixels for a mode, got " + std::to_string(x));
    return static_cast<int32_t>(x);
}

template <size_t N>
int32_t choice(py::handle value, const std::string& name, const std::array<const char*, N>& names) {
    std::string list;
    for (size_t i = 0; i < N; ++i) list += std::string(i ? ", " : "") + "'" + names[i] + "'";
    if (!PyUnicode_Check(value.ptr())) fail(PyExc_TypeError, name + " must be one of " + list);
    const std::string text = py::str(value);
    // The index found is the number handed to the library, so reordering one of the name arrays
    // changes the meaning of its names. The match is exact: "Flat" is refused.
    for (size_t i = 0; i < N; ++i)
        if (text == names[i]) return static_cast<int32_t>(i);
    fail(PyExc_ValueError, name + " must be one of " + list + ", got '" + text + "'");
}

// Names in the order of the library's numbers.
const std::array<const char*, 5> kLenses = {"equidistant", "equisolid", "orthographic", "stereographic", "kb"};
const std::array<const char*, 3> kViews = {"flat", "equirect", "cylindrical"};
const std::array<const char*, 3> kMounts = {"forward", "ceiling", "floor"};
const std::array<const char*, 2> kInterpolations = {"nearest", "bilinear"};
// WRPC_FORMAT_I420 .. WRPC_FORMAT_NV21 are 1 .. 4.
const std::array<const char*, 4> kFormats = {"i420", "yv12", "nv12", "nv21"};

// Takes a name or a number. A name that is not found fails here, while the range of a number is
// not checked at this point: modeView() passes on the status the library gives it.
int32_t modeNumber(py::handle value) {
    if (PyUnicode_Check(value.ptr())) {
        const int32_t mode = wrp_cli::findMode(py::str(value));
        if (mode < 0) fail(PyExc_ValueError, "mode must be 0-17 or a name of wrp.modes(), got '" +
                                                 std::string(py::str(value)) + "'");
        return mode;
    }
    return integer(value, "mode");
}

// ---- the keywords ------------------------------------------------------------

struct Keyword {
    const char* name;
    // Several keywords may share one parameter: focal, principal and skew all use Focal, so a
    // target reads the three together or none of them.
    Parameter parameter;
};

// The parameters of the tool's options; mode and view choose the target.
const Keyword kKeywords[] = {
    {"center", Parameter::Center},   {"radius", Parameter::Radius},
    {"radial_scale", Parameter::RadialScale}, {"zoom", Parameter::Zoom},
    {"rotation", Parameter::Rotation}, {"view_point", Parameter::ViewPoint},
    {"tilt", Parameter::Tilt},       {"pan", Parameter::Pan},
    {"lens", Parameter::Lens},       {"lens_fov", Parameter::LensFov},
    {"kb", Parameter::Kb},           {"focal", Parameter::Focal},
    {"principal", Parameter::Focal}, {"skew", Parameter::Focal},
    {"mount", Parameter::Mount},     {"yaw", Parameter::Yaw},
    {"pitch", Parameter::Pitch},     {"roll", Parameter::Roll},
    {"elevation", Parameter::Elevation},
    {"fov", Parameter::Fov},         {"interp", Parameter::Interpolation},
    {"fill", Parameter::Fill},
};

// Returns a pointer into the static table, which callers must not free, or null for an unknown
// name.
const Keyword* findKeyword(const std::string& name) {
    for (const Keyword& k : kKeywords)
        if (name == k.name) return &k;
    return nullptr;
}

// mode and view decide which other keywords are read, so they have no row in kKeywords and need
// this test of their own.
bool isTarget(const std::string& name) { return name == "mode" || name == "view"; }

// An empty result means the library's default applies. The value comes back as an owning
// reference, so it stays alive while it is being converted.
std::optional<py::object> get(const Settings& s, const char* name) {
    if (!s.contains(name)) return std::nullopt;
    return py::reinterpret_borrow<py::object>(s[name]);
}

std::string targetText(const Settings& s) {
    if (auto mode = get(s, "mode")) return "mode " + std::to_string(modeNumber(*mode));
    auto view = get(s, "view");
    return "the " + std::string(view ? kViews[size_t(choice(*view, "view", kViews))] : "flat") + " view";
}

// A mode decides when present; without one the target is a camera view, even if no view is named.
bool targetReads(const Settings& s, Parameter parameter) {
    if (auto mode = get(s, "mode")) return wrp_cli::modeReads(modeNumber(*mode), parameter);
    return wrp_cli::viewReads(parameter);
}

// ---- records -----------------------------------------------------------------

WRPCView modeView(const Settings& s, int32_t mode, const WRPCImage& source) {
    WRPCView view;
    // Fills the whole record, so it has to come before the overrides: called later, it would wipe
    // them out.
    if (const int32_t status = WRPC_DefaultModeView(&view, mode, source.width, source.height); status != WRPC_OK)
        throw StatusError{status, "mode " + std::to_string(mode)};
    if (auto v = get(s, "center")) {
        const auto c = numbers<2>(*v, "center");
        // A mode's centre and radius are integers, so they go through wholePixels(); cameraLens()
        // keeps fractions of the same keywords.
        view.centerX = wholePixels(c[0], "center");
        view.centerY = wholePixels(c[1], "center");
    }
    if (auto v = get(s, "radius")) view.radius = wholePixels(number(*v, "radius"), "radius");
    if (auto v = get(s, "radial_scale")) view.radialScalePercent = integer(*v, "radial_scale");
    if (auto v = get(s, "zoom")) view.zoomPercent = integer(*v, "zoom");
    if (auto v = get(s, "rotation")) view.rotation = integer(*v, "rotation");
    if (auto v = get(s, "view_point")) {
        const auto p = numbers<2>(*v, "view_point");
        view.viewXPercent = static_cast<float>(p[0]);
        view.viewYPercent = static_cast<float>(p[1]);
    }
    if (auto v = get(s, "tilt")) view.tiltDegrees = static_cast<float>(number(*v, "tilt"));
    if (auto v = get(s, "pan")) view.panDegrees = static_cast<float>(number(*v, "pan"));
    return view;
}

// The order matters: centre, radius and field of view are settled first, the principal point and
// focal length are derived from them, and explicit focal and principal values come last so that
// they win.
WRPCLens cameraLens(const Settings& s, const WRPCImage& source) {
    WRPCLens lens;
    if (const int32_t status = WRPC_DefaultLens(&lens, source.width, source.height); status != WRPC_OK)
        throw StatusError{status, "the source size"};
    if (auto v = get(s, "lens")) lens.projection = choice(*v, "lens", kLenses);
    if (auto v = get(s, "center")) {
        const auto c = numbers<2>(*v, "center");
        lens.centerX = c[0];
        lens.centerY = c[1];
    }
    auto radius = get(s, "radius"), lensFov = get(s, "lens_fov");
    if (radius) lens.radius = number(*radius, "radius");
    if (lensFov) lens.fovDegrees = number(*lensFov, "lens_fov");
    // Kannala-Brandt: the principal point in OpenCV's pixels (centres on
    // integers) and the focal length that puts the edge of the field of view
    // on the circle, unless given.
    lens.cx = lens.centerX - 0.5;
    lens.cy = lens.centerY - 0.5;
    constexpr double kPi = 3.14159265358979323846;
    // fovDegrees * pi / 360 is half the field of view in radians. A radius of 500 with 180 degrees
    // gives 500 / 1.5708, about 318.3. If neither radius nor lens_fov is given, the library's own
    // focal length stays.
    if (radius || lensFov) lens.fx = lens.fy = lens.radius / (lens.fovDegrees * kPi / 360.0);
    if (auto v = get(s, "focal")) {
        const auto f = oneOrTwo(*v, "focal", std::nullopt);
        lens.fx = f[0];
        lens.fy = f[1];
    }
    if (auto v = get(s, "principal")) {
        const auto p = numbers<2>(*v, "principal");
        lens.cx = p[0];
        lens.cy = p[1];
    }
    if (auto v = get(s, "skew")) lens.skew = number(*v, "skew");
    if (auto v = get(s, "kb")) {
        const auto k = numbers<4>(*v, "kb");
        for (size_t i = 0; i < 4; ++i) lens.k[i] = k[i];
    }
    return lens;
}

WRPCView cameraView(const Settings& s) {
    WRPCView view;
    WRPC_DefaultView(&view);
    if (auto v = get(s, "view")) view.kind = choice(*v, "view", kViews);
    if (auto v = get(s, "mount")) view.mount = choice(*v, "mount", kMounts);
    if (auto v = get(s, "yaw")) view.yawDegrees = number(*v, "yaw");
    if (auto v = get(s, "pitch")) view.pitchDegrees = number(*v, "pitch");
    if (auto v = get(s, "roll")) view.rollDegrees = number(*v, "roll");
    if (auto v = get(s, "elevation")) view.elevationDegrees = number(*v, "elevation");
    if (auto v = get(s, "fov")) {
        // A single number sets the horizontal angle only; the vertical one keeps the value
        // WRPC_DefaultView has just filled in.
        const auto f = oneOrTwo(*v, "fov", view.vfovDegrees);
        view.hfovDegrees = f[0];
        view.vfovDegrees = f[1];
    }
    return view;
}

WRPCSampling cameraSampling(const Settings& s) {
    WRPCSampling sampling;
    WRPC_DefaultSampling(&sampling);
    if (auto v = get(s, "interp")) sampling.interpolation = choice(*v, "interp", kInterpolations);
    if (auto v = get(s, "fill")) {
        const auto f = numbers<3>(*v, "fill");
        // NaN fails this test, infinity passes it and is caught by the clamp below.
        for (double x : f)
            if (x != std::floor(x)) fail(PyExc_ValueError, "fill must be three integers 0-255");
        // The library refuses values outside 0..255 (WRPC_ERR_SAMPLING).
        auto level = [](double x) { return static_cast<int32_t>(std::max(-1.0, std::min(256.0, x))); };
        // Clamping to -1..256 keeps the cast defined and still leaves a bad value out of range:
        // 300 becomes 256 and -7 becomes -1, so the library can refuse them.
        sampling.fillY = level(f[0]);
        sampling.fillU = level(f[1]);
        sampling.fillV = level(f[2]);
    }
    return sampling;
}

template <size_t N>
py::tuple tupleOf(const std::array<const char*, N>& names) {
    py::tuple out(N);
    for (size_t i = 0; i < N; ++i) out[i] = py::str(names[i]);
    return out;
}

}  // namespace

// Works on a copy and returns it, so a refusal halfway leaves the caller's settings untouched.
// Names are checked first, then the target is settled, and last each remaining keyword is tested
// against that target.
Settings updatedSettings(const Settings& settings, const py::dict& changes) {
    for (auto item : changes) {
        const std::string name = py::str(item.first);
        if (!isTarget(name) && !findKeyword(name))
            fail(PyExc_TypeError, "unexpected keyword argument '" + name + "'");
    }
    // None counts as not given, so mode=None together with view="flat" is no conflict.
    auto given = [&](const char* name) { return changes.contains(name) && !changes[name].is_none(); };
    if (given("mode") && given("view")) fail(PyExc_ValueError, "mode and view exclude each other: a mode or a camera view");
    Settings out = settings.attr("copy")();
    // The old target goes before the changes are merged; otherwise the result could hold both, and
    // get(out, "mode") would win over a newly given view.
    if (given("mode") && out.contains("view")) PyDict_DelItemString(out.ptr(), "view");
    if (given("view") && out.contains("mode")) PyDict_DelItemString(out.ptr(), "mode");
    for (auto item : changes) {
        if (item.second.is_none()) {
            // None removes the key, and a missing key is what selects the library's default later
            // on.
            if (out.contains(item.first)) PyDict_DelItem(out.ptr(), item.first.ptr());
        } else {
            out[item.first] = item.second;
        }
    }
    if (auto mode = get(out, "mode")) modeNumber(*mode);  // a mode of the wrong type or name
    for (const Keyword& k : kKeywords) {
        if (!out.contains(k.name) || targetReads(out, k.parameter)) continue;
        // A keyword the target does not read is an error only if this call named it. One left from
        // earlier calls is dropped quietly, so switching from a mode to a view does not force the
        // caller to reset each old setting.
        if (changes.contains(k.name))
            fail(PyExc_ValueError, std::string(k.name) + " has no effect on " + targetText(out) + " (read by " +
                                       wrp_cli::readersOf(k.parameter) + ")");
        PyDict_DelItemString(out.ptr(), k.name);
    }
    return out;
}

// The result holds numbers and no Python objects, which lets the caller release the GIL before
// using it.
Configuration configurationOf(const Settings& s, const WRPCImage& source, const WRPCImage& output) {
    Configuration c;
    c.source = source;
    c.output = output;
    // A mode returns before cameraSampling() is called, so this line is what gives it valid
    // sampling values.
    WRPC_DefaultSampling(&c.sampling);
    if (auto mode = get(s, "mode")) {
        c.view = modeView(s, modeNumber(*mode), source);
        WRPC_DefaultLens(&c.lens, source.width, source.height);  // not read
        return c;
    }
    c.lens = cameraLens(s, source);
    c.view = cameraView(s);
    c.sampling = cameraSampling(s);
    return c;
}

// Expects settings that have passed updatedSettings(). The record built here serves only to ask
// for a size and is then thrown away; configurationOf() builds its own.
std::pair<int32_t, int32_t> defaultOutputSize(const Settings& s, int32_t width, int32_t height) {
    WRPCView view = cameraView(s);
    if (auto mode = get(s, "mode")) {
        // With a mode set, the kind chosen by cameraView() is replaced, so the library picks the
        // size by the mode.
        view.kind = WRPC_VIEW_MODE;
        view.mode = modeNumber(*mode);
    }
    // A refused mode or size keeps the source's: the configuration then
    // refuses it with its own status.
    int32_t outWidth = width, outHeight = height;
    WRPC_DefaultOutputSize(&view, width, height, &outWidth, &outHeight);
    return {outWidth, outHeight};
}

// Filters kKeywords by the same modeReads() test that targetReads() uses, in table order.
py::list modeKeywords(int32_t mode) {
    py::list out;
    for (const Keyword& k : kKeywords)
        if (wrp_cli::modeReads(mode, k.parameter)) out.append(k.name);
    return out;
}

py::list keywordNames() {
    py::list out;
    // The two targets are not in kKeywords, so they are added by hand ahead of it.
    out.append("mode");
    out.append("view");
    for (const Keyword& k : kKeywords) out.append(k.name);
    return out;
}

py::tuple lensNames() { return tupleOf(kLenses); }
py::tuple viewNames() { return tupleOf(kViews); }
py::tuple mountNames() { return tupleOf(kMounts); }
py::tuple interpolationNames() { return tupleOf(kInterpolations); }
py::tuple formatNames() { return tupleOf(kFormats); }

int32_t formatNumber(const std::string& name) {
    // choice() counts from 0 and the formats from WRPC_FORMAT_I420, which is 1: "nv12" has index 2
    // and becomes 3. Corrector::format() reverses this.
    return WRPC_FORMAT_I420 + choice(py::str(name), "format", kFormats);
}

}  // namespace wrp_python
