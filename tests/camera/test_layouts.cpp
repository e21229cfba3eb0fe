// Layouts: every rectangle shows exactly the single view of its settings at
// its size, the uncovered parts the fill; re-aiming a view changes its
// rectangle alone; builds in bands equal the whole builds; refusals leave
// the handle as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "camera_support.h"

namespace {

using camera_test::Frame;
using camera_test::Request;

// Source and output are both small and 4:3. The output sides are even, so 4:2:0 chroma covers them
// exactly. Handles are created with kDstW and kDstH even where a test corrects a smaller output,
// such as a lone 32 by 24 rectangle.
constexpr int32_t kSrcW = 160, kSrcH = 120, kDstW = 64, kDstH = 48;

// Starts from the library's default view, so settings without a parameter here hold valid values.
// Nearest is only a starting value: setInterpolation overwrites it in the tests that vary the mix.
WRPCLayoutView layoutView(int32_t kind, double yaw, double pitch, double roll, double hfov, int32_t x,
                          int32_t y, int32_t w, int32_t h) {
    WRPCLayoutView v{};
    WRPC_DefaultView(&v.view);
    v.view.kind = kind;
    v.view.yawDegrees = yaw;
    v.view.pitchDegrees = pitch;
    v.view.rollDegrees = roll;
    v.view.hfovDegrees = hfov;
    v.interpolation = WRPC_INTERP_NEAREST;
    v.x = x, v.y = y, v.width = w, v.height = h;
    return v;
}

// Four views of three kinds; rows 46-47 right of column 40 stay uncovered,
// and the views reach past the image circle (fill inside the rectangles).
std::vector<WRPCLayoutView> fourViews() {
    // The rectangles tile without overlap: 32 + 32 fills the width in rows 0-23, and 40 + 24 fills
    // it from row 24. The last one is 22 rows high, so it ends at row 46 of 48. All offsets and
    // sizes are even, as the 4:2:0 and 4:2:2 formats need.
    return {layoutView(WRPC_VIEW_FLAT, -40, 0, 0, 100, 0, 0, 32, 24),
            layoutView(WRPC_VIEW_EQUIRECT, 50, 10, 0, 120, 32, 0, 32, 24),
            layoutView(WRPC_VIEW_CYLINDRICAL, 120, -20, 0, 140, 0, 24, 40, 24),
            layoutView(WRPC_VIEW_FLAT, 0, 30, 30, 80, 40, 24, 24, 22)};
}

// The bytes of plane `p` of `image` inside the rectangle (x, y, w, h),
// row by row.
std::vector<uint8_t> rectangleBytes(const WRPCImage& image, int32_t p, int32_t x, int32_t y, int32_t w,
                                    int32_t h) {
    // Measures a width and height in plane `p` by asking WRPC_PlaneSize about an image of that
    // size, so subsampling and bytes per sample need no table here. The same question serves
    // offsets and extents: in an I420 chroma plane, x = 32 and y = 24 give 16 bytes to skip and 12
    // rows to skip. As an offset this holds only where x and y fall on whole chroma samples.
    const auto size = [&](int32_t width, int32_t height, int32_t& rowBytes, int32_t& rows) {
        rowBytes = rows = 0;
        if (width == 0 || height == 0) {
            // Bytes and rows of nothing; the other side only has to be positive.
            WRPCImage probe = image;
            probe.width = width == 0 ? 1 : width;
            probe.height = height == 0 ? 1 : height;
            int32_t b = 0, r = 0;
            WRPC_PlaneSize(&probe, p, &b, &r);
            if (width != 0) rowBytes = b;
            if (height != 0) rows = r;
            return;
        }
        WRPCImage probe = image;
        probe.width = width, probe.height = height;
        WRPC_PlaneSize(&probe, p, &rowBytes, &rows);
    };
    int32_t skipBytes, skipRows, rowBytes, rows;
    size(x, y, skipBytes, skipRows);
    size(w, h, rowBytes, rows);
    std::vector<uint8_t> bytes;
    const uint8_t* plane = camera_test::planeOf(image, p);
    // A plane the format lacks gives an empty vector. Comparisons over three planes then hold
    // trivially for it, and paste skips it.
    if (plane == nullptr) return bytes;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* row = plane + static_cast<ptrdiff_t>(skipRows + r) * camera_test::strideOf(image, p);
        bytes.insert(bytes.end(), row + skipBytes, row + skipBytes + rowBytes);
    }
    return bytes;
}

