// The correction keywords of Corrector() and Corrector.aim(): one table row
// per keyword (its name, what the library calls it, who reads it), turned
// into the camera library's records.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "live_view.h"

namespace wrp_python {

// The keywords given so far, name -> value (Corrector.settings). A value of
// None is never stored: None means the library's default.
using Settings = pybind11::dict;

// `settings` updated by `changes`, checked: an unknown keyword is a
// TypeError; `mode` and `view` exclude each other, and a change switching
// between them drops the other; a keyword the resulting mode or view does
// not read is a ValueError; keywords kept from before that it does not read
// are dropped.
Settings updatedSettings(const Settings& settings, const pybind11::dict& changes);

// The records of `settings` for frames of `source` corrected to `output`.
// A value of the wrong type is a TypeError, an unknown name a ValueError;
// a refusal of the library's defaults is a StatusError.
Configuration configurationOf(const Settings& settings, const WRPCImage& source, const WRPCImage& output);
// The same with a layout's views (layout= or views=), each view k aimed on
// its own by viewAims[k] (keywords of one view: yaw, pitch, roll, fov,
// elevation, mount) over what the layout gives it.
Configuration configurationOf(const Settings& settings, const WRPCImage& source, const WRPCImage& output,
                              const std::vector<pybind11::dict>& viewAims);
// Whether the settings show several views (layout= or views=).
bool isLayout(const Settings& settings);
// A TypeError for a keyword that is not a setting of one view.
void checkViewAim(const pybind11::dict& changes);

// The output size for `settings` on a source of that size when none is
// given: the camera library's for the mode or view (WRPC_DefaultOutputSize).
std::pair<int32_t, int32_t> defaultOutputSize(const Settings& settings, int32_t width, int32_t height);

// The keywords a mode (0..17) reads, in table order.
pybind11::list modeKeywords(int32_t mode);
// Every correction keyword, in table order.
pybind11::list keywordNames();

// Names of the library's choices, in the order of their numbers.
pybind11::tuple lensNames();
pybind11::tuple viewNames();
pybind11::tuple mountNames();
pybind11::tuple interpolationNames();
pybind11::tuple formatNames();
// "i420" -> WRPC_FORMAT_I420; an unknown name is a ValueError.
int32_t formatNumber(const std::string& name);

// A refusal of the camera library, raised as the exception named after it.
struct StatusError {
    int32_t status;
    std::string what;  // "the view", "a frame", ...
};

}  // namespace wrp_python
