// Calibration files through real parsers (yaml-cpp, nlohmann-json,
// tinyxml2): each kind of file is read into the model's numbers, then into
// a WRPCLens. Failures travel as one exception type inside this file and
// become a message at the C edge.
#include "calibration.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <tinyxml2.h>
#include <yaml-cpp/yaml.h>
#include <nlohmann/json.hpp>

namespace {

// Not derived from std::exception, so WRPF_ReadCalibration catches it separately and passes its
// text on unchanged; the text already names the file.
struct Refusal {
    std::string text;
};

// Where a field is: its line in the file (0: the parser does not say) and its path.
struct Where {
    int line;
    std::string field;
};

// The refusal's sentence, "file:line: field: what".
[[noreturn]] void refuse(const std::string& path, const Where& where, const std::string& what) {
    std::string text = path;
    // A line of 0 and an empty field are left out, so the sentence can shrink to "file: what".
    if (where.line > 0) text += ":" + std::to_string(where.line);
    text += ": ";
    if (!where.field.empty()) text += where.field + ": ";
    throw Refusal{text + what};
}

std::string readWhole(const std::string& path) {
    // Binary mode keeps every byte as stored, so the byte offset of a JSON syntax error counts
    // correctly into this text.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Refusal{path + ": cannot be opened: " + std::strerror(errno)};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string extensionOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    // A slash after the last dot means the dot belongs to a directory: "run.1/calib" has no
    // extension and goes to the YAML reader.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return "";
    std::string extension = path.substr(dot + 1);
    // Lower case makes "CAM.JSON" choose the JSON reader too. The cast to unsigned char is needed
    // because tolower is undefined for negative values other than EOF.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The numbers a file gives for one camera, named as the models name them.
struct Numbers {
    // Readers overwrite only what their model uses, so these defaults must describe a lens without
    // distortion terms. A width or height of 0 means the file gave no size.
    int32_t projection = WRPC_LENS_KANNALA_BRANDT;
    double fx = 0, fy = 0, cx = 0, cy = 0;
    double k[4] = {0, 0, 0, 0};
    double xi = 0, alpha = 0, beta = 1, omega = 0;
    double tangential[2] = {0, 0};
    int32_t width = 0, height = 0;
};

WRPCLens lensOf(const Numbers& n) {
    WRPCLens lens;
    // WRPC_DefaultLens runs first because the assignments below replace only some of the lens's
    // fields. When the file gives no size, 2 is passed for that side.
    WRPC_DefaultLens(&lens, n.width > 0 ? n.width : 2, n.height > 0 ? n.height : 2);
    lens.projection = n.projection;
    lens.fx = n.fx;
    lens.fy = n.fy;
    lens.cx = n.cx;
    lens.cy = n.cy;
    for (int i = 0; i < 4; ++i) lens.k[i] = n.k[i];
    lens.xi = n.xi;
    lens.alpha = n.alpha;
    lens.beta = n.beta;
    lens.omegaRadians = n.omega;
    lens.tangential[0] = n.tangential[0];
    lens.tangential[1] = n.tangential[1];
    // The limit is asked for after the projection and its coefficients are in place, since it is
    // computed from this lens. If the call fails, fovDegrees keeps its value from
    // WRPC_DefaultLens.
    double field = 0.0;
    if (WRPC_LensFieldLimit(&lens, &field) == WRPC_OK) lens.fovDegrees = field;
    return lens;
}

// ---- YAML ---------------------------------------------------------------

int lineOf(const YAML::Node& node) { return node.Mark().line >= 0 ? node.Mark().line + 1 : 0; }

// Checked access to YAML nodes. It carries the path so that each helper can refuse with file, line
// and field, and callers receive only values that passed. Field names are built up by the callers,
// because a node does not know its own path.
struct YamlReader {
    std::string path;

    YAML::Node child(const YAML::Node& parent, const std::string& parentField, const char* key) const {
        // Lookup on a const node does not insert the key. A missing key has no line of its own, so
        // the refusal gives its parent's.
        const YAML::Node node = parent[key];
        if (!node) refuse(path, {lineOf(parent), join(parentField, key)}, "missing");
        return node;
    }
    static std::string join(const std::string& parent, const std::string& key) {
        return parent.empty() ? key : parent + "." + key;
    }
    double number(const YAML::Node& node, const std::string& field) const {
        try {
            return node.as<double>();
        } catch (const YAML::Exception&) {
            // refuse() does not return, so no path leaves this function without a value.
            refuse(path, {lineOf(node), field}, "is not a number");
        }
    }
    std::string text(const YAML::Node& node, const std::string& field) const {
        if (!node.IsScalar()) refuse(path, {lineOf(node), field}, "is not a name");
        return node.Scalar();
    }
    std::vector<double> numbers(const YAML::Node& node, const std::string& field) const {
        if (!node.IsSequence()) refuse(path, {lineOf(node), field}, "is not a list of numbers");
        std::vector<double> values;
        // The index goes into the field name, so a bad third entry is reported as, for example,
        // cam0.intrinsics[2].
        for (size_t i = 0; i < node.size(); ++i)
            values.push_back(number(node[i], field + "[" + std::to_string(i) + "]"));
        return values;
    }
    std::vector<double> count(const YAML::Node& node, const std::string& field, size_t expected,
                              const std::string& why) const {
        // Elements are checked before the length, so a list with both faults is refused for its
        // bad element.
        std::vector<double> values = numbers(node, field);
        if (values.size() != expected)
            refuse(path, {lineOf(node), field},
                   "has " + std::to_string(values.size()) + " numbers, " + why + " takes " +
                       std::to_string(expected));
        return values;
    }
    int32_t side(const YAML::Node& node, const std::string& field) const {
        const double value = number(node, field);
        // The range test is negated so that NaN fails it as well, and the upper bound keeps the
        // cast below defined. 640.0 passes as 640, while 640.5 is refused by the floor comparison.
        if (!(value >= 1 && value <= INT32_MAX) || value != std::floor(value))
            refuse(path, {lineOf(node), field}, "is not a positive whole number of pixels");
        return static_cast<int32_t>(value);
    }
    // A matrix written as {rows, cols, data} (OpenCV's !!opencv-matrix, ROS).
    std::vector<double> matrix(const YAML::Node& node, const std::string& field) const {
        if (!node.IsMap()) refuse(path, {lineOf(node), field}, "is not a matrix (rows, cols, data)");
        const double rows = number(child(node, field, "rows"), field + ".rows");
        const double cols = number(child(node, field, "cols"), field + ".cols");
        std::vector<double> data = numbers(child(node, field, "data"), field + ".data");
        // Only the product is checked here: 4 x 1 and 1 x 4 both pass with four numbers. The shape
        // itself is not returned, so callers judge the matrix by how many numbers it holds.
        if (rows * cols != static_cast<double>(data.size()))
            refuse(path, {lineOf(node), field}, "data does not hold rows x cols numbers");
        return data;
    }
};

// Camera chains: cam0, cam1, ... (or one camera's fields at the top).
Numbers readCameraChain(const YamlReader& y, const YAML::Node& root, const char* camera, std::string& name) {
    YAML::Node cam;
    bool found = false;
    // A camera_model at the top level means the root itself is the camera. It is called cam0, and
    // a request for another name is refused.
    if (root["camera_model"]) {
        if (camera != nullptr && std::strcmp(camera, "cam0") != 0)
            refuse(y.path, {1, camera}, "the file holds one camera (cam0)");
        cam = root;
        found = true;
        name = "cam0";
    } else {
        for (const auto& entry : root) {
            const std::string key = entry.first.as<std::string>();
            // Without a requested camera, the first key met that begins with "cam" is taken;
            // otherwise the key must match exactly.
            if (camera == nullptr ? key.rfind("cam", 0) == 0 : key == camera) {
                cam = entry.second;
                found = true;
                name = key;
                break;
            }
        }
        if (!found)
            refuse(y.path, {lineOf(root), camera != nullptr ? camera : "cam0"}, "no such camera in the file");
    }
    // With one camera at the top the prefix is empty and fields read as "intrinsics"; in a chain
    // they read as "cam0.intrinsics".
    const std::string f = root["camera_model"] ? std::string() : name;  // the fields' prefix
    const std::string model = y.text(y.child(cam, f, "camera_model"), y.join(f, "camera_model"));
    const YAML::Node intrinsicsNode = y.child(cam, f, "intrinsics");
    const std::string intrinsicsField = y.join(f, "intrinsics");
    Numbers n;
    // Each model branch removes its own leading parameters from this list, so that fu, fv, pu, pv
    // are left at indices 0 to 3. For ds, six numbers lose xi and alpha; for omni, five lose xi.
    std::vector<double> v;
    if (model == "pinhole") {
        v = y.count(intrinsicsNode, intrinsicsField, 4, "camera_model pinhole [fu, fv, pu, pv]");
        n.projection = WRPC_LENS_UNIFIED;  // xi = 0
    } else if (model == "omni") {
        v = y.count(intrinsicsNode, intrinsicsField, 5, "camera_model omni [xi, fu, fv, pu, pv]");
        n.projection = WRPC_LENS_UNIFIED;
        n.xi = v[0];
        v.erase(v.begin());
    } else if (model == "ds") {
        v = y.count(intrinsicsNode, intrinsicsField, 6, "camera_model ds [xi, alpha, fu, fv, pu, pv]");
        n.projection = WRPC_LENS_DOUBLE_SPHERE;
        n.xi = v[0];
        n.alpha = v[1];
        v.erase(v.begin(), v.begin() + 2);
    } else if (model == "eucm") {
        v = y.count(intrinsicsNode, intrinsicsField, 6, "camera_model eucm [alpha, beta, fu, fv, pu, pv]");
        n.projection = WRPC_LENS_EXTENDED_UNIFIED;
        n.alpha = v[0];
        n.beta = v[1];
        v.erase(v.begin(), v.begin() + 2);
    } else {
        refuse(y.path, {lineOf(cam["camera_model"]), y.join(f, "camera_model")},
               "unknown model '" + model + "' (pinhole, omni, ds, eucm)");
    }
    // The branches above checked the exact length and removed the extras, so these four indices
    // exist for each accepted model.
    n.fx = v[0], n.fy = v[1], n.cx = v[2], n.cy = v[3];

    // A camera without distortion_model is treated as if it said none.
    const YAML::Node distortionNode = cam["distortion_model"];
    const std::string distortion =
        distortionNode ? y.text(distortionNode, y.join(f, "distortion_model")) : "none";
    const std::string coeffsField = y.join(f, "distortion_coeffs");
    const auto coeffs = [&](size_t expected, const char* why) {
        return y.count(y.child(cam, f, "distortion_coeffs"), coeffsField, expected, why);
    };
    const bool radial = model == "pinhole" || model == "omni";
    if (distortion == "none") {
        // Coefficients that are all zero change nothing and are accepted with model none; a single
        // non-zero one is refused, since dropping it would silently alter the lens.
        if (cam["distortion_coeffs"] && !y.numbers(cam["distortion_coeffs"], coeffsField).empty())
            for (double c : y.numbers(cam["distortion_coeffs"], coeffsField))
                if (c != 0.0)
                    refuse(y.path, {lineOf(cam["distortion_coeffs"]), coeffsField},
                           "distortion_model none takes no coefficients");
    } else if (distortion == "radtan" && radial) {
        v = coeffs(4, "distortion_model radtan [k1, k2, r1, r2]");
        // The two radial terms fill k[0] and k[1], and k[2] and k[3] stay zero.
        n.k[0] = v[0], n.k[1] = v[1], n.tangential[0] = v[2], n.tangential[1] = v[3];
    } else if (distortion == "equidistant" && model == "pinhole") {
        v = coeffs(4, "distortion_model equidistant [k1, k2, k3, k4]");
        // Replaces the unified projection that the pinhole branch set earlier, so the distortion
        // must be handled after the camera model. The focal lengths and the principal point are
        // kept.
        n.projection = WRPC_LENS_KANNALA_BRANDT;
        for (int i = 0; i < 4; ++i) n.k[i] = v[static_cast<size_t>(i)];
    } else if (distortion == "fov" && model == "pinhole") {
        v = coeffs(1, "distortion_model fov [w]");
        n.projection = WRPC_LENS_FOV;
        n.omega = v[0];
    } else {
        // A missing distortion_model became "none" above, so the node whose line is reported here
        // exists.
        refuse(y.path, {lineOf(distortionNode), y.join(f, "distortion_model")},
               "distortion model '" + distortion + "' is not one camera_model " + model +
                   " takes (pinhole: none, radtan, equidistant, fov; omni: none, radtan; ds, eucm: none)");
    }
    // The resolution is optional. Without it width and height stay 0, which WRPF_FitCalibration
    // later reads as a calibration with no stated size.
    if (const YAML::Node resolution = cam["resolution"]) {
        const std::string field = y.join(f, "resolution");
        if (!resolution.IsSequence() || resolution.size() != 2)
            refuse(y.path, {lineOf(resolution), field}, "is not [width, height]");
        n.width = y.side(resolution[0], field + "[0]");
        n.height = y.side(resolution[1], field + "[1]");
    }
    return n;
}

// A 3 x 3 camera matrix [fx s cx; 0 fy cy; 0 0 1] into fx, fy, cx, cy and the skew s / fx.
void cameraMatrix(const std::string& path, const Where& where, const std::vector<double>& m, Numbers& n,
                  double& skew) {
    // The count comes first because the fixed indices below need nine entries, stored row by row.
    if (m.size() != 9) refuse(path, where, "is not a 3 x 3 matrix");
    // The comparison is exact: a matrix scaled as a whole, with 2 in the last corner, is refused
    // rather than normalised.
    if (m[3] != 0.0 || m[6] != 0.0 || m[7] != 0.0 || m[8] != 1.0)
        refuse(path, where, "is not a camera matrix [fx s cx; 0 fy cy; 0 0 1]");
    n.fx = m[0], n.fy = m[4], n.cx = m[2], n.cy = m[5];
    // Skew is kept relative to fx: fx = 500 with s = 5 gives 0.01. A zero fx gives skew 0 instead
    // of a division by zero.
    skew = m[0] != 0.0 ? m[1] / m[0] : 0.0;
}

// Kannala-Brandt coefficients k1..k4 (a 4 x 1 or 1 x 4 matrix, or a list).
void fisheyeCoefficients(const std::string& path, const Where& where, const std::vector<double>& d,
                         Numbers& n) {
    // Four exactly: a list of five, as OpenCV's ordinary non-fisheye model writes, belongs to
    // another formula and is refused instead of being cut short.
    if (d.size() != 4)
        refuse(path, where,
               "has " + std::to_string(d.size()) + " coefficients, the fisheye model takes 4 (k1..k4)");
    for (int i = 0; i < 4; ++i) n.k[i] = d[static_cast<size_t>(i)];
}

// The order of `keys` is the order of preference when a file holds several. `found` receives the
// matching key for later messages and stays untouched without a match, when the undefined node
// returned tests as false.
const YAML::Node firstOf(const YAML::Node& root, std::initializer_list<const char*> keys,
                         std::string& found) {
    for (const char* key : keys)
        if (root[key]) {
            found = key;
            return root[key];
        }
    return YAML::Node(YAML::NodeType::Undefined);
}

// What each reader hands back. Skew travels beside the numbers because lensOf does not set it;
// WRPF_ReadCalibration copies it into the lens afterwards.
struct Read {
    Numbers numbers;
    double skew = 0.0;
    std::string kind, camera;
};

void sizeFromYaml(const YamlReader& y, const YAML::Node& root, Numbers& n) {
    std::string key;
    // The width key that matched decides its partner: "width" needs "height", and "image_width"
    // needs "image_height". A width alone is refused, while a file with no size key at all leaves
    // both sides 0.
    if (const YAML::Node w = firstOf(root, {"image_width", "width"}, key)) {
        n.width = y.side(w, key);
        const char* heightKey = key == "width" ? "height" : "image_height";
        n.height = y.side(y.child(root, "", heightKey), heightKey);
    } else if (const YAML::Node s = firstOf(root, {"image_size", "imageSize", "resolution"}, key)) {
        // Checks that the node is a list of exactly two numbers, so s[0] and s[1] exist when
        // side() reads them.
        const std::vector<double> v = y.count(s, key, 2, "a size [width, height]");
        n.width = y.side(s[0], key + "[0]");
        n.height = y.side(s[1], key + "[1]");
    }
}

// OpenCV FileStorage YAML (its first line "%YAML:1.0" is not YAML 1.2) or ROS camera_info.
Read readOpenCvYaml(const YamlReader& y, const YAML::Node& root, const char* camera, bool rosInfo) {
    Read r;
    r.kind = rosInfo ? "camera_info" : "opencv";
    r.camera = "cam0";
    if (rosInfo && root["camera_name"]) r.camera = y.text(root["camera_name"], "camera_name");
    // cam0 is accepted as a second name for the only camera: with camera_name "front", both
    // "front" and "cam0" select it, and anything else is refused.
    if (camera != nullptr && r.camera != camera && std::strcmp(camera, "cam0") != 0)
        refuse(y.path, {1, camera}, "the file holds one camera (" + r.camera + ")");
    if (rosInfo) {
        // Only camera_info must name its distortion model. It is checked before the coefficients
        // are read, because numbers of another model would be taken for k1..k4.
        const std::string model = y.text(y.child(root, "", "distortion_model"), "distortion_model");
        if (model != "equidistant")
            refuse(y.path, {lineOf(root["distortion_model"]), "distortion_model"},
                   "'" + model + "' is not read; this reader takes distortion_model equidistant");
    }
    std::string kKey, dKey;
    const YAML::Node K = firstOf(root, {"K", "camera_matrix"}, kKey);
    if (!K)
        refuse(y.path, {lineOf(root), "K"},
               "missing (the fisheye camera matrix; also read as camera_matrix)");
    const YAML::Node D = firstOf(root, {"D", "distortion_coefficients", "dist_coeffs"}, dKey);
    if (!D) refuse(y.path, {lineOf(root), "D"}, "missing (the fisheye coefficients k1..k4)");
    // K and D may each be a plain list or a map with rows, cols and data; both forms end as a flat
    // list, so the checks on count and content are shared.
    cameraMatrix(y.path, {lineOf(K), kKey}, K.IsSequence() ? y.numbers(K, kKey) : y.matrix(K, kKey),
                 r.numbers, r.skew);
    fisheyeCoefficients(y.path, {lineOf(D), dKey}, D.IsSequence() ? y.numbers(D, dKey) : y.matrix(D, dKey),
                        r.numbers);
    r.numbers.projection = WRPC_LENS_KANNALA_BRANDT;
    sizeFromYaml(y, root, r.numbers);
    return r;
}

Read readYaml(const std::string& path, std::string text, const char* camera) {
    // OpenCV writes "%YAML:1.0", which YAML parsers refuse: read it as a
    // comment, keeping the lines where they are.
    const bool openCv = text.rfind("%YAML:", 0) == 0;
    if (openCv) text.insert(0, "#");
    YAML::Node root;
    try {
        root = YAML::Load(text);
    } catch (const YAML::ParserException& e) {
        // yaml-cpp counts lines from zero, hence the 1 added.
        refuse(path, {e.mark.line + 1, ""}, "not YAML: " + e.msg);
    }
    const YamlReader y{path};
    if (!root.IsMap()) refuse(path, {lineOf(root), ""}, "not a calibration: the file holds no fields");
    // The order of these tests matters. The %YAML: header settles for OpenCV even if the file
    // holds both ROS keys; next come the two keys that mark a camera_info, then a bare K. What
    // remains is read as a camera chain, whose own checks refuse unfitting files.
    if (!openCv && root["camera_matrix"] && root["distortion_model"])
        return readOpenCvYaml(y, root, camera, true);
    if (openCv || root["K"]) return readOpenCvYaml(y, root, camera, false);
    Read r;
    r.kind = "camera chain";
    r.numbers = readCameraChain(y, root, camera, r.camera);
    return r;
}

// ---- OpenCV FileStorage XML ---------------------------------------------

std::vector<double> xmlNumbers(const std::string& path, const tinyxml2::XMLElement* e,
                               const std::string& field) {
    const tinyxml2::XMLElement* data = e->FirstChildElement("data");
    // Matrices keep their numbers in a <data> child, while sizes hold them directly as the
    // element's text. An element without text gives an empty list, which the callers refuse by its
    // count.
    const char* text = (data != nullptr ? data : e)->GetText();
    std::vector<double> values;
    std::istringstream in(text != nullptr ? text : "");
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        // strtod must consume the whole word, otherwise "1.5x" would pass as 1.5.
        if (*end != '\0') refuse(path, {e->GetLineNum(), field}, "'" + word + "' is not a number");
        values.push_back(value);
    }
    return values;
}

Read readXml(const std::string& path, const std::string& text, const char* camera) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        refuse(path, {doc.ErrorLineNum(), ""}, std::string("not XML: ") + doc.ErrorStr());
    const tinyxml2::XMLElement* root = doc.FirstChildElement("opencv_storage");
    if (root == nullptr) refuse(path, {1, "opencv_storage"}, "missing: not an OpenCV FileStorage file");
    if (camera != nullptr && std::strcmp(camera, "cam0") != 0)
        refuse(path, {1, camera}, "the file holds one camera (cam0)");
    Read r;
    r.kind = "opencv";
    r.camera = "cam0";
    // Returns the first element present in the order of the names. When none is there the refusal
    // names the first of them, at the root's line.
    const auto element = [&](std::initializer_list<const char*> names, const char* what) {
        for (const char* name : names)
            if (const tinyxml2::XMLElement* e = root->FirstChildElement(name)) return e;
        refuse(path, {root->GetLineNum(), *names.begin()}, std::string("missing (") + what + ")");
    };
    const tinyxml2::XMLElement* K = element({"K", "camera_matrix"}, "the fisheye camera matrix");
    const tinyxml2::XMLElement* D =
        element({"D", "distortion_coefficients", "dist_coeffs"}, "the fisheye coefficients k1..k4");
    cameraMatrix(path, {K->GetLineNum(), K->Name()}, xmlNumbers(path, K, K->Name()), r.numbers, r.skew);
    fisheyeCoefficients(path, {D->GetLineNum(), D->Name()}, xmlNumbers(path, D, D->Name()), r.numbers);
    r.numbers.projection = WRPC_LENS_KANNALA_BRANDT;
    const auto side = [&](const tinyxml2::XMLElement* e) {
        const std::vector<double> v = xmlNumbers(path, e, e->Name());
        // The count is tested before v[0] is read, and the limits are tested before the cast to
        // int32_t.
        if (v.size() != 1 || !(v[0] >= 1 && v[0] <= INT32_MAX) || v[0] != std::floor(v[0]))
            refuse(path, {e->GetLineNum(), e->Name()}, "is not a positive whole number of pixels");
        return static_cast<int32_t>(v[0]);
    };
    const tinyxml2::XMLElement* w = root->FirstChildElement("image_width");
    if (w == nullptr) w = root->FirstChildElement("width");
    if (w != nullptr) {
        // The height must use the same naming as the width that was found, so "image_width" beside
        // "height" is refused.
        const char* heightName = std::strcmp(w->Name(), "width") == 0 ? "height" : "image_height";
        const tinyxml2::XMLElement* h = root->FirstChildElement(heightName);
        if (h == nullptr) refuse(path, {w->GetLineNum(), heightName}, "missing beside its width");
        r.numbers.width = side(w);
        r.numbers.height = side(h);
    } else if (const tinyxml2::XMLElement* s = root->FirstChildElement("image_size")) {
        const std::vector<double> v = xmlNumbers(path, s, "image_size");
        if (v.size() != 2 || !(v[0] >= 1 && v[1] >= 1))
            refuse(path, {s->GetLineNum(), "image_size"}, "is not a size (width height)");
        r.numbers.width = static_cast<int32_t>(v[0]);
        r.numbers.height = static_cast<int32_t>(v[1]);
    }
    return r;
}