// Pastes rectangle (0, 0, w, h) of `from` into `to` at (x, y).
void paste(const WRPCImage& from, WRPCImage& to, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Three is the largest plane count used here; absent planes come back empty and are passed
    // over.
    for (int32_t p = 0; p < 3; ++p) {
        const std::vector<uint8_t> bytes = rectangleBytes(from, p, 0, 0, w, h);
        if (bytes.empty()) continue;
        const std::vector<uint8_t> here = rectangleBytes(to, p, x, y, w, h);
        // `here` is read only for its size. The check makes sure both images give the rectangle
        // the same byte count before anything is written. ASSERT returns from paste alone, so the
        // caller goes on with a partly pasted frame and the test is already marked failed.
        ASSERT_EQ(here.size(), bytes.size());
        // The rectangle's rows in `to`: found as rectangleBytes finds them.
        int32_t rowBytes = 0, rows = 0, skipBytes = 0, skipRows = 0;
        WRPCImage probe = to;
        // `probe` is a copy of the image description, so changing its sides leaves `to` alone. It
        // is reused for three questions: the rectangle's extent, the bytes left of x, and the rows
        // above y. An offset of zero keeps its initial 0 and is not asked about.
        probe.width = w, probe.height = h;
        WRPC_PlaneSize(&probe, p, &rowBytes, &rows);
        if (x > 0) {
            probe.width = x, probe.height = 1;
            int32_t unused;
            WRPC_PlaneSize(&probe, p, &skipBytes, &unused);
        }
        if (y > 0) {
            probe.width = 1, probe.height = y;
            int32_t unused;
            WRPC_PlaneSize(&probe, p, &unused, &skipRows);
        }
        for (int32_t r = 0; r < rows; ++r)
            std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(r) * rowBytes, rowBytes,
                        camera_test::planeOf(to, p) +
                            static_cast<ptrdiff_t>(skipRows + r) * camera_test::strideOf(to, p) + skipBytes);
    }
}

struct Layout {
    Request request;  // the lens, the frames and the fill
    std::vector<WRPCLayoutView> views;
    // The source is adjusted here, before any correction, because the layout, single() and
    // expected() all read this one source frame. For P010 the loop visits the low byte of each
    // 16-bit sample in both planes and keeps its top two bits: 0x12F4 becomes 0x12C0.
    Layout(int32_t format, std::vector<WRPCLayoutView> v, int32_t dstW = kDstW, int32_t dstH = kDstH)
        : request(format, kSrcW, kSrcH, dstW, dstH), views(std::move(v)) {
        WRPC_DefaultFormatSampling(&request.sampling, format);
        request.sampling.fillY = request.sampling.fillY + 7;  // a fill no black sample equals
        // P010's low six bits are zero (the bilinear kernels do not carry
        // them, so a nearest view of a mixed layout gives them as zero).
        if (format == WRPC_FORMAT_P010)
            for (int32_t p = 0; p < 2; ++p)
                for (size_t i = 0; i < request.src.plane(p).size(); i += 2) request.src.plane(p)[i] &= 0xC0;
    }
    int32_t configure(WRPCHandle* h) const {
        return WRPC_ConfigureLayout(h, &request.src.image(), &request.dst.image(), &request.lens, views.data(),
                                    static_cast<int32_t>(views.size()), &request.sampling);
    }
    // Takes the same arguments as configure, but the rows must then be built with WRPC_BuildRows
    // before the handle is used to correct.
    int32_t prepare(WRPCHandle* h) const {
        return WRPC_PrepareLayout(h, &request.src.image(), &request.dst.image(), &request.lens, views.data(),
                                  static_cast<int32_t>(views.size()), &request.sampling);
    }
    // Writes into request.dst, which the next call overwrites, so the result is handed back as a
    // Frame of its own to compare later. EXPECT is used because ASSERT cannot be used in a
    // function that returns a value.
    Frame correct(const WRPCHandle* h) {
        EXPECT_EQ(WRPC_Correct(h, &request.src.image(), &request.dst.image()), WRPC_OK);
        return Frame(request.dst);
    }

