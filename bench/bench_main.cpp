// The benchmarks' main: the library prints a line per corrected frame on
// descriptor 1, which goes to /dev/null; the report goes to the original
// standard output.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

#include "bench_machine.h"

int main(int argc, char** argv) {
    // The library prints a line per corrected frame on descriptor 1: send
    // that to /dev/null and the report to the original standard output.
    const int report = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    close(devNull);
    std::ofstream out("/dev/fd/" + std::to_string(report));

    wrp_bench::addMachineContext();
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (wrp_bench::outputMismatches() > 0) {
        std::cerr << wrp_bench::outputMismatches() << " outputs differed from wrp's\n";
        return 1;
    }
    return 0;
}
