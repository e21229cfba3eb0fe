/*
 * Turns a Python dict of keyword settings into a Configuration of lens, view, sampling and images.
 * updatedSettings merges changes into a copy of the dict and checks names, types, ranges and
 * combinations; configurationOf later reads such a dict and fills the records, adding the lens of
 * a calibration file or a list of views. Both go through valuesOf, which walks the front ends'
 * parameter table and has keywordValues convert and check what the dict holds. Where a dict holds
 * a mode, the mode and not the view decides which keywords count. Faulty settings leave as Python
 * exceptions, a refused status of the record makers as StatusError.
 */
#include "settings.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "calibration.h"
#include "wrp_frontend.h"

namespace py = pybind11;

namespace wrp_python {

namespace {

// Sets the Python error first, because error_already_set takes over the pending one when it is
// constructed. Being noreturn, it can end a function that returns a value.
[[noreturn]] void fail(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

std::string typeName(py::handle value) { return py::str(py::type::of(value).attr("__name__")); }

// ---- values ------------------------------------------------------------------

double number(py::handle value, const std::string& name) {
    // Python's bool is a subclass of int, so without this test True would convert to 1.0.
    if (PyBool_Check(value.ptr()) || PyUnicode_Check(value.ptr()))
        fail(PyExc_TypeError, name + " must be a number, got " + typeName(value));
    const double x = PyFloat_AsDouble(value.ptr());
    // -1.0 is both a legitimate value and the error marker of PyFloat_AsDouble, so the pending
    // error decides. It is cleared to make way for a message that names the keyword.
    if (x == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        fail(PyExc_TypeError, name + " must be a number, got " + typeName(value));
    }
    return x;
}

int32_t integer(py::handle value, const std::string& name) {
    // Anything with __index__ passes, NumPy integers included. A float has none, so 2.0 ends in
    // the TypeError below, as does a bool.
    if (!PyBool_Check(value.ptr()) && PyIndex_Check(value.ptr())) {
        // PyNumber_Index returns a new reference; stealing it into an object releases it once the
        // number is read.
        const long long x = PyLong_AsLongLong(py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr())).ptr());
        if (x >= INT32_MIN && x <= INT32_MAX) return static_cast<int32_t>(x);
        PyErr_Clear();
        fail(PyExc_ValueError, name + " is beyond int32");
    }
    fail(PyExc_TypeError, name + " must be an integer, got " + typeName(value));
}

// ---- the keywords: the rows of the front ends' parameter table ------------------

std::string keywordOf(const WRPFParameter& p) {
    std::string name = p.name;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

// Returns null for an unknown keyword. A name with '-' can reach this through ** unpacking of a
// dict.
const WRPFParameter* findKeyword(const std::string& name) {
    // Keywords are spelt with '_' only ("radial_scale", not "radial-scale").
    if (name.find('-') != std::string::npos) return nullptr;
    return WRPF_FindParameter(name.c_str());
}

// Dereferences the lookup unchecked, so the name must be one the table holds; the callers here
// pass "mode" and "view".
const WRPFParameter& row(const char* name) { return *WRPF_FindParameter(name); }

std::string nameList(int32_t table) {
    int32_t count = 0;
    const WRPFName* names = WRPF_Names(table, &count);
    std::string list;
    for (int32_t i = 0; i < count; ++i) list += std::string(i ? ", " : "") + "'" + names[i].name + "'";
    return list;
}

// A value in the row's range (NaN and infinities lie in none).
double checked(const WRPFParameter& p, const std::string& name, double value) {
    const int check = WRPF_CheckValue(&p, value);
    if (check == WRPF_VALUE_NOT_NUMBER)
        fail(PyExc_ValueError, name + " must be a finite number, got " + std::string(py::str(py::float_(value))));
    if (check == WRPF_VALUE_OUT_OF_RANGE) {
        char range[96];
        WRPF_RangeText(&p, range, sizeof range);
        fail(PyExc_ValueError, name + " must be " + range + ", got " + std::string(py::str(py::float_(value))));
    }
    return value;
}

// Tries a boolean, then a name, then a plain number. An unknown name is a ValueError, a value of
// the wrong kind a TypeError. A boolean for a choice without true and false names falls through to
// the last two lines and is refused there, since integer() takes no bool either.
double choiceValue(const WRPFParameter& p, py::handle value, const std::string& name) {
    // A choice whose names hold true and false takes Python's booleans too (antialias=True).
    int32_t truth = 0;
    if (PyBool_Check(value.ptr()) && WRPF_ValueOf(p.names, value.ptr() == Py_True ? "true" : "false", &truth))
        return truth;
    if (PyUnicode_Check(value.ptr())) {
        int32_t number = 0;
        // The temporary string lives until the end of the full expression, so the pointer stays
        // valid during the call.
        if (WRPF_ValueOf(p.names, std::string(py::str(value)).c_str(), &number)) return number;
        if (p.flags & WRPF_NUMBERS_TOO)
            fail(PyExc_ValueError, name + " must be 0-17 or a name of wrp.modes(), got '" +
                                       std::string(py::str(value)) + "'");
        fail(PyExc_ValueError, name + " must be one of " + nameList(p.names) + ", got '" +
                                   std::string(py::str(value)) + "'");
    }
    if (p.flags & WRPF_NUMBERS_TOO) return checked(p, name, integer(value, name));
    fail(PyExc_TypeError, name + " must be one of " + nameList(p.names));
}

// The values of a keyword: one, a sequence of `count` (or, where the first
// `required` suffice, one number), checked against the row's range.
std::vector<double> keywordValues(const WRPFParameter& p, py::handle value, const std::string& name) {
    // Choices return here without the later range check: a name is valid by being found, and a
    // number has been through checked() already.
    if (p.type == WRPF_CHOICE) return {choiceValue(p, value, name)};
    if (p.count == 1)
        return {checked(p, name, p.type == WRPF_INTEGER ? integer(value, name) : number(value, name))};
    // A str is a sequence in Python too; without the exclusion its characters would be taken as
    // the items.
    const bool sequence = py::isinstance<py::sequence>(value) && !PyUnicode_Check(value.ptr());
    std::vector<double> out;
    // A float where an integer is due is of the wrong kind: TypeError.
    const auto item = [&](py::handle x) -> double {
        return p.type == WRPF_INTEGER ? integer(x, name) : number(x, name);
    };
    // A lone number gives a vector of one element even where p.count is larger, so callers must go
    // by the vector's size and not by p.count.
    if (!sequence && p.required == 1) {
        out.push_back(item(value));
    } else {
        const std::string what = name + " must be " + std::to_string(p.count) + " numbers";
        if (!sequence) fail(PyExc_TypeError, what);
        const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
        // A sequence has to be complete: with a count of 2, the number 5 may do where one value
        // suffices, but the sequence (5,) is refused.
        if (items.size() != static_cast<size_t>(p.count)) fail(PyExc_ValueError, what + ", got " + std::to_string(items.size()));
        for (size_t i = 0; i < items.size(); ++i) out.push_back(item(items[i]));
    }
    // Ranges are checked after every item has converted, so a wrong type in a later item is
    // reported before an earlier item that is out of range.
    for (double x : out) checked(p, name, x);
    return out;
}

bool isTarget(const WRPFParameter& p) { return (p.flags & WRPF_TARGET) != 0; }

// The result holds its own reference and stays valid when the entry is later removed from the
// dict.
std::optional<py::object> get(const Settings& s, const char* name) {
    if (!s.contains(name)) return std::nullopt;
    return py::reinterpret_borrow<py::object>(s[name]);
}

// Runs the full check of the keyword, so a bad mode raises here and in each function that asks for
// the number.
int32_t modeNumber(py::handle value) {
    return static_cast<int32_t>(keywordValues(row("mode"), value, "mode")[0]);
}

int32_t viewKind(const Settings& s) {
    auto view = get(s, "view");
    return view ? static_cast<int32_t>(keywordValues(row("view"), *view, "view")[0]) : WRPC_VIEW_FLAT;
}

std::string targetText(const Settings& s) {
    if (auto mode = get(s, "mode")) return "mode " + std::to_string(modeNumber(*mode));
    return "the " + std::string(WRPF_NameOf(WRPF_NAMES_VIEW, viewKind(s))) + " view";
}

// Of the two numbers passed to WRPF_Reads, -1 stands for the one that does not apply: the view
// when a mode is set, otherwise the mode.
bool targetReads(const Settings& s, const WRPFParameter& p) {
    if (auto mode = get(s, "mode")) return WRPF_Reads(&p, modeNumber(*mode), -1);
    return WRPF_Reads(&p, -1, viewKind(s));
}

// The table's values of `settings`.
WRPFValues valuesOf(const Settings& s) {
    WRPFValues values;
    WRPF_ClearValues(&values);
    auto mode = get(s, "mode");
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        const WRPFParameter& p = rows[i];
        const std::string name = keywordOf(p);
        auto v = get(s, name.c_str());
        if (!v) continue;
        const std::vector<double> given = keywordValues(p, *v, name);
        // Runs over the values given, which may be fewer than the row's count. Where the mode's
        // field is an int32, 12.0 passes, 12.5 is refused as not whole and 3e9 as too large for
        // the field; the negated comparison would refuse NaN as well.
        for (size_t j = 0; j < given.size(); ++j) {
            // The modes keep the circle in whole source pixels.
            if (mode && p.type == WRPF_REAL && p.modeField.type == WRPF_FIELD_INT32 &&
                (given[j] != std::floor(given[j]) || !(std::fabs(given[j]) < 2147483648.0)))
                fail(PyExc_ValueError, name + " is in whole source pixels for a mode, got " + std::to_string(given[j]));
            values.value[i][j] = given[j];
        }
    }
    return values;
}

py::tuple tupleOf(int32_t table) {
    int32_t count = 0;
    const WRPFName* names = WRPF_Names(table, &count);
    py::tuple out(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) out[static_cast<size_t>(i)] = py::str(names[i].name);
    return out;
}

// The keywords of a calibration file, beside the table's: calibration=PATH
// and camera="cam1". The file gives the lens of camera views.
bool isCalibrationKeyword(const std::string& name) { return name == "calibration" || name == "camera"; }

// Needs "calibration" in the dict. The file is read anew on each call: updatedSettings uses it as
// a check, configurationOf for the lens.
WRPFCalibration readCalibration(const Settings& s) {
    // os.fspath lets a str or a path object such as pathlib.Path through and raises TypeError for
    // other types.
    const std::string path = py::str(py::module_::import("os").attr("fspath")(s["calibration"]));
    std::optional<std::string> camera;
    if (auto c = get(s, "camera")) {
        if (!PyUnicode_Check(c->ptr())) fail(PyExc_TypeError, "camera must be a name such as 'cam1'");
        camera = py::str(*c);
    }
    WRPFCalibration calibration;
    char message[512] = "";
    // Without a camera keyword a null pointer is passed, which differs from passing an empty name.
    if (WRPF_ReadCalibration(path.c_str(), camera ? camera->c_str() : nullptr, &calibration, message,
                             sizeof message) != WRPF_CALIBRATION_OK)
        fail(PyExc_ValueError, message);
    return calibration;
}

// The keywords of several views in one output: layout="2x2" (a named
// layout of the view the other keywords make) or views="x=0 ... ; ..." (a
// list, as the tool's --views takes it).
bool isLayoutKeyword(const std::string& name) { return name == "layout" || name == "views"; }

// A missing layout gives WRPF_LAYOUT_NONE, the value the callers compare with to tell whether a
// layout is named.
int32_t layoutNumber(const Settings& s) {
    auto layout = get(s, "layout");
    if (!layout) return WRPF_LAYOUT_NONE;
    if (!PyUnicode_Check(layout->ptr())) fail(PyExc_TypeError, "layout must be a name such as '2x2'");
    int32_t number = WRPF_LAYOUT_NONE;
    if (!WRPF_ValueOf(WRPF_NAMES_LAYOUT, py::str(*layout).cast<std::string>().c_str(), &number))
        fail(PyExc_ValueError, "layout must be one of " + nameList(WRPF_NAMES_LAYOUT) + ", got '" +
                                   py::str(*layout).cast<std::string>() + "'");
    return number;
}

void checkLayout(const Settings& s) {
    const bool named = layoutNumber(s) != WRPF_LAYOUT_NONE;
    auto views = get(s, "views");
    if (views && !PyUnicode_Check(views->ptr())) fail(PyExc_TypeError, "views must be a str of views");
    if (named && views) fail(PyExc_ValueError, "layout and views exclude each other: a named layout or a list");
    if ((named || views) && s.contains("mode"))
        fail(PyExc_ValueError, "layout and views take camera views, not a mode");
}

}  // namespace

