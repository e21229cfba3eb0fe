// The machine a table was measured on, printed with it: the CPU's model,
// its data caches as the system reports them, the cores and the load when
// the run began. Figures of one machine say little about another; the
// ratios beside the peers of the same run say more, with this header.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace wrp_bench {

inline std::string firstLineStarting(const char* path, const std::string& key) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size(), key) == 0) {
            const std::size_t colon = line.find(':');
            return line.substr(colon == std::string::npos ? key.size() : colon + 2);
        }
    return "";
}

inline std::string cacheKiB(int name) {
#ifdef _SC_LEVEL1_DCACHE_SIZE
    const long bytes = sysconf(name);
    if (bytes > 0) return std::to_string(bytes / 1024) + " KiB";
#endif
    (void)name;
    return "unknown";
}

inline void addMachineContext() {
    const std::string model = firstLineStarting("/proc/cpuinfo", "model name");
    benchmark::AddCustomContext("cpu_model", model.empty() ? "unknown" : model);
#ifdef _SC_LEVEL1_DCACHE_SIZE
    benchmark::AddCustomContext("cache_l1d", cacheKiB(_SC_LEVEL1_DCACHE_SIZE));
    benchmark::AddCustomContext("cache_l2", cacheKiB(_SC_LEVEL2_CACHE_SIZE));
    benchmark::AddCustomContext("cache_l3", cacheKiB(_SC_LEVEL3_CACHE_SIZE));
#endif
    std::ifstream loadavg("/proc/loadavg");
    std::string one, five;
    if (loadavg >> one >> five) benchmark::AddCustomContext("load_average", one + " " + five);
}

// Outputs that differed from wrp's: a fault, not a figure; the run fails.
inline int& outputMismatches() {
    static int count = 0;
    return count;
}

}  // namespace wrp_bench
