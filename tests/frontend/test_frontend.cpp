// The front ends' tables against the camera library: the defaults a row
// states are the library's, the records made from given values put each in
// its field, and the name tables cover the library's numbers; the band
// threads the tool and the module share.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "band_threads.h"
#include "wrp_frontend.h"

namespace {

// Holds the three records the library is configured with, so that a test can compare those built
// from a parameter table with the library's own defaults. Tests clear a set of values, set some by
// parameter name, build the records and check them, by field or byte by byte. Values stay set
// between builds until they are cleared or overwritten, and several tests rely on that. Other
// tests check the table's rows, the name lookups in both directions and the threads that share out
// bands of work.
struct Records {
    WRPCLens lens;
    WRPCView view;
    WRPCSampling sampling;
};

// The field of `field` in `records`, value `index`, as a double.
double fieldValue(const Records& records, const WRPFField& field, int index) {
    // Any record other than lens or view is taken as the sampling record, so callers must rule out
    // WRPF_RECORD_NONE first.
    const unsigned char* base =
        field.record == WRPF_RECORD_LENS   ? reinterpret_cast<const unsigned char*>(&records.lens)
        : field.record == WRPF_RECORD_VIEW ? reinterpret_cast<const unsigned char*>(&records.view)
                                           : reinterpret_cast<const unsigned char*>(&records.sampling);
    const unsigned char* at = base + field.offset;
    switch (field.type) {
        case WRPF_FIELD_INT32: {
            int32_t v;
            // Copying the bytes reads the field without assuming alignment or breaking the
            // aliasing rules. Values of one parameter lie next to each other, so the index steps
            // by the size of the field's own type.
            std::memcpy(&v, at + index * sizeof v, sizeof v);
            return v;
        }
        case WRPF_FIELD_FLOAT: {
            float v;
            std::memcpy(&v, at + index * sizeof v, sizeof v);
            return v;
        }
        default: {
            double v;
            std::memcpy(&v, at + index * sizeof v, sizeof v);
            return v;
        }
    }
}

// A negative mode asks for the default camera view, any other for the defaults of that mode. The
// lens and sampling defaults are the same call either way.
Records libraryDefaults(int32_t mode, int32_t width, int32_t height) {
    Records r;
    WRPC_DefaultLens(&r.lens, width, height);
    WRPC_DefaultSampling(&r.sampling);
    if (mode >= 0)
        WRPC_DefaultModeView(&r.view, mode, width, height);
    else
        WRPC_DefaultView(&r.view);
    return r;
}

// Returns -1 when no mode reads the parameter, as for one that only camera views use; callers must
// test for that before using the result as a mode.
int firstModeReading(const WRPFParameter& p) {
    for (int mode = 0; mode < WRPF_MODE_COUNT; ++mode)
        if (WRPF_Reads(&p, mode, -1)) return mode;
    return -1;
}

// A refusal is recorded as a failure but the records are still returned, so a case that expects a
// refusal calls WRPF_MakeRecords itself.
Records made(const WRPFValues& values, int32_t width = 640, int32_t height = 480) {
    Records r;
    EXPECT_EQ(WRPF_MakeRecords(&values, width, height, &r.lens, &r.view, &r.sampling), WRPC_OK);
    return r;
}

// Writes only as many values as are given and leaves the rest as they were: {400} for focal sets
// FX and does not touch FY. An unknown name fails and returns before the null row is used as an
// index.
void setValues(WRPFValues& values, const char* name, std::initializer_list<double> given) {
    const WRPFParameter* p = WRPF_FindParameter(name);
    ASSERT_NE(p, nullptr) << name;
    int j = 0;
    for (double v : given) values.value[WRPF_ParameterIndex(p)][j++] = v;
}

}  // namespace

// A stated default is the library's: the element shows it and the tool prints it.
TEST(ParameterTable, StatedDefaultsAreTheLibrarys) {
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        const WRPFParameter& p = rows[i];
        // A default flagged as varying is not compared, so the checks below cover only rows with
        // fixed numbers.
        if (p.flags & WRPF_VARIES) continue;
        if (std::strcmp(p.name, "mode") == 0) {  // none: without a mode, a camera view
            EXPECT_TRUE(std::isnan(p.defaults[0]));
            continue;
        }
        if (p.viewField.record != WRPF_RECORD_NONE) {
            // A parameter may have one field in the camera view and another in the mode view; this
            // checks the first, and the block after it the second.
            const Records defaults = libraryDefaults(-1, 640, 480);
            for (int j = 0; j < p.count; ++j)
                EXPECT_EQ(fieldValue(defaults, p.viewField, j), p.defaults[j]) << p.name << " value " << j;
        }
        const int mode = firstModeReading(p);
        // Skips rows that no mode reads, where the mode would be -1, and those flagged
        // WRPF_TARGET.
        if (mode >= 0 && !(p.flags & WRPF_TARGET)) {
            const Records defaults = libraryDefaults(mode, 640, 480);
            for (int j = 0; j < p.count; ++j)
                EXPECT_EQ(fieldValue(defaults, p.modeField, j), p.defaults[j])
                    << p.name << " in mode " << mode;
        }
        // A stated default must itself pass the row's check. NaN does not count as a number there,
        // so a row that gets this far needs a real default for each value.
        for (int j = 0; j < p.count; ++j)
            EXPECT_EQ(WRPF_CheckValue(&p, p.defaults[j]), WRPF_VALUE_OK) << p.name;
    }
}