// ---- JSON ---------------------------------------------------------------

// The line of a byte offset (nlohmann reports syntax errors by byte).
int lineOfByte(const std::string& text, size_t byte) {
    int line = 1;
    // Adds one for each newline before the offset. The second bound is needed because an error at
    // the end of input can report an offset past the last character.
    for (size_t i = 0; i < byte && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

Read readJson(const std::string& path, const std::string& text, const char* camera) {
    using nlohmann::json;
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        refuse(path, {lineOfByte(text, e.byte), ""}, std::string("not JSON: ") + e.what());
    }
    // JSON values carry no line: fields are named by their path.
    const auto get = [&](const json& parent, const std::string& field, const char* key) -> const json& {
        if (!parent.is_object() || !parent.contains(key)) refuse(path, {0, field + "." + key}, "missing");
        return parent.at(key);
    };
    // The fields may sit inside a value0 object or directly at the top; `base` records which, for
    // the field paths in messages.
    const json& value0 = root.is_object() && root.contains("value0") ? root.at("value0") : root;
    const std::string base = root.is_object() && root.contains("value0") ? "value0" : "";
    const json& cameras = get(value0, base, "intrinsics");
    if (!cameras.is_array() || cameras.empty())
        refuse(path, {0, base + ".intrinsics"}, "is not a list of cameras");
    size_t index = 0;
    if (camera != nullptr) {
        unsigned long n = 0;
        char tail = 0;
        // The extra %c detects trailing characters: "cam1" converts one item and passes, "cam1x"
        // converts two and "front" none, so both are refused.
        if (std::sscanf(camera, "cam%lu%c", &n, &tail) != 1)
            refuse(path, {0, camera}, "cameras of this file are named cam0, cam1, ...");
        // Cameras count from zero, so a file with two cameras accepts cam0 and cam1.
        if (n >= cameras.size())
            refuse(path, {0, camera}, "the file holds " + std::to_string(cameras.size()) + " cameras");
        index = n;
    }
    const std::string field = base + ".intrinsics[" + std::to_string(index) + "]";
    const json& cam = cameras.at(index);
    const json& typeNode = get(cam, field, "camera_type");
    if (!typeNode.is_string()) refuse(path, {0, field + ".camera_type"}, "is not a name");
    const std::string type = typeNode.get<std::string>();
    const json& p = get(cam, field, "intrinsics");
    const std::string pField = field + ".intrinsics";
    // Each lookup names its own key in a refusal, so a missing parameter is reported by its full
    // path.
    const auto number = [&](const char* key) {
        const json& v = get(p, pField, key);
        if (!v.is_number()) refuse(path, {0, pField + "." + key}, "is not a number");
        return v.get<double>();
    };
    Read r;
    r.kind = "json";
    r.camera = "cam" + std::to_string(index);
    Numbers& n = r.numbers;
    n.fx = number("fx"), n.fy = number("fy"), n.cx = number("cx"), n.cy = number("cy");
    if (type == "kb4") {
        n.projection = WRPC_LENS_KANNALA_BRANDT;
        n.k[0] = number("k1"), n.k[1] = number("k2"), n.k[2] = number("k3"), n.k[3] = number("k4");
    } else if (type == "ds") {
        n.projection = WRPC_LENS_DOUBLE_SPHERE;
        n.xi = number("xi"), n.alpha = number("alpha");
    } else if (type == "eucm") {
        n.projection = WRPC_LENS_EXTENDED_UNIFIED;
        n.alpha = number("alpha"), n.beta = number("beta");
    } else if (type == "ucm") {
        // alpha form of the unified model: alpha d + (1 - alpha) z is
        // (1 - alpha)(z + xi d) with xi = alpha / (1 - alpha).
        const double alpha = number("alpha");
        // alpha = 1 is excluded because the conversion divides by 1 - alpha.
        if (!(alpha >= 0.0 && alpha < 1.0))
            refuse(path, {0, pField + ".alpha"}, "is outside [0, 1) (the unified model's alpha)");
        n.projection = WRPC_LENS_UNIFIED;
        // With alpha = 0.5, xi becomes 1 and an fx of 300 becomes 600. Dividing both focal lengths
        // by 1 - alpha makes up for the factor taken out of the denominator, so projected points
        // stay where they were.
        n.xi = alpha / (1.0 - alpha);
        n.fx /= 1.0 - alpha;
        n.fy /= 1.0 - alpha;
    } else if (type == "pinhole") {
        // xi stays 0, which turns the unified denominator z + xi d into plain z: a pinhole.
        n.projection = WRPC_LENS_UNIFIED;
    } else if (type == "fov") {
        n.projection = WRPC_LENS_FOV;
        n.omega = number("w");
    } else {
        refuse(path, {0, field + ".camera_type"},
               "unknown model '" + type + "' (kb4, ds, eucm, ucm, pinhole, fov)");
    }
    if (value0.contains("resolution")) {
        const json& all = value0.at("resolution");
        const std::string rField = base + ".resolution[" + std::to_string(index) + "]";
        // Resolutions are listed in the same order as the cameras. The length is tested before
        // at(index), which throws when out of range, and the unsigned test refuses negative and
        // fractional sides.
        if (!all.is_array() || all.size() <= index || !all.at(index).is_array() ||
            all.at(index).size() != 2 || !all.at(index).at(0).is_number_unsigned() ||
            !all.at(index).at(1).is_number_unsigned())
            refuse(path, {0, rField}, "is not [width, height]");
        n.width = all.at(index).at(0).get<int32_t>();
        n.height = all.at(index).at(1).get<int32_t>();
    }
    return r;
}

void writeText(char* out, size_t size, const std::string& text) {
    // A caller that wants no message may pass a null or empty buffer. Longer text is cut to fit
    // and still ends in a zero byte.
    if (out == nullptr || size == 0) return;
    std::snprintf(out, size, "%s", text.c_str());
}

// Here whole coordinates are pixel centres, so the half pixel turns c into a distance from the
// frame's edge before scaling. The middle of a 640-pixel row, 319.5, doubles to 320 * 2 - 0.5 =
// 639.5, the middle of 1280; plain scaling would give 639.
void scaleAbout(double& c, double s) { c = (c + 0.5) * s - 0.5; }

}  // namespace

