// SPDX-License-Identifier: MIT
// One frame of kestrawing-live as its host thread runs it: the bench's frame step (every gauge's
// pre-update and element evaluation), the faces' versions moved where they changed, the state
// built and published; and the message each connected page is sent. The page draws the faces.
#include <benchmark/benchmark.h>

#include <memory>

#include "bitmap_loading.h"
#include "count_argument.h"
#include "gauge_sound_preload.h"
#include "live_session.h"
#include "program_folder.h"
#include "scenario.h"

namespace kestrawing::perf {

namespace {

using namespace kestrawing::live;

struct LiveBench {
    LiveBench() {
        driver::preload_gauge_sound(host::beside_program(KESTRAWING_GAUGE_SOUND_PATH));
        bitmaps = render::bitmaps_from(host::beside_program(KESTRAWING_RESOURCE_SCRIPT));
        open();
    }
    // A session of its own, powered and lit, both monitors on their first cylinder.
    void open() {
        session.reset();
        run.reset();
        host.reset();
        host = std::make_unique<host::SubstituteHost>(host::beside_program(KESTRAWING_MODULE_PATH));
        run = std::make_unique<LiveRun>(*host, scenario::Scenario{}, bitmaps);
        run->start();
        session = std::make_unique<LiveSession>(*run, true);
        run->queue(scenario::parse_untimed_events(R"([{"set": "power", "value": 1}, {"set": "lights", "value": 1},
            {"click": "eng1_step"}, {"click": "eng2_step"}])",
                                                  "benchmark"),
                   "benchmark");
        session->step_frame();
        moved = 0;
    }
    // Every bar, mark, readout and the pressure bar of both monitors somewhere else than last frame.
    void move_everything() { run->queue(swings[++moved % 2], "benchmark"); }
    // A session keeps at most largest_event_log events; a frame here sends six.
    static constexpr int frames_per_session = static_cast<int>(largest_event_log / 6) - 100;

    // The two positions the values swing between, read once: a page's request is read on the
    // server's threads, not in the frame.
    static std::vector<scenario::ScenarioEvent> swing_events(double swing) {
        return scenario::parse_untimed_events(
            nlohmann::json::array({
                                      {{"set", "egt_rankine.1"}, {"value", 1700 + 150 * swing}},
                                      {{"set", "egt_rankine.2"}, {"value", 1750 - 150 * swing}},
                                      {{"set", "cht.1"}, {"value", 320 + 60 * swing}},
                                      {{"set", "cht.2"}, {"value", 380 - 60 * swing}},
                                      {{"set", "manifold_pressure.1"}, {"value", 3000 + 2000 * swing}},
                                      {{"set", "manifold_pressure.2"}, {"value", 5000 - 2000 * swing}},
                                  })
                .dump(),
            "benchmark");
    }
    const std::vector<scenario::ScenarioEvent> swings[2] = {swing_events(0.0), swing_events(1.0)};

    render::BitmapSet bitmaps;
    std::unique_ptr<host::SubstituteHost> host;
    std::unique_ptr<LiveRun> run;
    std::unique_ptr<LiveSession> session;
    int moved = 0;  // frames moved in this session
};

LiveBench& live() {
    static LiveBench* const bench = new LiveBench;
    return *bench;
}

void BM_LiveFrameIdle(benchmark::State& state) {
    LiveBench& bench = live();
    for (int i = 0; i < 8; ++i) bench.session->step_frame();  // the held peaks settle
    int changed = 0;
    for (auto _ : state) {
        const uint64_t before = bench.run->faces().faces()[0].version;
        bench.session->step_frame();
        changed += bench.run->faces().faces()[0].version != before;
    }
    state.counters["faces_changed_per_frame"] = benchmark::Counter(changed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LiveFrameIdle)->Unit(benchmark::kMicrosecond);

void BM_LiveFrameAllMoving(benchmark::State& state) {
    LiveBench& bench = live();
    for (auto _ : state) {
        if (bench.moved == LiveBench::frames_per_session) {
            state.PauseTiming();
            bench.open();
            state.ResumeTiming();
        }
        bench.move_everything();
        bench.session->step_frame();
    }
    state.counters["faces_changed_per_frame"] = 2;
}
BENCHMARK(BM_LiveFrameAllMoving)->Unit(benchmark::kMicrosecond);

// What each page connected to the stream costs a frame: its message, the state as JSON text.
void BM_LiveStreamMessage(benchmark::State& state) {
    LiveBench& bench = live();
    const auto snapshot = bench.session->latest();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string message = snapshot->state->dump();
        bytes = message.size();
        benchmark::DoNotOptimize(message.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LiveStreamMessage)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace kestrawing::perf

int main(int argc, char** argv) {
    using namespace kestrawing::scenario;
    using namespace kestrawing::driver;
    using namespace kestrawing::render;
    using namespace kestrawing::host;
    using namespace kestrawing::live;
    using namespace kestrawing::perf;
    benchmark_help(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return unknown_flag_status;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
