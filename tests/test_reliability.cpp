// Concurrency and lifetime: several threads correcting through one handle,
// handles initialised on separate threads at once, and create/destroy
// cycles for the leak checkers (the CI runs this file under ThreadSanitizer
// and valgrind).
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "frames.h"
#include "support.h"

using wrp_test::Frame;
using wrp_test::Handle;

namespace {

constexpr int kThreads = 4;
constexpr int kFramesPerThread = 16;

bool sameOutput(const Frame& a, const Frame& b) { return a.y == b.y && a.u == b.u && a.v == b.v; }

}  // namespace

// Frame corrections only read the handle: threads that correct their own
// frames through one handle at once get what one thread gets alone.
TEST(Concurrency, ThreadsCorrectFramesThroughOneHandle) {
    for (int32_t format : {WRP_FORMAT_PLANAR_A, WRP_FORMAT_SEMI_PLANAR}) {
        Handle h(160, 120);
        std::vector<Frame> sources, expected;
        for (int t = 0; t < kThreads; ++t) {
            sources.emplace_back(format, 200, 150, 3, 5, 100 + t);
            expected.emplace_back(format, 160, 120, 2, 4, 7);
        }
        ASSERT_EQ(h.init(WRP_MODE_PANORAMA, wrp_test::infoForFrames(sources[0], expected[0])), WRP_OK);
        wrp_test::StdoutCapture capture;
        for (int t = 0; t < kThreads; ++t)
            ASSERT_EQ(WRP_ProcessCorrection(h.get(), nullptr, &sources[t].image, &expected[t].image), WRP_OK);

        std::vector<int> mismatches(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kFramesPerThread; ++i) {
                    Frame out(format, 160, 120, 2, 4, 7);
                    const int32_t status =
                        WRP_ProcessCorrection(h.get(), nullptr, &sources[t].image, &out.image);
                    if (status != WRP_OK || !sameOutput(out, expected[t])) ++mismatches[t];
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(wrp_test::countFrameLines(capture.take()), kThreads * (1 + kFramesPerThread));
        for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "format " << format << " thread " << t;
    }
}

// Separate handles share nothing: each thread creates, initialises (every
// mode in turn) and corrects through its own handle while the others do.
TEST(Concurrency, SeparateHandlesOnSeparateThreads) {
    const int32_t formats[kThreads] = {1, 2, 3, 3};
    std::vector<std::vector<std::vector<uint8_t>>> outputs(kThreads);
    auto work = [&](int t) {
        const int32_t format = formats[t];
        Handle h(96, 64);
        Frame src(format, 128, 96, 1, 3, 9), dst(format, 96, 64);
        const WRPCorrectionInfo info = wrp_test::infoForFrames(src, dst);
        for (int32_t mode = 0; mode < WRP_MODE_COUNT; ++mode) {
            // A failure is recorded as an empty output, so it cannot pass unseen.
            const bool corrected = h.init(mode, info) == WRP_OK &&
                                   WRP_ProcessCorrection(h.get(), nullptr, &src.image, &dst.image) == WRP_OK;
            outputs[t].push_back(corrected ? dst.y.bytes() : std::vector<uint8_t>{});
        }
    };
    wrp_test::StdoutCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
    for (std::thread& thread : threads) thread.join();
    capture.take();
    // Threads 2 and 3 did the same work; their luma agrees with formats 1
    // and 2 too, since the luma map does not depend on the layout.
    for (int32_t mode = 0; mode < WRP_MODE_COUNT; ++mode)
        EXPECT_FALSE(outputs[0][static_cast<size_t>(mode)].empty()) << "mode " << mode;
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(outputs[t], outputs[0]) << "thread " << t;
}

// Leaves nothing held on any path of creation (checked by valgrind and
// LeakSanitizer; the failing-heap paths are in tests/heap).
TEST(Leaks, CreateDestroyCyclesAndRefusedCreations) {
    for (int32_t cycle = 0; cycle < 64; ++cycle) {
        const WRPCreateParam param{(cycle * 13) % 97, (cycle * 7) % 61};
        WRPManager* handle = nullptr;
        ASSERT_EQ(WRP_CreateHandle(&param, &handle), WRP_OK);
        if (cycle % 2 == 0) {
            Frame src(3, 50, 40), dst(3, param.width, param.height);
            const WRPCorrectionInfo info = wrp_test::infoForFrames(src, dst);
            EXPECT_EQ(WRP_InitialCorrectionInfo(handle, cycle % WRP_MODE_COUNT, &info), WRP_OK)
                << "mode " << cycle % WRP_MODE_COUNT;
        }
        ASSERT_EQ(WRP_DestroyHandle(handle), WRP_OK);
    }
    const WRPCreateParam refused[] = {{16384, 16384}, {-1, 1}, {1, -1}, {268435265, 1}};
    for (const WRPCreateParam& param : refused) {
        WRPManager* handle = nullptr;
        EXPECT_EQ(WRP_CreateHandle(&param, &handle), WRP_ERR_CAPACITY);
        EXPECT_EQ(handle, nullptr);
    }
    EXPECT_EQ(WRP_CreateHandle(nullptr, nullptr), WRP_ERR_NULL);
}

// Block 0 holds no undefined byte: the room between the context and the
// maps is zero as well as the maps, even on memory a previous handle filled.
TEST(Leaks, NoByteOfANewHandleIsUndefined) {
    for (int round = 0; round < 2; ++round) {
        Handle h(37, 29);
        const WRPMemBlock& block = h.get()->blocks[0];
        auto* bytes = static_cast<uint8_t*>(block.base);
        for (int32_t i = static_cast<int32_t>(sizeof(wrp::CorrectionContext)); i < block.size; ++i)
            ASSERT_EQ(bytes[i], 0) << "round " << round << ", byte " << i;
        std::fill(bytes + sizeof(wrp::CorrectionContext), bytes + block.size, uint8_t{0xa5});
    }
}

// Correction reads only the bytes of the source rows: with every source row
// between inaccessible pages (flush against the page before it, then the
// page after it, top-down and bottom-up), every mode in every format gives
// the bytes the same source in a packed frame gives. A read into a row's
// padding faults.
TEST(Reads, OnlyTheSourceRowsBytes) {
    using wrp_test::RowGuardedPlane;
    for (const int32_t format : {WRP_FORMAT_PLANAR_A, WRP_FORMAT_PLANAR_B, WRP_FORMAT_SEMI_PLANAR}) {
        for (const int32_t side : {16, 32, 64}) {
            const Frame src(format, side, side, 0, 0);
            Frame expected(format, 256, 256), out(format, 256, 256);
            const int32_t chromaRows = (side + 1) / 2;
            const int32_t chromaBytes = (format == WRP_FORMAT_SEMI_PLANAR ? 2 : 1) * chromaRows;
            for (const bool atPageStart : {true, false}) {
                for (const bool bottomUp : {false, true}) {
                    RowGuardedPlane y(side, side, atPageStart, bottomUp);
                    RowGuardedPlane u(chromaRows, chromaBytes, atPageStart, bottomUp);
                    RowGuardedPlane v(chromaRows, chromaBytes, atPageStart, bottomUp);
                    y.copyFrom(src.image.planeY, src.image.strideY);
                    u.copyFrom(src.image.planeU, src.image.strideUV);
                    if (format != WRP_FORMAT_SEMI_PLANAR) v.copyFrom(src.image.planeV, src.image.strideUV);
                    WRPImage guarded = src.image;
                    guarded.planeY = y.plane();
                    guarded.planeU = u.plane();
                    guarded.planeV = v.plane();
                    guarded.strideY = y.stride();
                    guarded.strideUV = guarded.strideV = u.stride();
                    for (int32_t mode = 0; mode < WRP_MODE_COUNT; ++mode) {
                        Handle packed(256, 256), rows(256, 256);
                        WRPCorrectionInfo info = wrp_test::infoForFrames(src, expected);
                        ASSERT_EQ(packed.init(mode, info), WRP_OK);
                        info.src = guarded;
                        ASSERT_EQ(rows.init(mode, info), WRP_OK) << "mode " << mode;
                        wrp_test::StdoutCapture quiet;
                        ASSERT_EQ(WRP_ProcessCorrection(packed.get(), nullptr, &src.image, &expected.image),
                                  WRP_OK);
                        ASSERT_EQ(WRP_ProcessCorrection(rows.get(), nullptr, &guarded, &out.image), WRP_OK);
                        EXPECT_TRUE(sameOutput(out, expected))
                            << "mode " << mode << ", format " << format << ", " << side << " x " << side
                            << (atPageStart ? ", rows at page starts" : ", rows at page ends")
                            << (bottomUp ? ", bottom-up" : "");
                    }
                }
            }
        }
    }
}