// Nothing given makes exactly the library's default records, the lens from
// the circle included, for every mode and view kind and odd sizes.
TEST(ParameterTable, NothingGivenMakesTheLibrarysRecords) {
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{333, 517}}) {
        WRPFValues values;
        WRPF_ClearValues(&values);
        for (int32_t kind : {WRPC_VIEW_FLAT, WRPC_VIEW_EQUIRECT, WRPC_VIEW_CYLINDRICAL}) {
            setValues(values, "view", {static_cast<double>(kind)});
            const Records r = made(values, width, height);
            Records expected = libraryDefaults(-1, width, height);
            // The library's default camera view is one record; the expected one for each kind
            // differs from it only in the kind itself.
            expected.view.kind = kind;
            // Comparing all the bytes also covers fields that no parameter row describes.
            EXPECT_EQ(std::memcmp(&r.lens, &expected.lens, sizeof r.lens), 0) << kind;
            EXPECT_EQ(std::memcmp(&r.view, &expected.view, sizeof r.view), 0) << kind;
            EXPECT_EQ(std::memcmp(&r.sampling, &expected.sampling, sizeof r.sampling), 0) << kind;
        }
        // Without this the view kind left by the loop above would still be given alongside the
        // mode.
        WRPF_ClearValues(&values);
        for (int mode = 0; mode < WRPF_MODE_COUNT; ++mode) {
            setValues(values, "mode", {static_cast<double>(mode)});
            const Records r = made(values, width, height);
            const Records expected = libraryDefaults(mode, width, height);
            EXPECT_EQ(std::memcmp(&r.view, &expected.view, sizeof r.view), 0) << mode;
        }
    }
}

// Given values reach their fields; the lens from the circle follows the
// circle given, unless focal or principal are given; what the target does
// not read is left alone.
TEST(ParameterTable, GivenValuesReachTheirFields) {
    constexpr double kPi = 3.14159265358979323846;
    WRPFValues values;
    WRPF_ClearValues(&values);
    setValues(values, "center", {300, 200});
    setValues(values, "radius", {150});
    setValues(values, "lens-fov", {200});
    setValues(values, "fov", {120});
    setValues(values, "fill", {1, 2, 3});
    setValues(values, "zoom", {70});  // modes only
    Records r = made(values);
    EXPECT_EQ(r.lens.centerX, 300);
    // The circle's centre is measured from the frame's edge, while cx counts pixel centres on
    // integers, so 300 becomes 299.5. The lens keeps both.
    EXPECT_EQ(r.lens.cx, 299.5);
    EXPECT_EQ(r.lens.cy, 199.5);
    // For an equidistant lens the radius is the focal length times the half angle in radians: 200
    // degrees gives 200 * pi / 360 = 1.745, and 150 / 1.745 is about 85.9. The comparison is
    // exact, so it depends on the library's arithmetic rounding alike.
    EXPECT_EQ(r.lens.fx, 150 / (200 * kPi / 360));
    EXPECT_EQ(r.lens.fy, r.lens.fx);
    EXPECT_EQ(r.view.hfovDegrees, 120);
    EXPECT_EQ(r.view.vfovDegrees, 0) << "V left out keeps square pixels";
    // A zoom of 70 was given, but a camera view does not read it, so the field keeps its zero; it
    // shows up below once a mode is set.
    EXPECT_EQ(r.view.zoomPercent, 0);
    EXPECT_EQ(r.sampling.fillV, 3);

    // The circle is still set from above, so this also shows that a given focal length and
    // principal point win over those derived from it.
    setValues(values, "focal", {400});
    setValues(values, "principal", {10, 20});
    r = made(values);
    EXPECT_EQ(r.lens.fx, 400);
    EXPECT_EQ(r.lens.fy, 400) << "FY left out repeats FX";
    EXPECT_EQ(r.lens.cx, 10);
    EXPECT_EQ(r.lens.cy, 20);

    setValues(values, "mode", {9});
    setValues(values, "view-point", {12.5, 60});  // modes 12-14 only
    r = made(values);
    EXPECT_EQ(r.view.kind, WRPC_VIEW_MODE);
    // The same center and radius that shaped the lens also reach the mode's view.
    EXPECT_EQ(r.view.centerX, 300);
    EXPECT_EQ(r.view.radius, 150);
    EXPECT_EQ(r.view.zoomPercent, 70);
    // Mode 9 does not read view-point, so 40 is the default and not the 12.5 given; mode 13 below
    // reads it and gets 12.5.
    EXPECT_EQ(r.view.viewXPercent, 40.0f);
    EXPECT_EQ(r.sampling.fillY, 16) << "the modes take the default sampling";
    setValues(values, "mode", {13});
    EXPECT_EQ(made(values).view.viewXPercent, 12.5f);

    // Mode 18 must be refused by the call itself, with a status and not with records for some
    // other mode.
    setValues(values, "mode", {18});
    Records refused;
    EXPECT_EQ(WRPF_MakeRecords(&values, 640, 480, &refused.lens, &refused.view, &refused.sampling),
              WRPC_ERR_VIEW);
}

