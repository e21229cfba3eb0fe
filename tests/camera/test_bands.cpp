// Bands: maps built band by band, in any order, equal the maps built whole;
// frames corrected band by band equal the whole frame, also when two threads
// correct the bands of one handle at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "camera_support.h"

namespace {

using camera_test::Frame;
using camera_test::Request;

// Every split of `height` rows into bands at even boundaries, as the list of
// the bands' first rows after 0 (a bit mask over the row pairs).
std::vector<std::vector<int32_t>> everySplit(int32_t height) {
    const int32_t cuts = (height - 1) / 2;  // possible boundaries 2, 4, ...
    std::vector<std::vector<int32_t>> splits;
    for (uint32_t mask = 0; mask < (1u << cuts); ++mask) {
        std::vector<int32_t> bounds{0};
        for (int32_t c = 0; c < cuts; ++c)
            if (mask & (1u << c)) bounds.push_back(2 * (c + 1));
        bounds.push_back(height);
        splits.push_back(bounds);
    }
    return splits;
}

struct Setting {
    int32_t format, interpolation, view;
};

}  // namespace

TEST(CameraBands, EverySplitBuildsAndCorrectsTheWholeFrame) {
    const Setting settings[] = {{WRPC_FORMAT_I420, WRPC_INTERP_NEAREST, WRPC_VIEW_FLAT},
                                {WRPC_FORMAT_NV21, WRPC_INTERP_BILINEAR, WRPC_VIEW_EQUIRECT},
                                {WRPC_FORMAT_YV12, WRPC_INTERP_BILINEAR, WRPC_VIEW_CYLINDRICAL}};
    std::mt19937 rng(3);
    for (const Setting& s : settings)
        for (int32_t height : {11, 12}) {
            SCOPED_TRACE(testing::Message() << "format " << s.format << ", height " << height);
            Request r(s.format, 160, 120, 37, height);
            r.view.kind = s.view;
            r.view.hfovDegrees = 150;
            r.sampling.interpolation = s.interpolation;
            camera_test::Handle whole(64, 64), banded(64, 64);
            ASSERT_EQ(r.configure(whole.get()), WRPC_OK);
            ASSERT_EQ(r.correct(whole.get()), WRPC_OK);
            const camera_test::MapCopy maps = camera_test::copyMaps(*whole);
            const Frame frame(r.dst);
            for (const auto& bounds : everySplit(height)) {
                std::vector<size_t> order(bounds.size() - 1);
                for (size_t i = 0; i < order.size(); ++i) order[i] = i;
                std::shuffle(order.begin(), order.end(), rng);
                ASSERT_EQ(r.prepare(banded.get()), WRPC_OK);
                for (size_t i : order)
                    ASSERT_EQ(WRPC_BuildRows(banded.get(), bounds[i], bounds[i + 1] - bounds[i]), WRPC_OK);
                ASSERT_TRUE(camera_test::copyMaps(*banded) == maps);
                Frame out(r.dst);
                std::fill(out.y().begin(), out.y().end(), 0);
                std::fill(out.u().begin(), out.u().end(), 0);
                for (size_t i : order)
                    ASSERT_EQ(WRPC_CorrectRows(banded.get(), &r.src.image(), &out.image(), bounds[i],
                                               bounds[i + 1] - bounds[i]),
                              WRPC_OK);
                ASSERT_TRUE(out == frame);
            }
        }
}

// Prepared but not built, every row shows the fill; each built band shows its rows.
TEST(CameraBands, RowsShowTheFillUntilBuilt) {
    Request r(WRPC_FORMAT_NV12, 160, 120, 40, 20);
    r.view.hfovDegrees = 60;  // no miss anywhere
    r.sampling.fillY = 7;
    camera_test::Handle h(64, 64);
    ASSERT_EQ(r.configure(h.get()), WRPC_OK);
    ASSERT_EQ(r.correct(h.get()), WRPC_OK);
    const Frame built(r.dst);
    ASSERT_EQ(r.prepare(h.get()), WRPC_OK);
    ASSERT_EQ(WRPC_BuildRows(h.get(), 8, 4), WRPC_OK);
    ASSERT_EQ(r.correct(h.get()), WRPC_OK);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const size_t at = static_cast<size_t>(y) * 40 + x;
            EXPECT_EQ(r.dst.y()[at], y >= 8 && y < 12 ? built.y()[at] : 7) << x << "," << y;
        }
}

// Two threads build the two halves of one re-aim, then correct the two
// halves of each frame through the handle.
TEST(CameraBands, TwoThreadsBuildAndCorrectBandsOfOneHandle) {
    Request r(WRPC_FORMAT_I420, 320, 240, 200, 150);
    r.sampling.interpolation = WRPC_INTERP_BILINEAR;
    camera_test::Handle h(200, 150);
    ASSERT_EQ(r.configure(h.get()), WRPC_OK);
    ASSERT_EQ(r.correct(h.get()), WRPC_OK);
    const Frame whole(r.dst);
    const camera_test::MapCopy maps = camera_test::copyMaps(*h);
    ASSERT_EQ(r.prepare(h.get()), WRPC_OK);
    const auto builder = [&h](int band) {
        int32_t first, count;
        WRPC_BandRows(150, 2, band, &first, &count);
        WRPC_BuildRows(h.get(), first, count);
    };
    std::thread build0(builder, 0), build1(builder, 1);
    build0.join();
    build1.join();
    ASSERT_TRUE(camera_test::copyMaps(*h) == maps);
    std::vector<Frame> outputs(8, Frame(r.dst));
    for (Frame& f : outputs) std::fill(f.y().begin(), f.y().end(), 0);
    int32_t status[2] = {WRPC_OK, WRPC_OK};
    const auto worker = [&](int band) {
        int32_t first, count;
        WRPC_BandRows(150, 2, band, &first, &count);
        for (Frame& f : outputs) {
            const int32_t s = WRPC_CorrectRows(h.get(), &r.src.image(), &f.image(), first, count);
            if (s != WRPC_OK) status[band] = s;
        }
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    EXPECT_EQ(status[0], WRPC_OK);
    EXPECT_EQ(status[1], WRPC_OK);
    for (const Frame& f : outputs) EXPECT_TRUE(f == whole);
}