// Works on a copy, so an exception at any step leaves the caller's settings as they were. Names
// are checked first, then the merge is done, and the remaining checks look at the merged result,
// since whether a keyword is valid depends on the mode or view that ends up in force.
Settings updatedSettings(const Settings& settings, const py::dict& changes) {
    for (auto item : changes) {
        const std::string name = py::str(item.first);
        if (!findKeyword(name) && !isCalibrationKeyword(name) && !isLayoutKeyword(name))
            fail(PyExc_TypeError, "unexpected keyword argument '" + name + "'");
    }
    // None means "remove this keyword" and does not count as given, so mode=None together with a
    // view is no conflict.
    auto given = [&](const char* name) { return changes.contains(name) && !changes[name].is_none(); };
    if (given("mode") && given("view")) fail(PyExc_ValueError, "mode and view exclude each other: a mode or a camera view");
    Settings out = settings.attr("copy")();
    // A new mode replaces a stored view and the reverse, so the result does not hold both after a
    // switch.
    if (given("mode") && out.contains("view")) PyDict_DelItemString(out.ptr(), "view");
    if (given("view") && out.contains("mode")) PyDict_DelItemString(out.ptr(), "mode");
    for (auto item : changes) {
        if (item.second.is_none()) {
            if (out.contains(item.first)) PyDict_DelItem(out.ptr(), item.first.ptr());
        } else {
            out[item.first] = item.second;
        }
    }
    if (auto mode = get(out, "mode")) modeNumber(*mode);  // a mode of the wrong type or name
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        const WRPFParameter& p = rows[i];
        const std::string name = keywordOf(p);
        // Keywords removed with None are gone from the copy by now and pass here. Target rows are
        // exempt because they select what is read.
        if (isTarget(p) || !out.contains(name.c_str()) || targetReads(out, p)) continue;
        // The same unread keyword is treated in two ways: passed in this call it is an error, left
        // from earlier settings it is dropped silently, so that switching the mode or view needs
        // no clearing by hand.
        if (changes.contains(name.c_str())) {
            char readers[96];
            WRPF_ReadersText(&p, readers, sizeof readers);
            fail(PyExc_ValueError, name + " has no effect on " + targetText(out) + " (read by " + readers + ")");
        }
        PyDict_DelItemString(out.ptr(), name.c_str());
    }
    // Called for its exceptions; the returned values are discarded.
    valuesOf(out);  // every value of the right type and in its range
    if (out.contains("camera") && !out.contains("calibration"))
        fail(PyExc_ValueError, "camera names a camera of the calibration file: give calibration= too");
    // Unlike the table's keywords, a stored calibration is not dropped on a switch to a mode: it
    // raises until the call also passes calibration=None, and camera=None if a camera is stored.
    if (out.contains("calibration")) {
        if (out.contains("mode")) fail(PyExc_ValueError, "calibration has no effect on " + targetText(out) +
                                                             " (read by the camera views)");
        // Reads the file when one of its two keywords is in the changes, so other updates do not
        // touch the disk.
        if (changes.contains("calibration") || changes.contains("camera")) readCalibration(out);
    }
    checkLayout(out);
    return out;
}

