// SPDX-License-Identifier: MIT
// The benchmarks' main: the usual console table, then each module frame's time over the bare host
// calls it cannot do without, the figure the goals are set on.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

struct Ratio {
    const char* frame;
    const char* floor;
    double goal;  // 0: no goal, the ratio is reported for the record
};

constexpr Ratio ratios[] = {
    {"BM_SoundBridgeIdle", "BM_SoundBaseline", 1.10},
    {"BM_SoundBridgeOneCommand", "BM_SoundBaseline", 0.0},
    {"BM_SoundBridgeAllCommanded", "BM_SoundBaseline", 0.0},
    {"BM_EngineMonitorFrame/0", "BM_MonitorRefreshBaseline/0", 0.0},
    {"BM_EngineMonitorFrame/1", "BM_MonitorRefreshBaseline/1", 0.0},
};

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
        std::printf("\n%-28s %-30s %8s  %s\n", "frame", "over", "ratio", "goal");
        for (const Ratio& ratio : ratios) {
            const double frame = time_of(ratio.frame);
            const double floor = time_of(ratio.floor);
            if (frame <= 0.0 || floor <= 0.0) continue;
            const double value = frame / floor;
            std::printf("%-28s %-30s %8.3f  ", ratio.frame, ratio.floor, value);
            if (ratio.goal > 0.0)
                std::printf("<= %.2f %s\n", ratio.goal, value <= ratio.goal ? "met" : "NOT MET");
            else
                std::printf("-\n");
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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