// The C edge: both handlers below turn exceptions into a message and a status, so that these do
// not pass into the caller's C code. `out` is written only after reading has succeeded, and a
// refusal leaves it as it was.
extern "C" int32_t WRPF_ReadCalibration(const char* path, const char* camera, WRPFCalibration* out,
                                        char* message, size_t messageSize) {
    if (path == nullptr || out == nullptr) {
        writeText(message, messageSize, "no calibration file named");
        return WRPF_CALIBRATION_REFUSED;
    }
    try {
        const std::string text = readWhole(path);
        const std::string extension = extensionOf(path);
        // Only json and xml are told apart by extension; any other name, or none, is tried as
        // YAML.
        Read r = extension == "json"  ? readJson(path, text, camera)
                 : extension == "xml" ? readXml(path, text, camera)
                                      : readYaml(path, text, camera);
        WRPFCalibration c{};
        c.lens = lensOf(r.numbers);
        // The readers keep skew outside Numbers, so it has to be added after lensOf has built the
        // lens.
        c.lens.skew = r.skew;
        c.width = r.numbers.width;
        c.height = r.numbers.height;
        writeText(c.kind, sizeof c.kind, r.kind);
        writeText(c.camera, sizeof c.camera, r.camera);
        *out = c;
        return WRPF_CALIBRATION_OK;
    } catch (const Refusal& refusal) {
        writeText(message, messageSize, refusal.text);
    } catch (const std::exception& e) {  // yaml-cpp's conversions, the heap
        // Refusals already begin with the path; exceptions from the libraries do not, so it is put
        // in front here.
        writeText(message, messageSize, std::string(path) + ": " + e.what());
    }
    return WRPF_CALIBRATION_REFUSED;
}

