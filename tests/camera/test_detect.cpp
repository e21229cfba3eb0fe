// WRPC_DetectCircle on rendered fisheye frames whose circle is known: every
// kind of frame the detector must handle, with circles drawn at random
// offsets and radii; the frames it must refuse; the checks of its arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "camera/circle_frames.h"
#include "wrp_camera.h"

namespace {

using circle_frames::Settings;

// Draws synthetic fisheye frames from Settings, hands them to the detector and compares the circle
// it reports with the one that was drawn. For the main test, drawCircle turns a table row and a
// shared random stream into Settings, render produces the luma plane, detect wraps it as GRAY8
// images and expectCircle applies the tolerances. The other tests fill in Settings or WRPCImage by
// hand to reach refusals, several frames, strides, formats and bad arguments. Images only point at
// the pixel vectors, so those must stay alive and unmoved until the call returns.
WRPCImage grayImage(const uint8_t* plane, int32_t width, int32_t height, int32_t stride) {
    WRPCImage image{};
    image.format = WRPC_FORMAT_GRAY8;
    image.width = width;
    image.height = height;
    image.strideY = stride;
    // The cast is needed because planeY is a pointer to non-const bytes.
    image.planeY = const_cast<uint8_t*>(plane);
    return image;
}

// Gives all planes one geometry and returns the detector's status unchanged. A plane pointer is
// the picture's top row, which with a negative stride is not the start of its buffer.
int32_t detect(const std::vector<const uint8_t*>& planes, int32_t width, int32_t height, int32_t stride,
               WRPCCircle& circle) {
    std::vector<WRPCImage> frames;
    for (const uint8_t* plane : planes) frames.push_back(grayImage(plane, width, height, stride));
    return WRPC_DetectCircle(frames.data(), static_cast<int32_t>(frames.size()), &circle);
}

// Takes one frame without row padding, since the width is passed on as the stride.
int32_t detect(const std::vector<uint8_t>& luma, const Settings& s, WRPCCircle& circle) {
    return detect({luma.data()}, s.width, s.height, s.width, circle);
}

// Centre within 1 px, radius within 0.3 % or 1 px, whichever is larger.
void expectCircle(const WRPCCircle& found, const Settings& s) {
    // The limit is on the distance, not on each axis: errors of 0.8 and 0.7 px give about 1.06 and
    // fail.
    EXPECT_LE(std::hypot(found.centerX - s.centreX, found.centerY - s.centreY), 1.0)
        << "found " << found.centerX << "," << found.centerY;
    // The two limits meet near a radius of 333 px: a radius of 190 allows 1 px, one of 700 allows
    // 2.1 px.
    EXPECT_LE(std::fabs(found.radius - s.radius), std::max(1.0, 0.003 * s.radius)) << "found " << found.radius;
    EXPECT_GE(found.confidence, 0.25);
    EXPECT_LE(found.confidence, 1.0);
}

// One row of the table: the ranges a circle is drawn from, and a last step that changes the
// picture's other settings.
struct Kind {
    const char* name;
    int32_t width, height;
    double minRadius, maxRadius;  // fractions of the height
    double offset;                // largest centre offset, fraction of the room the circle leaves (or 0.05 H)
    std::function<void(Settings&)> degrade;
};

// The rows draw from one random stream in order, so inserting or moving a row changes the circles
// of those after it. In the first row the radius runs from 572.4 to 734.4 px against a half height
// of 540, so the circle is cut in each draw.
const Kind kKinds[] = {
    {"16:9 cut at the top and bottom", 1920, 1080, 0.53, 0.68, 0.04, [](Settings&) {}},
    {"16:9 inside the frame", 1280, 720, 0.36, 0.48, 0.8, [](Settings&) {}},
    {"4:3", 800, 600, 0.3, 0.49, 0.8, [](Settings&) {}},
    {"square", 720, 720, 0.35, 0.49, 0.8, [](Settings&) {}},
    {"far off centre", 960, 540, 0.2, 0.4, 1.0, [](Settings&) {}},
    {"small circle in 4K", 3840, 2160, 0.09, 0.18, 1.0, [](Settings&) {}},
    {"dark scene, strong vignetting", 1280, 720, 0.4, 0.48, 0.5,
     [](Settings& s) {
         s.exposure = 0.15;
         s.rimBrightness = 0.35;
         s.noiseSigma = 1.0;
     }},
    {"bright, clipped", 1280, 720, 0.4, 0.48, 0.5, [](Settings& s) { s.exposure = 3.0; }},
    {"noisy", 1280, 720, 0.4, 0.48, 0.5, [](Settings& s) { s.noiseSigma = 8.0; }},
    {"heavily compressed", 1280, 720, 0.4, 0.48, 0.5,
     [](Settings& s) {
         s.blockQuality = 12;
         s.noiseSigma = 2.0;
     }},
    {"dark grey surround", 1280, 720, 0.4, 0.48, 0.5,
     [](Settings& s) {
         s.surround = 48.0;
         s.noiseSigma = 2.0;
     }},
    {"soft rim", 1280, 720, 0.4, 0.48, 0.5, [](Settings& s) { s.blurPasses = 5; }},
    {"black sectors at the rim", 1280, 720, 0.4, 0.48, 0.5,
     [](Settings& s) {
         // Takes 100 of the 360 degrees, leaving about 72 % of the rim to find the circle by.
         s.darkFrom = 200.0;
         s.darkTo = 300.0;
     }},
};

// Takes four values from the random stream in a fixed order: radius, x, y, field of view. Another
// order or an extra draw would change each circle that follows.
Settings drawCircle(const Kind& kind, circle_frames::Random& random, uint32_t seed) {
    Settings s;
    s.width = kind.width;
    s.height = kind.height;
    s.seed = seed;
    s.radius = kind.height * (kind.minRadius + (kind.maxRadius - kind.minRadius) * random.uniform());
    // The circle stays in the frame left and right; it may be cut above and below.
    const double roomX = std::max(0.05 * kind.height, kind.width / 2.0 - s.radius - 4.0);
    // The floor of 5 % of the height keeps the centre moving when the circle leaves little or no
    // room. At 800x600 and radius 294 only 2 px are left, so 30 is used, and an offset of 0.8
    // allows a shift of 24 px, which cuts the circle.
    const double roomY = std::max(0.05 * kind.height, kind.height / 2.0 - s.radius - 4.0);
    // Maps a draw from 0..1 to -1..1, so the centre moves to either side of the middle: 0.5 leaves
    // it there, 0 gives the full shift to the left.
    s.centreX = kind.width / 2.0 + kind.offset * roomX * (2.0 * random.uniform() - 1.0);
    s.centreY = kind.height / 2.0 + kind.offset * roomY * (2.0 * random.uniform() - 1.0);
    s.fieldOfViewDegrees = 180.0 + 30.0 * random.uniform();
    // Runs last so that a kind can override anything set above.
    kind.degrade(s);
    return s;
}

TEST(DetectCircle, FindsEveryRenderedCircle) {
    // The fixed seed gives the same circles in each run, so a failure can be repeated.
    circle_frames::Random random(26);
    double worstCentre = 0.0, worstRadius = 0.0;
    for (const Kind& kind : kKinds) {
        for (uint32_t draw = 0; draw < 3; ++draw) {
            const Settings s = drawCircle(kind, random, draw + 1);
            SCOPED_TRACE(::testing::Message() << kind.name << ": " << s.width << "x" << s.height << " centre "
                                              << s.centreX << "," << s.centreY << " radius " << s.radius);
            const std::vector<uint8_t> luma = circle_frames::render(s);
            WRPCCircle found{};
            const int32_t status = detect(luma, s, found);
            EXPECT_EQ(status, WRPC_OK);
            // A missed circle is recorded as a failure but does not end the test; its unset result
            // must not enter the worst errors.
            if (status != WRPC_OK) continue;
            expectCircle(found, s);
            worstCentre = std::max(worstCentre, std::hypot(found.centerX - s.centreX, found.centerY - s.centreY));
            worstRadius = std::max(worstRadius, std::fabs(found.radius - s.radius) / s.radius);
        }
    }
    // For information only: the limits are enforced in expectCircle, and refused frames are not in
    // these figures.
    std::printf("worst centre error %.3f px, worst radius error %.3f %%\n", worstCentre, 100.0 * worstRadius);
}

TEST(DetectCircle, RefusesFramesWithoutACircle) {
    struct Refusal {
        const char* name;
        Settings settings;
    };
    // The settings below are copied from this one or from each other, so a change here reaches
    // them too unless they override the field.
    Settings perspective;  // a scene filling the frame: a circle far beyond it
    perspective.width = 960;
    perspective.height = 540;
    perspective.centreX = 480;
    perspective.centreY = 270;
    perspective.radius = 5000;
    perspective.fieldOfViewDegrees = 20;
    Settings fullFrame = perspective;  // a fisheye whose circle lies beyond the frame's corners
    // The corners lie hypot(480, 270), about 551 px, from the centre, so a radius of 600 leaves no
    // part of the rim in the picture.
    fullFrame.radius = 600;
    fullFrame.fieldOfViewDegrees = 180;
    fullFrame.rimBrightness = 0.3;
    Settings darkPerspective = perspective;  // a night scene, dark corners and all
    darkPerspective.exposure = 0.25;
    darkPerspective.noiseSigma = 2.0;
    darkPerspective.seed = 7;
    Settings compressedFullFrame = fullFrame;
    compressedFullFrame.blockQuality = 15;
    compressedFullFrame.seed = 3;
    Settings black = perspective;  // nothing but the surround
    black.radius = 0.0;
    black.noiseSigma = 3.0;
    Settings grey = black;
    grey.surround = 128.0;
    const Refusal refusals[] = {
        {"perspective picture", perspective},
        {"dark perspective picture", darkPerspective},
        {"full-frame fisheye", fullFrame},
        {"compressed full-frame fisheye", compressedFullFrame},
        {"black frame", black},
        {"grey frame", grey},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const std::vector<uint8_t> luma = circle_frames::render(refusal.settings);
        // Distinct starting values reveal a refusal that writes to its output.
        WRPCCircle found{1, 2, 3, 4};
        EXPECT_EQ(detect(luma, refusal.settings, found), WRPC_ERR_NO_CIRCLE);
        EXPECT_EQ(found.centerX, 1.0);  // untouched
        EXPECT_EQ(found.confidence, 4.0);
    }
}

// Two frames, each lit on one half of the rim only: together they show it all.
TEST(DetectCircle, SeveralFramesSeeTheRimInMoreLight) {
    Settings left, right;
    left.width = right.width = 800;
    left.height = right.height = 600;
    left.centreX = right.centreX = 410.0;
    left.centreY = right.centreY = 296.0;
    left.radius = right.radius = 270.0;
    // The dark ranges overlap from 180 to 200, so even together the frames light only 340 of 360
    // degrees, about 94 %. Alone, the left frame lights 160 degrees, about 44 %.
    left.darkFrom = 0.0, left.darkTo = 200.0;
    right.darkFrom = 180.0, right.darkTo = 360.0;
    const std::vector<uint8_t> a = circle_frames::render(left), b = circle_frames::render(right);
    WRPCCircle one{}, both{};
    // The status is kept rather than asserted: one frame alone may be refused, or accepted with
    // low confidence.
    const int32_t status = detect({a.data()}, 800, 600, 800, one);
    ASSERT_EQ(detect({a.data(), b.data()}, 800, 600, 800, both), WRPC_OK);
    expectCircle(both, left);
    EXPECT_GT(both.confidence, 0.9);
    if (status == WRPC_OK) {
        EXPECT_LT(one.confidence, 0.6);
    }
}

TEST(DetectCircle, ReadsRowsThroughTheStride) {
    Settings s;
    s.centreX = 300.5;
    s.centreY = 260.25;
    s.radius = 190.0;
    const std::vector<uint8_t> luma = circle_frames::render(s);
    // Padded rows, and the same frame stored bottom-up (negative stride).
    const int32_t stride = s.width + 24;
    // The padding is white, so reading it as picture would put bright pixels beside the rows. The
    // second buffer is copied while the first still holds nothing but 255.
    std::vector<uint8_t> padded(static_cast<size_t>(stride) * s.height, 255), flipped(padded);
    for (int32_t y = 0; y < s.height; ++y) {
        std::copy_n(&luma[static_cast<size_t>(y) * s.width], s.width, &padded[static_cast<size_t>(y) * stride]);
        std::copy_n(&luma[static_cast<size_t>(y) * s.width], s.width,
                    &flipped[static_cast<size_t>(s.height - 1 - y) * stride]);
    }
    WRPCCircle found{};
    ASSERT_EQ(detect({padded.data()}, s.width, s.height, stride, found), WRPC_OK);
    expectCircle(found, s);
    // The picture's top row is stored last; from there the negative stride walks back to the
    // bottom row at the start of the buffer.
    const uint8_t* top = &flipped[static_cast<size_t>(s.height - 1) * stride];
    ASSERT_EQ(detect({top}, s.width, s.height, -stride, found), WRPC_OK);
    expectCircle(found, s);
}

// The brightness of every format: luma where it lies (planar, paired,
// packed 4:2:2, 16-bit words high or low aligned), green of RGB. Each frame
// carries the grey frame's samples there and other values everywhere else,
// so the circle must come out bit for bit as the grey frame's.
TEST(DetectCircle, ReadsTheBrightnessOfEveryFormat) {
    Settings s;
    s.centreX = 331.7;
    s.centreY = 228.2;
    s.radius = 201.5;
    s.noiseSigma = 2.0;
    const std::vector<uint8_t> luma = circle_frames::render(s);
    WRPCCircle gray{};
    ASSERT_EQ(detect(luma, s, gray), WRPC_OK);
    // The shift places the 8-bit value within the word: 8 puts it in the top byte, 2 in the upper
    // eight of ten low-aligned bits.
    const struct {
        int32_t format;
        int32_t pixelBytes, offset;  // of the brightness sample in the first plane
        int32_t wordShift;           // 16-bit words: the 8-bit value sits this far up; -1: bytes
    } formats[] = {
        {WRPC_FORMAT_I420, 1, 0, -1},   {WRPC_FORMAT_NV21, 1, 0, -1},    {WRPC_FORMAT_YUY2, 2, 0, -1},
        {WRPC_FORMAT_UYVY, 2, 1, -1},   {WRPC_FORMAT_RGB24, 3, 1, -1},   {WRPC_FORMAT_BGR24, 3, 1, -1},
        {WRPC_FORMAT_ARGB, 4, 2, -1},   {WRPC_FORMAT_BGRA, 4, 1, -1},    {WRPC_FORMAT_GRAY16, 2, 0, 8},
        {WRPC_FORMAT_P010, 2, 0, 8},    {WRPC_FORMAT_I420_10, 2, 0, 2},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        const int32_t stride = s.width * f.pixelBytes;
        std::vector<uint8_t> plane(static_cast<size_t>(stride) * s.height);
        // Seeding by format makes the filler repeatable and different for each format.
        circle_frames::Random other(f.format);
        for (uint8_t& byte : plane) byte = static_cast<uint8_t>(other.uniform() * 256);
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x) {
                uint8_t* at = &plane[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * f.pixelBytes + f.offset];
                const uint32_t value = luma[static_cast<size_t>(y) * s.width + x];
                if (f.wordShift < 0) {
                    at[0] = static_cast<uint8_t>(value);
                } else {  // the bits below the value random, those above it clear
                    // A shift of 2 gives 0 to 3, a shift of 8 gives 0 to 255; a reader that rounds
                    // instead of dropping these bits would see other brightnesses.
                    const uint32_t below = static_cast<uint32_t>(other.uniform() * (1u << f.wordShift));
                    const uint32_t word = value << f.wordShift | below;
                    // Low byte first: value 200 with shift 2 and 3 below makes 803, stored as
                    // 0x23, 0x03.
                    at[0] = static_cast<uint8_t>(word), at[1] = static_cast<uint8_t>(word >> 8);
                }
            }
        // Only the first plane is set, so formats with separate chroma planes must be read without
        // them.
        WRPCImage image = grayImage(plane.data(), s.width, s.height, stride);
        image.format = f.format;
        WRPCCircle found{};
        ASSERT_EQ(WRPC_DetectCircle(&image, 1, &found), WRPC_OK);
        // Exact equality is meant: the same brightness samples must lead to the same result, with
        // no tolerance for the format.
        EXPECT_EQ(found.centerX, gray.centerX);
        EXPECT_EQ(found.centerY, gray.centerY);
        EXPECT_EQ(found.radius, gray.radius);
    }
}