bool isLayout(const Settings& s) { return layoutNumber(s) != WRPF_LAYOUT_NONE || s.contains("views"); }

// Accepts keywords that fill a field of the view record, apart from "view" itself. The per-view
// configurationOf relies on this: it dereferences the looked-up row and uses its view offset
// without testing either.
void checkViewAim(const py::dict& changes) {
    for (auto item : changes) {
        const std::string name = py::str(item.first);
        const WRPFParameter* p = findKeyword(name);
        if (p == nullptr || p->viewField.record != WRPF_RECORD_VIEW || name == "view")
            fail(PyExc_TypeError, "aim(view=k) takes the settings of one view (yaw, pitch, roll, fov, "
                                  "elevation, mount), got '" + name + "'");
    }
}

Configuration configurationOf(const Settings& s, const WRPCImage& source, const WRPCImage& output,
                              const std::vector<py::dict>& viewAims) {
    Configuration c = configurationOf(s, source, output);
    // Without a layout or a list of views the aims in viewAims are ignored.
    if (!isLayout(s)) return c;
    WRPCLayoutView views[WRPC_MAX_VIEWS];
    int32_t count = 0;
    // Both branches start from the view and interpolation the shared keywords made, and fill the
    // array and count.
    if (auto list = get(s, "views")) {
        char error[256] = "";
        if (WRPF_ParseViews(py::str(*list).cast<std::string>().c_str(), &c.view, c.sampling.interpolation, views,
                            &count, error, sizeof error) != WRPC_OK)
            fail(PyExc_ValueError, std::string("views: ") + error);
    } else {
        const int32_t status = WRPF_MakeLayout(layoutNumber(s), &c.view, c.sampling.interpolation, output.width,
                                               output.height, views, &count);
        if (status != WRPC_OK) throw StatusError{status, "the layout"};
    }
    c.views.assign(views, views + count);
    // A view aimed on its own takes the fields its keywords fill.
    for (size_t k = 0; k < viewAims.size() && k < c.views.size(); ++k) {
        if (viewAims[k].empty()) continue;
        // The view's own keywords are laid over the shared ones, and a full set of records is made
        // from the result, of which just the aimed fields are used.
        Settings aimed = s.attr("copy")();
        for (auto item : viewAims[k]) aimed[item.first] = item.second;
        WRPCLens lens;
        WRPCView view;
        WRPCSampling sampling;
        const WRPFValues values = valuesOf(aimed);
        if (WRPF_MakeRecords(&values, source.width, source.height, &lens, &view, &sampling) != WRPC_OK) continue;
        for (auto item : viewAims[k]) {
            const WRPFParameter& p = *findKeyword(py::str(item.first));
            // The size follows the field's type and count: one double is 8 bytes, two are 16, two
            // 4-byte fields are 8.
            const size_t bytes = (p.viewField.type == WRPF_FIELD_DOUBLE ? 8 : 4) * static_cast<size_t>(p.count);
            // Copies the named field alone, at the same offset in both records. Aiming yaw thus
            // leaves the pitch that the layout gave view k, where copying the whole view would
            // overwrite it.
            std::memcpy(reinterpret_cast<char*>(&c.views[k].view) + p.viewField.offset,
                        reinterpret_cast<const char*>(&view) + p.viewField.offset, bytes);
        }
    }
    return c;
}