TEST(ParameterTable, ReadersAndRangesInWords) {
    const struct {
        const char* name;
        const char* readers;
        const char* range;
    } cases[] = {
        {"center", "modes 0-11 and camera views", "0 to 32767"},
        {"radius", "modes 0-11 and camera views", "above 0 up to 32767"},
        {"radial-scale", "modes 0-5, 9-11", "0 to 100"},
        {"zoom", "every mode", "0 to 1000"},
        {"view-point", "modes 12-14", "0 to 100"},
        {"yaw", "camera views", "-360 to 360"},
    };
    for (const auto& c : cases) {
        const WRPFParameter* p = WRPF_FindParameter(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        char text[96];
        WRPF_ReadersText(p, text, sizeof text);
        EXPECT_STREQ(text, c.readers);
        WRPF_RangeText(p, text, sizeof text);
        EXPECT_STREQ(text, c.range);
    }
    const WRPFParameter* radius = WRPF_FindParameter("radius");
    // The lower bound of radius is excluded, as its text "above 0" says, so zero itself is out of
    // range.
    EXPECT_EQ(WRPF_CheckValue(radius, 0), WRPF_VALUE_OUT_OF_RANGE);
    EXPECT_EQ(WRPF_CheckValue(radius, NAN), WRPF_VALUE_NOT_NUMBER);
    // Zoom lies within 0 to 1000 here but must be whole, so the refusal has its own status.
    EXPECT_EQ(WRPF_CheckValue(WRPF_FindParameter("zoom"), 2.5), WRPF_VALUE_NOT_WHOLE);
    EXPECT_EQ(WRPF_CheckValue(WRPF_FindParameter("lens"), WRPC_LENS_POLYNOMIAL + 1),
              WRPF_VALUE_OUT_OF_RANGE);
    // Comparing the pointers shows that both spellings find the same row. The next line shows that
    // the beginning of a name is not enough.
    EXPECT_EQ(WRPF_FindParameter("radial_scale"), WRPF_FindParameter("radial-scale"));
    EXPECT_EQ(WRPF_FindParameter("radial"), nullptr);
}

// Every row is well formed: one element property per value, names unique
// across rows and their aliases, a choice's range its table's.
TEST(ParameterTable, RowsAreWellFormed) {
    int32_t count = 0;
    const WRPFParameter* rows = WRPF_Parameters(&count);
    // Both sets live across all rows, so insert reports a repeat anywhere in the table, not just
    // within a row.
    std::set<std::string> names, properties;
    for (int32_t i = 0; i < count; ++i) {
        const WRPFParameter& p = rows[i];
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        EXPECT_GE(p.count, 1);
        EXPECT_LE(p.count, WRPF_MAX_VALUES);
        EXPECT_LE(p.required, p.count);
        // Properties and aliases go into the same set, so an alias may not repeat a property of
        // any row either. A row without a list has a null pointer here.
        for (const char* list : {p.properties, p.aliases}) {
            if (!list) continue;
            const std::string text = list;
            size_t words = 0;
            // Walks a comma-separated list. For "a,b" it takes "a" and moves to 2, then finds no
            // comma, takes "b" and stops with two words.
            for (size_t at = 0; at != std::string::npos; ++words) {
                const size_t comma = text.find(',', at);
                // With no comma left the length is huge, and substr cuts it at the end of the
                // text.
                EXPECT_TRUE(properties.insert(text.substr(at, comma - at)).second) << text;
                at = comma == std::string::npos ? comma : comma + 1;
            }
            EXPECT_EQ(words, static_cast<size_t>(p.count)) << p.name;
        }
        if (p.type == WRPF_CHOICE) {
            int32_t n = 0;
            const WRPFName* choices = WRPF_Names(p.names, &n);
            ASSERT_GT(n, 0) << p.name;
            // The range is compared with the first and last entries, so a choice's table must
            // begin with its lowest number and end with its highest.
            EXPECT_EQ(p.min, choices[0].value) << p.name;
            EXPECT_EQ(p.max, choices[n - 1].value) << p.name;
        }
    }
}

TEST(NameTables, EveryNumberHasOneNameAndOldSpellingsStillWork) {
    const struct {
        int32_t table;
        int32_t first, last;
    } cases[] = {
        {WRPF_NAMES_LENS, WRPC_LENS_EQUIDISTANT, WRPC_LENS_POLYNOMIAL},
        {WRPF_NAMES_VIEW, WRPC_VIEW_FLAT, WRPC_VIEW_CYLINDRICAL},
        {WRPF_NAMES_MOUNT, WRPC_MOUNT_FORWARD, WRPC_MOUNT_FLOOR},
        {WRPF_NAMES_INTERPOLATION, WRPC_INTERP_NEAREST, WRPC_INTERP_LANCZOS3},
        {WRPF_NAMES_FORMAT, WRPC_FORMAT_I420, WRPC_FORMAT_COUNT - 1},
        {WRPF_NAMES_MODE, 0, WRPF_MODE_COUNT - 1},
        {WRPF_NAMES_CIRCLE, WRPF_CIRCLE_GIVEN, WRPF_CIRCLE_AUTO},
    };
    for (const auto& c : cases) {
        std::set<std::string> seen;
        int32_t count = 0, aliasCount = 0;
        WRPF_Names(c.table, &count);
        const WRPFName* aliases = WRPF_Aliases(c.table, &aliasCount);
        // Together with the loop below, which finds a different name for each number from first to
        // last, this leaves no room for extra entries.
        EXPECT_EQ(count, c.last - c.first + 1) << c.table;
        for (int32_t value = c.first; value <= c.last; ++value) {
            const char* name = WRPF_NameOf(c.table, value);
            ASSERT_NE(name, nullptr) << c.table << " " << value;
            EXPECT_TRUE(seen.insert(name).second) << name;
            // -1 is none of the expected values, so a lookup that reports success without writing
            // the number is caught.
            int32_t found = -1;
            EXPECT_TRUE(WRPF_ValueOf(c.table, name, &found));
            EXPECT_EQ(found, value) << name;
        }
        for (int32_t i = 0; i < aliasCount; ++i) {
            // Aliases join the set of current names, so an old spelling can neither repeat nor
            // hide a name in use.
            EXPECT_TRUE(seen.insert(aliases[i].name).second) << aliases[i].name;
            int32_t found = -1;
            EXPECT_TRUE(WRPF_ValueOf(c.table, aliases[i].name, &found));
            EXPECT_EQ(found, aliases[i].value);
        }
        EXPECT_EQ(WRPF_NameOf(c.table, c.last + 1), nullptr);
    }
    int32_t mode = -1;
    // Lookup goes one way for an old spelling: it still gives 12, but 12 gives back only the
    // current name.
    EXPECT_TRUE(WRPF_ValueOf(WRPF_NAMES_MODE, "view-point-pan-tilt", &mode));
    EXPECT_EQ(mode, 12);
    EXPECT_STREQ(WRPF_NameOf(WRPF_NAMES_MODE, 12), "view-point");
    // "view-pointless" begins with a valid name, so this shows that the whole word must match.
    EXPECT_FALSE(WRPF_ValueOf(WRPF_NAMES_MODE, "view-pointless", &mode));
}

// Shared bands: every band runs once whichever thread takes it, on one thread
// as on several, and a failing band's status comes back while the other
// bands still run.
TEST(BandThreads, SharedBandsRunOnceEachAndReportAFailure) {
    for (const int threads : {1, 3}) {
        wrp_frontend::BandThreads bands(threads);
        // One thread gets exactly one shared band, and several threads get more than one.
        EXPECT_EQ(bands.sharedBands() == 1, threads == 1);
        EXPECT_GE(bands.sharedBands(), threads);
        // -1 matches no band and gives the run without a failure; 5 makes one band in the middle
        // fail. Both runs use the same BandThreads object.
        for (const int failing : {-1, 5}) {
            // 13 does not divide evenly by three threads, so the bands cannot be split into equal
            // shares. The counters are atomic because bands may run on different threads.
            std::vector<std::atomic<int>> runs(13);
            const int32_t status = bands.runShared(13, [&](int band) {
                runs[static_cast<size_t>(band)].fetch_add(1);
                return band == failing ? -7 : 0;
            });
            EXPECT_EQ(status, failing < 0 ? 0 : -7) << threads << " threads";
            // The counters are read only after runShared has returned. A count of 0 would mean a
            // band skipped after the failure, and 2 a band taken twice.
            for (size_t band = 0; band < runs.size(); ++band)
                EXPECT_EQ(runs[band].load(), 1) << "band " << band << ", " << threads << " threads";
        }
    }
}
