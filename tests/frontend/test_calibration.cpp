// Calibration files read as their tools write them: the example files of
// samples/calibration/, OpenCV FileStorage files written here by OpenCV
// itself, refusals that name the file, the line and the field, and the rule
// that fits a calibration to a source of another size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <opencv2/core.hpp>

#include "calibration.h"

namespace {

// Checks the calibration reader and the function that fits its result to a source size. Each test
// gets a path, either a sample or a file written to the test's temporary directory, and passes it
// to WRPF_ReadCalibration, mostly through a helper that returns status, record and message
// together. Accepted files are compared number by number, and those of the samples are also
// configured in the camera library. Refused files are checked for the start of their message and
// for an output record left as it was. The fitting test works on copies of one record, so each
// case starts from the numbers as read.
std::string sample(const char* name) { return std::string(WRP_CALIBRATION_SAMPLES) + "/" + name; }

// Binary mode keeps the line ends as given, which matters because the tests count lines. The
// unnamed stream is destroyed at the end of its statement, so the text is flushed and the file
// closed before the path is returned. A second call with the same name replaces the file.
std::string temporary(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct Read {
    int32_t status;
    WRPFCalibration c;
    std::string message;
};

// A null camera names none and leaves the choice to the reader; the sample table shows cam0 picked
// from a file with several. The record and the message start out empty, so a caller can print the
// message whatever the status.
Read read(const std::string& path, const char* camera = nullptr) {
    Read r{};
    char message[512] = "";
    r.status = WRPF_ReadCalibration(path.c_str(), camera, &r.c, message, sizeof message);
    r.message = message;
    return r;
}

// The lens configures the camera library on a frame of the file's size.
void expectConfigures(const WRPFCalibration& c) {
    // A failed ASSERT in this helper leaves only the helper, not the test that called it.
    WRPCHandle* handle = nullptr;
    ASSERT_EQ(WRPC_Create(320, 240, &handle), WRPC_OK);
    // The plane pointers are null because only the geometry is configured here and no pixels are
    // converted. The chroma strides round up, so that an odd width still covers its last column:
    // 753 luma pixels need 377 chroma pixels.
    const WRPCImage src{WRPC_FORMAT_I420, c.width, c.height, c.width, (c.width + 1) / 2, (c.width + 1) / 2,
                        nullptr, nullptr, nullptr};
    const WRPCImage dst{WRPC_FORMAT_I420, 320, 240, 320, 160, 160, nullptr, nullptr, nullptr};
    WRPCView view;
    WRPCSampling sampling;
    WRPC_DefaultView(&view);
    WRPC_DefaultSampling(&sampling);
    const int32_t status = WRPC_Configure(handle, &src, &dst, &c.lens, &view, &sampling);
    // An EXPECT rather than an ASSERT, so that a failure still goes on to destroy the handle.
    EXPECT_EQ(status, WRPC_OK) << WRPC_StatusMessage(status);
    WRPC_Destroy(handle);
}

// One expected reading: which camera is asked for in which file, and what must come back. A null
// camera asks for none by name, and cameraRead is then the name the reader must report for the one
// it took.
struct SampleCase {
    const char* file;
    const char* camera;
    int32_t projection;
    double fx, cy;     // two of the numbers, as the file writes them
    double first;      // the model's first own parameter (xi, alpha, k1, omega)
    int32_t width, height;
    const char* kind;
    const char* cameraRead;
};

// Several rows describe the same lens in different formats and so must give the same numbers: the
// equidistant camera appears as camera_info, OpenCV YAML and OpenCV XML, and the double sphere one
// as a camera chain and as JSON.
const SampleCase kSamples[] = {
    {"camchain-ds-eucm.yaml", nullptr, WRPC_LENS_DOUBLE_SPHERE, 349.17, 510.73, -0.2121, 1280, 1024,
     "camera chain", "cam0"},
    {"camchain-ds-eucm.yaml", "cam1", WRPC_LENS_EXTENDED_UNIFIED, 351.62, 506.88, 0.6241, 1280, 1024,
     "camera chain", "cam1"},
    {"camchain-omni-radtan.yaml", nullptr, WRPC_LENS_UNIFIED, 1105.42, 478.66, 1.7263, 1280, 960,
     "camera chain", "cam0"},
    {"camchain-pinhole-equi-fov.yaml", "cam0", WRPC_LENS_KANNALA_BRANDT, 461.63, 246.05, -0.0135, 752, 480,
     "camera chain", "cam0"},
    {"camchain-pinhole-equi-fov.yaml", "cam1", WRPC_LENS_FOV, 279.43, 239.88, 0.9254, 752, 480,
     "camera chain", "cam1"},
    {"calibration-ds-kb4.json", nullptr, WRPC_LENS_DOUBLE_SPHERE, 349.17, 510.73, -0.2121, 1280, 1024, "json",
     "cam0"},
    {"calibration-ds-kb4.json", "cam1", WRPC_LENS_KANNALA_BRANDT, 380.52, 507.34, 0.0215, 1280, 1024, "json",
     "cam1"},
    {"calibration-ds-kb4.json", "cam2", WRPC_LENS_EXTENDED_UNIFIED, 351.62, 506.88, 0.6241, 1280, 1024, "json",
     "cam2"},
    {"camera_info-equidistant.yaml", nullptr, WRPC_LENS_KANNALA_BRANDT, 610.84, 541.09, 0.0521, 1920, 1080,
     "camera_info", "front_fisheye"},
    {"opencv-fisheye.yaml", nullptr, WRPC_LENS_KANNALA_BRANDT, 610.84, 541.09, 0.0521, 1920, 1080, "opencv",
     "cam0"},
    {"opencv-fisheye.xml", nullptr, WRPC_LENS_KANNALA_BRANDT, 610.84, 541.09, 0.0521, 1920, 1080, "opencv",
     "cam0"},
};

// Picks the field that SampleCase.first is compared with. Double sphere and unified lenses both
// keep theirs in xi; a projection without a case of its own, such as Kannala-Brandt, falls through
// to k[0].
double firstParameter(const WRPCLens& l) {
    switch (l.projection) {
        case WRPC_LENS_DOUBLE_SPHERE:
        case WRPC_LENS_UNIFIED: return l.xi;
        case WRPC_LENS_EXTENDED_UNIFIED: return l.alpha;
        case WRPC_LENS_FOV: return l.omegaRadians;
        default: return l.k[0];
    }
}

TEST(Calibration, ReadsTheExampleFileOfEachKind) {
    for (const SampleCase& s : kSamples) {
        const Read r = read(sample(s.file), s.camera);
        // Stops the test at the first refused sample, since the checks below would otherwise
        // compare a record that was never filled.
        ASSERT_EQ(r.status, WRPF_CALIBRATION_OK) << s.file << ": " << r.message;
        const WRPCLens& l = r.c.lens;
        EXPECT_EQ(l.projection, s.projection) << s.file;
        // Exact comparison is intended: a decimal read to the nearest double equals the same
        // decimal written as a literal here, so any rounding added on the way shows up.
        EXPECT_EQ(l.fx, s.fx) << s.file;
        EXPECT_EQ(l.cy, s.cy) << s.file;
        EXPECT_EQ(firstParameter(l), s.first) << s.file;
        EXPECT_EQ(r.c.width, s.width) << s.file;
        EXPECT_EQ(r.c.height, s.height) << s.file;
        EXPECT_STREQ(r.c.kind, s.kind) << s.file;
        EXPECT_STREQ(r.c.camera, s.cameraRead) << s.file;
        // The field is the widest the parameters project one to one.
        double widest = 0;
        ASSERT_EQ(WRPC_LensFieldLimit(&l, &widest), WRPC_OK);
        EXPECT_EQ(l.fovDegrees, widest) << s.file;
        expectConfigures(r.c);
    }
    // Every number of a model with several, in its place.
    const Read ds = read(sample("camchain-ds-eucm.yaml"));
    // No camera was named, so these are the numbers of cam0, the double sphere lens.
    EXPECT_EQ(ds.c.lens.alpha, 0.5905);
    EXPECT_EQ(ds.c.lens.fy, 348.94);
    EXPECT_EQ(ds.c.lens.cx, 638.28);
    const Read eucm = read(sample("calibration-ds-kb4.json"), "cam2");
    EXPECT_EQ(eucm.c.lens.beta, 1.0743);
    const Read omni = read(sample("camchain-omni-radtan.yaml"));
    // Radial and tangential coefficients are kept in separate arrays, so a reader that mixed up
    // their order would fail here.
    EXPECT_EQ(omni.c.lens.k[1], 0.0742);
    EXPECT_EQ(omni.c.lens.tangential[0], 0.00041);
    EXPECT_EQ(omni.c.lens.tangential[1], -0.00027);
    const Read kb = read(sample("camera_info-equidistant.yaml"));
    EXPECT_EQ(kb.c.lens.k[3], -0.0003);
    EXPECT_EQ(kb.c.lens.cx, 957.31);
    EXPECT_EQ(kb.c.lens.skew, 0.0);
}

// OpenCV's own writer, YAML and XML, of a cv::fisheye calibration (K with a
// skew, D, the image size).
TEST(Calibration, ReadsWhatOpenCvFileStorageWrites) {
    // Row by row: fx, skew, cx, then 0, fy, cy. All the numbers differ, so two swapped entries
    // cannot pass unnoticed.
    const cv::Matx33d K(600.5, 1.2, 640.25, 0, 601.75, 360.5, 0, 0, 1);
    const cv::Vec4d D(0.031, -0.012, 0.0021, -0.00035);
    for (const char* extension : {".yaml", ".xml", ".yml"}) {
        const std::string path = ::testing::TempDir() + "fisheye" + extension;
        {
            // The inner block matters: the destructor of FileStorage finishes and closes the file,
            // which has to happen before it is read back.
            cv::FileStorage fs(path, cv::FileStorage::WRITE);
            fs << "image_width" << 1280 << "image_height" << 720 << "K" << cv::Mat(K) << "D" << cv::Mat(D);
        }
        const Read r = read(path);
        ASSERT_EQ(r.status, WRPF_CALIBRATION_OK) << extension << ": " << r.message;
        const WRPCLens& l = r.c.lens;
        EXPECT_EQ(l.projection, WRPC_LENS_KANNALA_BRANDT);
        EXPECT_EQ(l.fx, 600.5);
        EXPECT_EQ(l.fy, 601.75);
        EXPECT_EQ(l.cx, 640.25);
        EXPECT_EQ(l.cy, 360.5);
        // The lens holds the skew as a ratio to fx, here 1.2 / 600.5 or about 0.002, while K holds
        // the product. Multiplying back may round, hence the comparison within a few units in the
        // last place.
        EXPECT_DOUBLE_EQ(l.skew * l.fx, 1.2);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(l.k[i], D[i]) << extension;
        EXPECT_EQ(r.c.width, 1280);
        EXPECT_EQ(r.c.height, 720);
    }
}

// Each refusal names the file, the line where the parser knows it, and the field.
TEST(Calibration, RefusalsNameTheFileTheLineAndTheField) {
    // One file to refuse. The expected text is only the beginning of what follows the path, so the
    // message may go on after it.
    struct Case {
        const char* name;
        const char* text;
        const char* camera;
        const char* expected;  // after "path"
    };
    const Case cases[] = {
        {"syntax.yaml", "cam0:\n  camera_model: ds\n  intrinsics: [1, 2\n", nullptr, ":4: not YAML"},
        {"model.yaml", "cam0:\n  camera_model: kb\n  intrinsics: [1, 2, 3, 4]\n", nullptr,
         ":2: cam0.camera_model: unknown model 'kb'"},
        {"count.yaml",
         "cam0:\n  camera_model: ds\n  distortion_model: none\n  intrinsics: [0.1, 0.5, 300, 300, 320]\n", nullptr,
         ":4: cam0.intrinsics: has 5 numbers, camera_model ds"},
        {"word.yaml",
         "cam0:\n  camera_model: eucm\n  intrinsics: [0.6, 1.0, 300, three, 320, 240]\n", nullptr,
         ":3: cam0.intrinsics[3]: is not a number"},
        {"missing.yaml", "cam0:\n  camera_model: omni\n  distortion_model: none\n", nullptr,
         ":2: cam0.intrinsics: missing"},
        {"pairing.yaml",
         "cam0:\n  camera_model: omni\n  distortion_model: equidistant\n  distortion_coeffs: [0, 0, 0, 0]\n"
         "  intrinsics: [1.5, 300, 300, 320, 240]\n",
         nullptr, ":3: cam0.distortion_model: distortion model 'equidistant' is not one"},
        {"camera.yaml", "cam0:\n  camera_model: pinhole\n  intrinsics: [300, 300, 320, 240]\n", "cam3",
         ":1: cam3: no such camera"},
        {"resolution.yaml",
         "cam0:\n  camera_model: pinhole\n  intrinsics: [300, 300, 320, 240]\n  resolution: [640.5, 480]\n",
         nullptr, ":4: cam0.resolution[0]: is not a positive whole number"},
        {"info.yaml",
         "image_width: 640\nimage_height: 480\ncamera_matrix:\n  rows: 3\n  cols: 3\n  data: [1, 0, 0, 0, 1, 0, 0, 0, 1]\n"
         "distortion_model: plumb_bob\ndistortion_coefficients:\n  rows: 1\n  cols: 5\n  data: [0, 0, 0, 0, 0]\n",
         nullptr, ":7: distortion_model: 'plumb_bob' is not read"},
        {"syntax.json", "{\n  \"value0\": {\n    \"intrinsics\": [,]\n  }\n}\n", nullptr, ":3: not JSON"},
        {"type.json",
         "{\"value0\": {\"intrinsics\": [{\"camera_type\": \"kb8\", \"intrinsics\": {\"fx\": 1, \"fy\": 1, "
         "\"cx\": 1, \"cy\": 1}}]}}",
         nullptr, ": value0.intrinsics[0].camera_type: unknown model 'kb8'"},
        {"field.json",
         "{\"value0\": {\"intrinsics\": [{\"camera_type\": \"ds\", \"intrinsics\": {\"fx\": 1, \"fy\": 1, "
         "\"cx\": 1, \"cy\": 1, \"xi\": 0.1}}]}}",
         nullptr, ": value0.intrinsics[0].intrinsics.alpha: missing"},
        {"index.json",
         "{\"value0\": {\"intrinsics\": [{\"camera_type\": \"pinhole\", \"intrinsics\": {\"fx\": 1, \"fy\": 1, "
         "\"cx\": 1, \"cy\": 1}}]}}",
         "cam1", ": cam1: the file holds 1 cameras"},
        {"syntax.xml", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<K>1 2</D>\n</opencv_storage>\n", nullptr,
         ":3: not XML"},
        {"k.xml", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<K><data>1 0 2 0 1 2 0 0</data></K>\n<D>0 0 0 0</D>\n"
                  "</opencv_storage>\n",
         nullptr, ":3: K: is not a 3 x 3 matrix"},
        {"d.yaml", "%YAML:1.0\n---\nK: !!opencv-matrix\n   rows: 3\n   cols: 3\n   dt: d\n"
                   "   data: [ 1., 0., 2., 0., 1., 2., 0., 0., 1. ]\nD: !!opencv-matrix\n   rows: 5\n   cols: 1\n"
                   "   dt: d\n   data: [ 0., 0., 0., 0., 0. ]\n",
         nullptr, ":8: D: has 5 coefficients, the fisheye model takes 4"},
    };
    for (const Case& c : cases) {
        const std::string path = temporary(c.name, c.text);
        WRPFCalibration untouched{};
        // A marker that no file here contains: if it is still there after the call, the refusal
        // did not write a width to the caller's record.
        untouched.width = 12345;
        WRPFCalibration out = untouched;
        char message[512] = "";
        EXPECT_EQ(WRPF_ReadCalibration(path.c_str(), c.camera, &out, message, sizeof message),
                  WRPF_CALIBRATION_REFUSED)
            << c.name;
        EXPECT_EQ(out.width, 12345) << c.name;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix: the message must open with the full path and then the line and field.
        EXPECT_EQ(std::string(message).rfind(path + c.expected, 0), 0u)
            << c.name << ": " << message << "\n  expected " << path + c.expected;
    }
    // No line can be named for a file that was never opened, so the reason follows the name
    // directly.
    const Read none = read(::testing::TempDir() + "no-such-file.yaml");
    EXPECT_EQ(none.status, WRPF_CALIBRATION_REFUSED);
    EXPECT_NE(none.message.find("no-such-file.yaml: cannot be opened"), std::string::npos) << none.message;
}

TEST(Calibration, FitsAResizedSourceAndRefusesACrop) {
    const Read r = read(sample("camera_info-equidistant.yaml"));
    ASSERT_EQ(r.status, WRPF_CALIBRATION_OK);
    char note[256];
    WRPFCalibration same = r.c;
    // The size the file was made for returns plain OK, and the focal length is unchanged.
    EXPECT_EQ(WRPF_FitCalibration(&same, 1920, 1080, note, sizeof note), WRPF_CALIBRATION_OK);
    EXPECT_EQ(same.lens.fx, r.c.lens.fx);

    WRPFCalibration half = r.c;
    // 1920x1080 to 960x540 keeps the aspect ratio and halves both sides, so the result is a scaled
    // calibration with a note giving both sizes.
    ASSERT_EQ(WRPF_FitCalibration(&half, 960, 540, note, sizeof note), WRPF_CALIBRATION_SCALED);
    EXPECT_NE(std::string(note).find("made at 1920x1080, the source is 960x540"), std::string::npos) << note;
    EXPECT_DOUBLE_EQ(half.lens.fx, 610.84 / 2);
    EXPECT_DOUBLE_EQ(half.lens.fy, 611.27 / 2);
    // Pixel centres on integers: the frame's top-left corner at -0.5 stays there.
    EXPECT_DOUBLE_EQ(half.lens.cx, (957.31 + 0.5) / 2 - 0.5);
    // The shift by half a pixel goes on before scaling and off after it: (541.09 + 0.5) / 2 - 0.5
    // = 270.295. Plain halving would give 270.545, a quarter of a pixel off.
    EXPECT_DOUBLE_EQ(half.lens.cy, (541.09 + 0.5) / 2 - 0.5);
    // The distortion coefficients do not depend on the pixel size, so only the focal lengths and
    // the principal point scale.
    EXPECT_EQ(half.lens.k[0], r.c.lens.k[0]);
    EXPECT_EQ(half.width, 960);

    // 1440x1080 is 4:3 against the file's 16:9. The height matches, but no single scale maps one
    // frame to the other, so the fit is refused and the focal length stays as it was.
    WRPFCalibration crop = r.c;
    EXPECT_EQ(WRPF_FitCalibration(&crop, 1440, 1080, note, sizeof note), WRPF_CALIBRATION_REFUSED);
    EXPECT_NE(std::string(note).find("another aspect ratio"), std::string::npos) << note;
    EXPECT_EQ(crop.lens.fx, r.c.lens.fx);

    // No resolution in the file: taken as made for the source, with a note.
    const Read bare = read(temporary("bare.yaml", "cam0:\n  camera_model: ds\n  intrinsics: [-0.2, 0.6, 300, 300, 320, 240]\n"));
    ASSERT_EQ(bare.status, WRPF_CALIBRATION_OK) << bare.message;
    WRPFCalibration b = bare.c;
    // SCALED is returned here although nothing is scaled: the focal length stays 300. The status
    // therefore also covers a fit that was accepted on an assumption, which the note explains.
    EXPECT_EQ(WRPF_FitCalibration(&b, 640, 480, note, sizeof note), WRPF_CALIBRATION_SCALED);
    EXPECT_NE(std::string(note).find("gives no resolution"), std::string::npos) << note;
    EXPECT_EQ(b.lens.fx, 300);
}

}  // namespace