    // The single view of `v` at its rectangle's size, corrected.
    Frame single(const WRPCLayoutView& v) const {
        // Only the destination of `r` is used for pixels; the source passed to WRPC_Correct is the
        // layout's own. Lens, fill and sampling also come from the layout, with the interpolation
        // taken from the view, so any difference must come from the layout path. The separate
        // handle keeps the one under test untouched.
        Request r(request.src.image().format, kSrcW, kSrcH, v.width, v.height);
        r.lens = request.lens;
        r.view = v.view;
        r.sampling = request.sampling;
        r.sampling.interpolation = v.interpolation;
        camera_test::Handle h(kDstW, kDstH);
        EXPECT_EQ(r.configure(h.get()), WRPC_OK);
        EXPECT_EQ(WRPC_Correct(h.get(), &request.src.image(), &r.dst.image()), WRPC_OK);
        return Frame(r.dst);
    }
    // What the layout must give: the fill (a view the lens cannot see),
    // each rectangle pasted from its single view.
    Frame expected() const {
        Request r(request.src.image().format, kSrcW, kSrcH, request.dst.image().width, request.dst.image().height);
        r.lens = request.lens;
        // Looking straight backwards through a 10 degree field leaves nothing but fill, written by
        // the library itself in the format's own layout. The rectangles are then pasted over it,
        // and whatever they do not cover remains fill.
        r.view.yawDegrees = 180;
        r.view.hfovDegrees = 10;
        r.sampling = request.sampling;
        camera_test::Handle h(kDstW, kDstH);
        EXPECT_EQ(r.configure(h.get()), WRPC_OK);
        EXPECT_EQ(WRPC_Correct(h.get(), &request.src.image(), &r.dst.image()), WRPC_OK);
        Frame out(r.dst);
        for (const WRPCLayoutView& v : views) paste(single(v).image(), out.image(), v.x, v.y, v.width, v.height);
        return out;
    }
};

enum class Mix { Nearest, Bilinear, Alternate };

// Alternate gives even indices nearest and odd ones bilinear, so the four views run nearest,
// bilinear, nearest, bilinear. Call it before the views are passed to Layout, which keeps its own
// vector.
void setInterpolation(std::vector<WRPCLayoutView>& views, Mix mix) {
    for (size_t i = 0; i < views.size(); ++i)
        views[i].interpolation = mix == Mix::Nearest    ? WRPC_INTERP_NEAREST
                                 : mix == Mix::Bilinear ? WRPC_INTERP_BILINEAR
                                 : i % 2 == 0           ? WRPC_INTERP_NEAREST
                                                        : WRPC_INTERP_BILINEAR;
}

}  // namespace