// Makes the records from the table first and then lets the calibration replace the lens, so the
// order of the two decides which one wins.
Configuration configurationOf(const Settings& s, const WRPCImage& source, const WRPCImage& output) {
    Configuration c;
    c.source = source;
    c.output = output;
    const WRPFValues values = valuesOf(s);
    const int32_t status = WRPF_MakeRecords(&values, source.width, source.height, &c.lens, &c.view, &c.sampling);
    WRPF_FormatFill(&values, source.format, &c.sampling);
    if (status != WRPC_OK) {
        auto mode = get(s, "mode");
        throw StatusError{status, mode ? "mode " + std::to_string(modeNumber(*mode)) : std::string("the source size")};
    }
    if (s.contains("calibration")) {
        // Fitted to the source's size (WRPF_FitCalibration); a scaled one is said in a warning.
        WRPFCalibration calibration = readCalibration(s);
        char note[512] = "";
        const int32_t fit = WRPF_FitCalibration(&calibration, source.width, source.height, note, sizeof note);
        if (fit == WRPF_CALIBRATION_REFUSED) fail(PyExc_ValueError, std::string("calibration: ") + note);
        // PyErr_WarnEx returns nonzero when the warning filters turn the warning into an
        // exception; that error is then pending and has to be thrown on.
        if (fit == WRPF_CALIBRATION_SCALED &&
            PyErr_WarnEx(PyExc_UserWarning, (std::string("calibration: ") + note).c_str(), 1) != 0)
            throw py::error_already_set();
        // Saved before the whole lens is overwritten. An explicit lens_fov survives the
        // calibration, while the other lens values made from keywords give way to those of the
        // file.
        const double field = c.lens.fovDegrees;
        c.lens = calibration.lens;
        if (s.contains("lens_fov")) c.lens.fovDegrees = field;
    }
    return c;
}

