/*
 * Keeps two library handles and swaps them, so new maps are built into one while frames run
 * through the other. aim() waits until no call uses the idle handle, builds into it, then
 * publishes its index and output size under mutex_. correct(), withShown() and positions() read
 * that index under the same mutex, count themselves in users_, work without the lock and count
 * themselves out, waking a waiting aim() at zero. Work split into bands takes its rows from
 * WRPC_BandRows and goes through inBands().
 */
#include "live_view.h"

#include <cstring>

namespace wrp_python {

LiveView::LiveView(int32_t capacityWidth, int32_t capacityHeight, int threads)
    : capacityWidth_(capacityWidth), capacityHeight_(capacityHeight), bands_(threads) {}

// Nothing here waits for users_ to reach zero, so the owner must have no call in progress.
LiveView::~LiveView() {
    WRPC_Destroy(handles_[0]);
    WRPC_Destroy(handles_[1]);
}

// The try-lock gives the threads to one call at a time. A call that finds them taken runs the same
// bands in turn on its own thread, so the split into rows is the same either way, and stops at the
// first band that fails.
int32_t LiveView::inBands(const std::function<int32_t(int band)>& work) {
    std::unique_lock<std::mutex> busy(bandsBusy_, std::try_to_lock);
    if (busy.owns_lock()) return bands_.runShared(bands_.sharedBands(), work);
    for (int band = 0; band < bands_.sharedBands(); ++band)
        if (const int32_t status = work(band); status != WRPC_OK) return status;
    return WRPC_OK;
}

namespace {

bool sameImage(const WRPCImage& a, const WRPCImage& b) {
    return a.format == b.format && a.width == b.width && a.height == b.height && a.strideY == b.strideY &&
           a.strideU == b.strideU && a.strideV == b.strideV;
}

// Compares bytes, so equal values with different bits (0.0 and -0.0) count as a change. That costs
// a rebuild but does not keep outdated maps.
bool sameRecords(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

}  // namespace

bool LiveView::reAimViews(int index, const Configuration& c, int32_t& status) {
    const Configuration& was = built_[index];
    // The comparison is with what this idle handle holds, not with the shown view. Returning false
    // here leaves the handle and status untouched, and build() does the full work.
    if (!isBuilt_[index] || c.views.empty() || was.views.size() != c.views.size() ||
        !sameImage(was.source, c.source) || !sameImage(was.output, c.output) ||
        !sameRecords(&was.lens, &c.lens, sizeof c.lens) || !sameRecords(&was.sampling, &c.sampling, sizeof c.sampling))
        return false;
    for (size_t k = 0; k < c.views.size(); ++k) {
        // With the new aim copied into the old record, a remaining difference must lie outside the
        // aim.
        WRPCLayoutView a = was.views[k], b = c.views[k];
        a.view = b.view;
        if (!sameRecords(&a, &b, sizeof a)) return false;  // a rectangle or an interpolation moved
    }
    WRPCHandle* handle = handles_[index];
    status = WRPC_OK;
    for (size_t k = 0; k < c.views.size() && status == WRPC_OK; ++k) {
        // The idle handle can lag two aims behind: after aiming view 0 and then view 1, the second
        // aim finds both changed in the handle that held the first layout and rebuilds both.
        if (sameRecords(&was.views[k].view, &c.views[k].view, sizeof(WRPCView))) continue;
        const int32_t view = static_cast<int32_t>(k), height = c.views[k].height;
        status = WRPC_PrepareView(handle, view, &c.views[k].view);
        if (status == WRPC_OK)
            status = inBands([&](int band) {
                int32_t first = 0, rows = 0;
                WRPC_BandRows(height, bands_.sharedBands(), band, &first, &rows);
                return rows > 0 ? WRPC_BuildViewRows(handle, view, first, rows) : WRPC_OK;
            });
    }
    return true;
}

int32_t LiveView::build(int index, const Configuration& c) {
    // A layout that differs in its views' aims alone rebuilds those views only.
    int32_t status = WRPC_OK;
    if (reAimViews(index, c, status)) {
        // A failure may leave some views re-aimed and others not, so the handle counts as unbuilt
        // and its next build is a full one.
        isBuilt_[index] = status == WRPC_OK;
        if (status == WRPC_OK) built_[index] = c;
        return status;
    }
    WRPCHandle* handle = handles_[index];
    isBuilt_[index] = false;
    status = c.views.empty() ? WRPC_Prepare(handle, &c.source, &c.output, &c.lens, &c.view, &c.sampling)
                             : WRPC_PrepareLayout(handle, &c.source, &c.output, &c.lens, c.views.data(),
                                                  static_cast<int32_t>(c.views.size()), &c.sampling);
    if (status != WRPC_OK) return status;
    status = bands_.count() == 1 ? WRPC_BuildRows(handle, 0, c.output.height) : inBands([&](int band) {
        int32_t first = 0, rows = 0;
        WRPC_BandRows(c.output.height, bands_.sharedBands(), band, &first, &rows);
        return rows > 0 ? WRPC_BuildRows(handle, first, rows) : WRPC_OK;
    });
    isBuilt_[index] = status == WRPC_OK;
    if (status == WRPC_OK) built_[index] = c;
    return status;
}

int32_t LiveView::aim(const Configuration& configuration) {
    std::lock_guard<std::mutex> aiming(aiming_);
    // Reading shown_ without mutex_ works because aim() alone writes it and aiming_ is held. The
    // first call finds -1 and takes handle 0.
    const int idle = shown_ == 0 ? 1 : 0;
    {
        // The idle handle may still carry frames begun before the last swap.
        std::unique_lock<std::mutex> lock(mutex_);
        // New calls join the shown handle only, so once this count is zero it stays zero during
        // the build, without the lock.
        unused_.wait(lock, [&] { return users_[idle] == 0; });
    }
    if (handles_[idle] == nullptr) {
        const int32_t status = WRPC_Create(capacityWidth_, capacityHeight_, &handles_[idle]);
        if (status != WRPC_OK) return status;
    }
    // A refused WRPC_Prepare leaves the handle as it was; a handle that was
    // prepared but not built is never shown.
    const int32_t status = build(idle, configuration);
    if (status != WRPC_OK) return status;
    std::lock_guard<std::mutex> lock(mutex_);
    shown_ = idle;
    outputWidth_ = configuration.output.width;
    outputHeight_ = configuration.output.height;
    return WRPC_OK;
}

int32_t LiveView::withShown(const std::function<int32_t(const WRPCHandle*)>& call) {
    int shown;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shown_ < 0) return WRPC_ERR_NOT_CONFIGURED;
        shown = shown_;
        // Counted under the same lock that read shown_; otherwise an aim() could swap in between
        // and start building into this handle.
        ++users_[shown];
    }
    const int32_t status = call(handles_[shown]);
    std::lock_guard<std::mutex> lock(mutex_);
    if (--users_[shown] == 0) unused_.notify_all();
    return status;
}

