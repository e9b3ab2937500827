// SPDX-License-Identifier: MIT
// The benchmarks' main: the usual console table, then each module frame's time over its floors
// from those separate runs, then the same ratios timed in pairs, which the goals are judged on.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "benchmark_frames.h"
#include "benchmark_main.h"
#include "frame_pairs.h"
#include "measured_frames.h"

namespace kestrawing::perf {

namespace {

constexpr int paired_blocks = 200;

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so a saved report reads as plain text.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            // With repetitions the median stands for the benchmark; without, its only run.
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") medians_[name] = run.GetAdjustedCPUTime();
            } else {
                singles_[name] = run.GetAdjustedCPUTime();
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratios of separate runs\n%-28s %-30s %8s\n", "frame", "over", "ratio");
        for (const FramePair& pair : frame_pairs) {
            const double frame = time_of(pair.frame->benchmark);
            const double floor = time_of(pair.floor->benchmark);
            if (frame > 0.0 && floor > 0.0)
                std::printf("%-28s %-30s %8.3f\n", pair.frame->benchmark, pair.floor->benchmark, frame / floor);
        }
    }

private:
    double time_of(const std::string& name) const {
        if (auto found = medians_.find(name); found != medians_.end()) return found->second;
        if (auto found = singles_.find(name); found != singles_.end()) return found->second;
        return 0.0;
    }

    std::map<std::string, double> medians_;
    std::map<std::string, double> singles_;
};

}  // namespace

}  // namespace kestrawing::perf

int main(int argc, char** argv) {
    using namespace kestrawing::perf;
    RatioReporter reporter;
    if (const int status = run_benchmarks(argc, argv, &reporter)) return status;
    std::printf("\n");
    print_paired_ratios(benchmark_frames(), paired_blocks);
    return 0;
}