// A stored mode overrides the kind set from the view, matching the precedence used elsewhere.
std::pair<int32_t, int32_t> defaultOutputSize(const Settings& s, int32_t width, int32_t height) {
    WRPCView view;
    WRPC_DefaultView(&view);
    view.kind = viewKind(s);
    if (auto mode = get(s, "mode")) {
        view.kind = WRPC_VIEW_MODE;
        view.mode = modeNumber(*mode);
    }
    // A refused mode or size keeps the source's: the configuration then
    // refuses it with its own status.
    int32_t outWidth = width, outHeight = height;
    WRPC_DefaultOutputSize(&view, width, height, &outWidth, &outHeight);
    return {outWidth, outHeight};
}

// Lists the keywords the mode reads, in table order and in their '_' spelling, leaving out the
// target rows.
py::list modeKeywords(int32_t mode) {
    py::list out;
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i)
        if (!isTarget(rows[i]) && WRPF_Reads(&rows[i], mode, -1)) out.append(keywordOf(rows[i]));
    return out;
}

py::list keywordNames() {
    py::list out;
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) out.append(keywordOf(rows[i]));
    // These four are not rows of the table. The list has to agree with isCalibrationKeyword and
    // isLayoutKeyword, which decide what updatedSettings accepts.
    out.append("calibration");
    out.append("camera");
    out.append("layout");
    out.append("views");
    return out;
}

py::tuple lensNames() { return tupleOf(WRPF_NAMES_LENS); }
py::tuple viewNames() { return tupleOf(WRPF_NAMES_VIEW); }
py::tuple mountNames() { return tupleOf(WRPF_NAMES_MOUNT); }
py::tuple interpolationNames() { return tupleOf(WRPF_NAMES_INTERPOLATION); }
py::tuple formatNames() { return tupleOf(WRPF_NAMES_FORMAT); }

// The inverse of formatNames: a name from that tuple gives its number, and an unknown one raises a
// ValueError that lists the choices.
int32_t formatNumber(const std::string& name) {
    int32_t number = 0;
    if (!WRPF_ValueOf(WRPF_NAMES_FORMAT, name.c_str(), &number))
        fail(PyExc_ValueError, "format must be one of " + nameList(WRPF_NAMES_FORMAT) + ", got '" + name + "'");
    return number;
}

}  // namespace wrp_python