extern "C" int32_t WRPF_FitCalibration(WRPFCalibration* c, int32_t srcWidth, int32_t srcHeight, char* note,
                                       size_t noteSize) {
    if (c == nullptr || srcWidth <= 0 || srcHeight <= 0) {
        writeText(note, noteSize, "no calibration or no source size");
        return WRPF_CALIBRATION_REFUSED;
    }
    const std::string size = std::to_string(srcWidth) + "x" + std::to_string(srcHeight);
    // Nothing is changed in this case. The status is still SCALED, not OK, and the note tells the
    // user which assumption was made.
    if (c->width == 0 || c->height == 0) {
        writeText(note, noteSize,
                  "the calibration gives no resolution: taken as made for the " + size + " source");
        return WRPF_CALIBRATION_SCALED;
    }
    if (c->width == srcWidth && c->height == srcHeight) return WRPF_CALIBRATION_OK;
    const std::string made = std::to_string(c->width) + "x" + std::to_string(c->height);
    const double sx = static_cast<double>(srcWidth) / c->width;
    const double sy = static_cast<double>(srcHeight) / c->height;
    // The two scales may differ by one percent, which allows for rounded sizes. From 640x480 to
    // 1280x720 they are 2 and 1.5, a ratio of 1.33, and the fit is refused before any field is
    // touched.
    if (std::fabs(sx / sy - 1.0) > 0.01) {
        writeText(note, noteSize,
                  "the calibration was made at " + made + ", the source is " + size +
                      ": another aspect ratio (a crop?) cannot be fitted");
        return WRPF_CALIBRATION_REFUSED;
    }
    WRPCLens& lens = c->lens;
    // Only values measured in pixels are scaled. Skew is a ratio to fx and stays the same, as do
    // the coefficients in k.
    lens.fx *= sx;
    lens.fy *= sy;
    scaleAbout(lens.cx, sx);
    scaleAbout(lens.cy, sy);
    // The polynomial model in sensor pixels: rho' = s rho and z'(rho') = s z(rho' / s).
    const double s = std::sqrt(sx * sy);
    // Coefficient i is multiplied by s^(1 - i): for s = 2 the factors run 2, 1, 0.5 and so on. The
    // constant term grows with the image and the linear one stays.
    double power = s;
    for (double& a : lens.polynomial) {
        a *= power;
        power /= s;
    }
    // This polynomial's result is a length in pixels, so one common factor scales it, whatever the
    // power.
    for (double& q : lens.inversePolynomial) q *= s;
    char scales[96];
    std::snprintf(scales, sizeof scales, "%.6g x %.6g", sx, sy);
    writeText(note, noteSize,
              "the calibration was made at " + made + ", the source is " + size +
                  ": focal lengths and principal point scaled by " + scales);
    // Recording the new size makes a second call with the same source return OK instead of scaling
    // the lens again.
    c->width = srcWidth;
    c->height = srcHeight;
    return WRPF_CALIBRATION_SCALED;
}
