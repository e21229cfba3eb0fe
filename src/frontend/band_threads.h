// Threads a front end owns for bands of output rows: count - 1 workers
// beside the calling thread, kept for the whole run. run() hands each
// thread its band and returns when all are done. (The libraries start no
// threads: the tool and the module own these; the element has its own pool
// on GLib's threads.)
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace wrp_frontend {

class BandThreads {
public:
    // `start` runs the code that starts the workers, so that a front end can
    // start them with signals blocked (the tool); by default it just runs it.
    using Starter = std::function<void(const std::function<void()>& startWorkers)>;
    explicit BandThreads(int count, const Starter& start = nullptr);
    ~BandThreads();
    BandThreads(const BandThreads&) = delete;
    BandThreads& operator=(const BandThreads&) = delete;

    int count() const { return count_; }
    // work(band) for every band 0 .. count - 1, band 0 on the calling thread;
    // the first non-zero status any returned.
    int32_t run(const std::function<int32_t(int band)>& work);
    // work(band) for every band 0 .. bands - 1, each thread taking the next
    // band from a shared counter as it finishes one: rows of one frame differ
    // in cost (fill, the source's magnification), and one band per thread
    // waits for the slowest. Every band runs; the first non-zero status any
    // returned.
    int32_t runShared(int bands, const std::function<int32_t(int band)>& work);
    // Bands of a frame for runShared: several per thread (one thread: one band).
    int sharedBands() const { return count_ == 1 ? 1 : kBandsPerThread * count_; }

private:
    // 16: on four threads at 4K, the bilinear copy measured 18 % faster than
    // with 4 bands a thread (the last band taken, the tail the others wait
    // for, 0.1 ms instead of 0.35 ms), the nearest copy 0-10 %.
    static constexpr int kBandsPerThread = 16;
    void serve(int band);

    const int count_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable start_, done_;
    const std::function<void(int)>* task_ = nullptr;
    uint64_t generation_ = 0;  // one per run, so that a worker serves each once
    int pending_ = 0;
    bool stopping_ = false;
};

}  // namespace wrp_frontend
