// The corrector's two handles of the camera library, double-buffered so that
// a re-aim never tears a frame: frames go through the shown handle while the
// idle one is configured, then the two swap between frames. Bands of output
// rows run on threads the corrector owns. No Python here: every call may run
// with the GIL released.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "band_threads.h"
#include "wrp_camera.h"

namespace wrp_python {

// What WRPC_Configure takes, as plain values.
struct Configuration {
    WRPCImage source{};
    WRPCImage output{};
    WRPCLens lens{};
    WRPCView view{};
    WRPCSampling sampling{};
    std::vector<WRPCLayoutView> views;  // a layout's (then `view` is its first view's settings), or none
};

class LiveView {
public:
    // Handles whose maps hold outputs up to capacityWidth x capacityHeight;
    // `threads` bands per frame and per build. A refusal is a status.
    LiveView(int32_t capacityWidth, int32_t capacityHeight, int threads);
    ~LiveView();
    LiveView(const LiveView&) = delete;
    LiveView& operator=(const LiveView&) = delete;

    // Builds the maps of `configuration` into the idle handle (made at the
    // first re-aim) and shows it; a refusal leaves the shown view as it was.
    int32_t aim(const Configuration& configuration);
    // Corrects one frame through the shown view.
    int32_t correct(const WRPCImage& source, const WRPCImage& output);
    // call(handle) on the shown view's handle (the point calls), which no
    // re-aim changes meanwhile.
    int32_t withShown(const std::function<int32_t(const WRPCHandle*)>& call);

    // The source positions of every output pixel of the shown view, rows
    // one after the other (WRPC_SourcePositions).
    int32_t positions(float* x, float* y);

    int threads() const { return bands_.count(); }

private:
    int32_t build(int handle, const Configuration& configuration);
    // Re-aims the views of the layout built into `handle` that `configuration`
    // aims elsewhere, each in bands: 1, or 0 when more than the views differ.
    bool reAimViews(int handle, const Configuration& configuration, int32_t& status);
    // Runs work(band) on the corrector's threads, or all on the calling
    // thread while they serve another call (nobody waits).
    int32_t inBands(const std::function<int32_t(int band)>& work);

    const int32_t capacityWidth_, capacityHeight_;
    int32_t outputWidth_ = 0, outputHeight_ = 0;  // of the shown view
    WRPCHandle* handles_[2] = {nullptr, nullptr};
    Configuration built_[2];  // what each handle holds
    bool isBuilt_[2] = {false, false};
    int users_[2] = {0, 0};  // frames in flight through each handle
    int shown_ = -1;
    std::mutex mutex_;               // shown_, users_, outputHeight_
    std::condition_variable unused_; // a handle's last frame is done
    std::mutex aiming_;              // one re-aim at a time
    wrp_frontend::BandThreads bands_;
    std::mutex bandsBusy_;
};

}  // namespace wrp_python