TEST(CameraLayouts, EachRectangleIsItsSingleViewAndReAimingTouchesOnlyItsOwn) {
    const int32_t formats[] = {WRPC_FORMAT_I420,    WRPC_FORMAT_NV12, WRPC_FORMAT_NV16, WRPC_FORMAT_YUY2,
                               WRPC_FORMAT_I444,    WRPC_FORMAT_RGB24, WRPC_FORMAT_BGRA, WRPC_FORMAT_P010,
                               WRPC_FORMAT_I420_10, WRPC_FORMAT_GRAY16};
    for (const int32_t format : formats)
        for (const Mix mix : {Mix::Nearest, Mix::Bilinear, Mix::Alternate}) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", mix " << static_cast<int>(mix));
            std::vector<WRPCLayoutView> views = fourViews();
            setInterpolation(views, mix);
            Layout layout(format, views);
            camera_test::Handle h(kDstW, kDstH);
            ASSERT_EQ(layout.configure(h.get()), WRPC_OK);
            ASSERT_TRUE(layout.correct(h.get()) == layout.expected());

            // A row's source positions are its rectangles' own, NaN between.
            std::vector<float> x(kDstW), y(kDstW), sx(32), sy(32);
            // Row 5 crosses rectangles 0 and 1. Rectangle 1 starts at x = 32, y = 0, so its row 5
            // is also row 5 of the single view, and its 32 positions start at element 32 of the
            // layout's row.
            ASSERT_EQ(WRPC_SourcePositions(h.get(), 5, x.data(), y.data()), WRPC_OK);
            Request single(format, kSrcW, kSrcH, 32, 24);
            single.view = views[1].view;
            camera_test::Handle one(kDstW, kDstH);
            ASSERT_EQ(single.configure(one.get()), WRPC_OK);
            ASSERT_EQ(WRPC_SourcePositions(one.get(), 5, sx.data(), sy.data()), WRPC_OK);
            // Bit for bit: NaN where the view shows the fill.
            ASSERT_EQ(std::memcmp(x.data() + 32, sx.data(), 32 * sizeof(float)), 0);
            ASSERT_EQ(std::memcmp(y.data() + 32, sy.data(), 32 * sizeof(float)), 0);

            // Re-aimed whole, then (the view aimed back and again) in bands:
            // the other rectangles keep their bytes.
            WRPCView aimed = views[2].view;
            // Direction, kind and field of view all change, while the rectangle and the
            // interpolation stay, since WRPC_AimView receives only a WRPCView.
            aimed.yawDegrees = -150;
            aimed.pitchDegrees = 35;
            aimed.kind = WRPC_VIEW_FLAT;
            aimed.hfovDegrees = 70;
            ASSERT_EQ(WRPC_AimView(h.get(), 2, &aimed), WRPC_OK);
            const Frame reAimed = layout.correct(h.get());
            // expected() reads layout.views, so the new aim must be recorded before it is called.
            // The local `views` keeps the original aim, which is needed below to turn the view
            // back.
            layout.views[2].view = aimed;
            ASSERT_TRUE(reAimed == layout.expected());

            // Turning back first matters: otherwise the handle would already hold the aimed view,
            // and the banded build could pass without doing anything.
            ASSERT_EQ(WRPC_AimView(h.get(), 2, &views[2].view), WRPC_OK);
            ASSERT_EQ(WRPC_PrepareView(h.get(), 2, &aimed), WRPC_OK);
            // Rows count from the rectangle's own top. Rectangle 2 starts at output row 24, so
            // these bands fill output rows 36-47 and then 24-35.
            for (int32_t first : {12, 0}) ASSERT_EQ(WRPC_BuildViewRows(h.get(), 2, first, 12), WRPC_OK);
            ASSERT_TRUE(layout.correct(h.get()) == reAimed);

            // The whole layout built in bands, in reverse order.
            camera_test::Handle banded(kDstW, kDstH);
            ASSERT_EQ(layout.prepare(banded.get()), WRPC_OK);
            for (int32_t first : {46, 30, 10, 0}) {
                // The bands are 46-47, 30-45, 10-29 and 0-9, which cover all 48 rows once. The
                // band 10-29 crosses the boundary at row 24 between upper and lower rectangles,
                // and the first one holds the uncovered corner.
                const int32_t end = first == 46 ? kDstH : first == 30 ? 46 : first == 10 ? 30 : 10;
                ASSERT_EQ(WRPC_BuildRows(banded.get(), first, end - first), WRPC_OK);
            }
            // layout.views already carries the new aim, so this handle must match the re-aimed
            // frame, not the first one.
            ASSERT_TRUE(layout.correct(banded.get()) == reAimed);
        }
}