TEST(DetectCircle, ChecksItsArguments) {
    // A flat picture has no rim, so a call that passes the argument checks ends in
    // WRPC_ERR_NO_CIRCLE.
    std::vector<uint8_t> luma(64 * 64, 16);
    const WRPCImage frame = grayImage(luma.data(), 64, 64, 64);
    // Changes a copy of the valid frame, so each case differs from it only in what its lambda
    // sets.
    const auto with = [&](auto change) {
        WRPCImage image = frame;
        change(image);
        return image;
    };
    // The first image is valid, so the error must come from the second or from comparing the two.
    // With stride 65 the last row would run past the 4096-byte buffer, so that case must be
    // refused before pixels are read.
    const struct {
        const char* name;
        WRPCImage second;  // beside `frame`
        int32_t status;
    } cases[] = {
        {"null plane", with([](WRPCImage& i) { i.planeY = nullptr; }), WRPC_ERR_NULL},
        {"unknown format", with([](WRPCImage& i) { i.format = 99; }), WRPC_ERR_FORMAT},
        {"another format", with([](WRPCImage& i) { i.format = WRPC_FORMAT_I420; }), WRPC_ERR_FORMAT},
        {"another size", with([](WRPCImage& i) { i.width = 63; }), WRPC_ERR_GEOMETRY_MISMATCH},
        {"another stride", with([](WRPCImage& i) { i.strideY = 65; }), WRPC_ERR_GEOMETRY_MISMATCH},
        {"no circle", frame, WRPC_ERR_NO_CIRCLE},
    };
    for (const auto& c : cases) {
        const WRPCImage frames[2] = {frame, c.second};
        WRPCCircle found{};
        EXPECT_EQ(WRPC_DetectCircle(frames, 2, &found), c.status) << c.name;
    }
    // Faults of a single image, with no other to differ from. The negative stride is judged by its
    // magnitude, and 64 pixels of GRAY16 need 128 bytes where the stride gives 64.
    const struct {
        const char* name;
        WRPCImage image;
        int32_t status;
    } alone[] = {
        {"narrow", with([](WRPCImage& i) { i.width = 31; }), WRPC_ERR_SIZE},
        {"low", with([](WRPCImage& i) { i.height = 31; }), WRPC_ERR_SIZE},
        {"short stride", with([](WRPCImage& i) { i.strideY = 63; }), WRPC_ERR_STRIDE},
        {"short negative stride", with([](WRPCImage& i) { i.strideY = -63; }), WRPC_ERR_STRIDE},
        {"a 16-bit row in 8-bit bytes", with([](WRPCImage& i) { i.format = WRPC_FORMAT_GRAY16; }), WRPC_ERR_STRIDE},
    };
    for (const auto& c : alone) {
        WRPCCircle found{};
        EXPECT_EQ(WRPC_DetectCircle(&c.image, 1, &found), c.status) << c.name;
    }
    WRPCCircle found{};
    EXPECT_EQ(WRPC_DetectCircle(&frame, 1, nullptr), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_DetectCircle(nullptr, 1, &found), WRPC_ERR_NULL);
    EXPECT_EQ(WRPC_DetectCircle(&frame, 0, &found), WRPC_ERR_SIZE);
    // Only one image lies behind the pointer, so the count must be refused before the array is
    // walked.
    EXPECT_EQ(WRPC_DetectCircle(&frame, 65, &found), WRPC_ERR_SIZE);
}

}  // namespace