int32_t LiveView::correct(const WRPCImage& source, const WRPCImage& output) {
    int shown;
    int32_t height;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shown_ < 0) return WRPC_ERR_NOT_CONFIGURED;
        shown = shown_;
        height = outputHeight_;
        ++users_[shown];
    }
    const WRPCHandle* handle = handles_[shown];
    const int32_t status = bands_.count() == 1 ? WRPC_Correct(handle, &source, &output) : inBands([&](int band) {
        int32_t first = 0, rows = 0;
        WRPC_BandRows(height, bands_.sharedBands(), band, &first, &rows);
        return rows > 0 ? WRPC_CorrectRows(handle, &source, &output, first, rows) : WRPC_OK;
    });
    std::lock_guard<std::mutex> lock(mutex_);
    if (--users_[shown] == 0) unused_.notify_all();
    return status;
}

int32_t LiveView::positions(float* x, float* y) {
    int shown;
    int32_t width, height;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shown_ < 0) return WRPC_ERR_NOT_CONFIGURED;
        shown = shown_;
        width = outputWidth_;
        height = outputHeight_;
        ++users_[shown];
    }
    int32_t status = WRPC_OK;
    for (int32_t row = 0; row < height && status == WRPC_OK; ++row) {
        // Widened before multiplying, since row times width can pass the 32-bit range (46341 x
        // 46341 does).
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(row) * width;
        status = WRPC_SourcePositions(handles_[shown], row, x + at, y + at);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (--users_[shown] == 0) unused_.notify_all();
    return status;
}

}  // namespace wrp_python