TEST(CameraLayouts, OddRectanglesReachTheOutputsOddEdges) {
    // A 4:2:0 output of odd sides: the right and bottom rectangles end on its
    // edges with odd sides; 4:4:4 takes any rectangle.
    struct Case {
        int32_t format;
        std::vector<WRPCLayoutView> views;
    };
    // In the NV12 case 30 + 33 = 63 and 28 + 19 = 47, so odd sizes occur only where a rectangle
    // ends on the output's edge, and the offsets stay even. The I444 rectangles have odd offsets
    // and sizes and end short of the edges.
    const Case cases[] = {
        {WRPC_FORMAT_NV12,
         {layoutView(WRPC_VIEW_FLAT, -30, 0, 0, 90, 0, 0, 30, 28), layoutView(WRPC_VIEW_FLAT, 30, 0, 0, 90, 30, 0, 33, 28),
          layoutView(WRPC_VIEW_EQUIRECT, 0, -40, 0, 180, 0, 28, 63, 19)}},
        {WRPC_FORMAT_I444,
         {layoutView(WRPC_VIEW_FLAT, -30, 0, 0, 90, 1, 3, 29, 21), layoutView(WRPC_VIEW_FLAT, 30, 0, 0, 90, 31, 1, 31, 45)}},
    };
    for (const Case& c : cases)
        for (const Mix mix : {Mix::Nearest, Mix::Alternate}) {
            SCOPED_TRACE(testing::Message() << "format " << c.format);
            std::vector<WRPCLayoutView> views = c.views;
            setInterpolation(views, mix);
            Layout layout(c.format, views, 63, 47);
            camera_test::Handle h(kDstW, kDstH);
            ASSERT_EQ(layout.configure(h.get()), WRPC_OK);
            const Frame got = layout.correct(h.get());
            // Only the bytes inside each rectangle are compared here; the fill around them is not
            // looked at.
            for (const WRPCLayoutView& v : views) {
                const Frame one = layout.single(v);
                for (int32_t p = 0; p < 3; ++p)
                    ASSERT_EQ(rectangleBytes(got.image(), p, v.x, v.y, v.width, v.height),
                              rectangleBytes(one.image(), p, 0, 0, v.width, v.height));
            }
        }
}

