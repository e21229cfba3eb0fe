/*
 * Spreads one job over the calling thread and a fixed set of waiting workers. run() publishes a
 * pointer to a task on its own stack under the mutex, raises the generation, does band 0 itself
 * and waits until the pending count is zero. That wait keeps the task alive while workers use it.
 * There is one task slot and one count, so runs must not overlap.
 */
#include "band_threads.h"

#include <atomic>

namespace wrp_frontend {

BandThreads::BandThreads(int count, const Starter& start) : count_(count) {
    const std::function<void()> startWorkers = [this] {
        for (int band = 1; band < count_; ++band) workers_.emplace_back([this, band] { serve(band); });
    };
    if (start)
        start(startWorkers);
    else
        startWorkers();
}

BandThreads::~BandThreads() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

int32_t BandThreads::run(const std::function<int32_t(int band)>& work) {
    std::atomic<int32_t> failure{0};
    const std::function<void(int)> task = [&](int band) {
        const int32_t status = work(band);
        int32_t none = 0;
        // The exchange succeeds only while `failure` is still 0, so later statuses cannot replace
        // the first.
        if (status != 0) failure.compare_exchange_strong(none, status);
    };
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = &task;
        pending_ = count_ - 1;
        ++generation_;
    }
    start_.notify_all();
    task(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    task_ = nullptr;
    return failure.load();
}

int32_t BandThreads::runShared(int bands, const std::function<int32_t(int band)>& work) {
    std::atomic<int> next{0};
    return run([&](int) {
        int32_t first = 0;
        for (int band = next.fetch_add(1); band < bands; band = next.fetch_add(1)) {
            const int32_t status = work(band);
            // A failed band does not end the loop; the remaining bands are still taken.
            if (first == 0) first = status;
        }
        return first;
    });
}

void BandThreads::serve(int band) {
    uint64_t seen = 0;
    for (;;) {
        const std::function<void(int)>* task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing generations lets a worker that was not yet waiting at the notify still
            // find the run.
            start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            task = task_;
        }
        (*task)(band);
        std::lock_guard<std::mutex> lock(mutex_);
        if (--pending_ == 0) done_.notify_one();
    }
}

}  // namespace wrp_frontend