TEST(CameraLayouts, RefusalsLeaveTheHandleAsItWas) {
    Layout layout(WRPC_FORMAT_I420, fourViews());
    camera_test::Handle h(kDstW, kDstH);
    ASSERT_EQ(layout.configure(h.get()), WRPC_OK);
    const Frame before = layout.correct(h.get());

    struct Case {
        const char* what;
        void (*change)(std::vector<WRPCLayoutView>&);
        int32_t status;
    };
    // Each change is meant to break one rule and keep the others. Moving view 3 to x = 41 with
    // width 22 ends at 63, still inside 64, so only the odd offset is left to refuse. Likewise y =
    // 25 with height 20 ends at 45. Width 34 at x = 32 ends at 66, beyond the edge.
    const Case cases[] = {
        {"overlap", [](auto& v) { v[1].x = 30; }, WRPC_ERR_LAYOUT},
        {"beyond the right edge", [](auto& v) { v[1].width = 34; }, WRPC_ERR_LAYOUT},
        {"above the top", [](auto& v) { v[0].y = -2; }, WRPC_ERR_LAYOUT},
        {"empty", [](auto& v) { v[3].height = 0; }, WRPC_ERR_LAYOUT},
        {"odd x of 4:2:0", [](auto& v) { v[3].x = 41, v[3].width = 22; }, WRPC_ERR_LAYOUT},
        {"odd width inside", [](auto& v) { v[0].width = 31; }, WRPC_ERR_LAYOUT},
        {"odd y of 4:2:0", [](auto& v) { v[3].y = 25, v[3].height = 20; }, WRPC_ERR_LAYOUT},
        {"no views", [](auto& v) { v.clear(); }, WRPC_ERR_LAYOUT},
        {"too many views", [](auto& v) { v.resize(WRPC_MAX_VIEWS + 1, v[0]); }, WRPC_ERR_LAYOUT},
        {"a mode view", [](auto& v) { v[2].view.kind = WRPC_VIEW_MODE; }, WRPC_ERR_VIEW},
        {"unknown interpolation", [](auto& v) { v[1].interpolation = 5; }, WRPC_ERR_SAMPLING},
        {"field of view", [](auto& v) { v[3].view.hfovDegrees = 190; }, WRPC_ERR_VIEW_FIELD_OF_VIEW},
        {"unknown kind", [](auto& v) { v[0].view.kind = 7; }, WRPC_ERR_VIEW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set of views for each case keeps one change from leaking into the next. The
        // refused call goes to the configured handle `h`, which must then still give the first
        // layout's frame.
        Layout refused(WRPC_FORMAT_I420, fourViews());
        c.change(refused.views);
        EXPECT_EQ(refused.configure(h.get()), c.status);
        EXPECT_TRUE(layout.correct(h.get()) == before);
    }

    WRPCView wide = fourViews()[0].view;
    wide.hfovDegrees = 200;
    EXPECT_EQ(WRPC_AimView(h.get(), 0, &wide), WRPC_ERR_VIEW_FIELD_OF_VIEW);
    // `wide` is itself invalid, so getting the layout error shows that the index is checked before
    // the view. Index 4 is one past the last view.
    EXPECT_EQ(WRPC_AimView(h.get(), 4, &wide), WRPC_ERR_LAYOUT);
    EXPECT_EQ(WRPC_AimView(h.get(), -1, &wide), WRPC_ERR_LAYOUT);
    EXPECT_EQ(WRPC_AimView(h.get(), 0, nullptr), WRPC_ERR_NULL);
    // Rows 1-2 lie inside the 22 rows of view 3, so it is the odd start that is refused in 4:2:0.
    // In the next call the start is even, but 20 + 4 = 24 runs past the 22 rows.
    EXPECT_EQ(WRPC_BuildViewRows(h.get(), 3, 1, 2), WRPC_ERR_ROWS);
    EXPECT_EQ(WRPC_BuildViewRows(h.get(), 3, 20, 4), WRPC_ERR_ROWS);
    EXPECT_TRUE(layout.correct(h.get()) == before);
    double point[2] = {1, 1}, out[2];
    // The point (1, 1) lies inside rectangle 0, yet a handle holding a layout refuses the mapping.
    EXPECT_EQ(WRPC_OutputToSource(h.get(), point, 1, out), WRPC_ERR_VIEW);

    // A handle of one view has no views to aim; a layout needs a lens.
    Request one(WRPC_FORMAT_I420, kSrcW, kSrcH, kDstW, kDstH);
    camera_test::Handle single(kDstW, kDstH);
    // Must come before the configure call below: the same index 0 gives a different status once
    // the handle holds a single view.
    EXPECT_EQ(WRPC_AimView(single.get(), 0, &one.view), WRPC_ERR_NOT_CONFIGURED);
    ASSERT_EQ(one.configure(single.get()), WRPC_OK);
    EXPECT_EQ(WRPC_AimView(single.get(), 0, &one.view), WRPC_ERR_LAYOUT);
    EXPECT_EQ(WRPC_ConfigureLayout(h.get(), &one.src.image(), &one.dst.image(), nullptr, layout.views.data(), 4,
                                   &one.sampling),
              WRPC_ERR_NULL);
}
