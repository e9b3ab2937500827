// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include "benchmark_frames.h"
#include "dynamic_library.h"

namespace kestrawing::perf {

namespace {

// What the bridge's binding costs at every update on this platform: finding the loaded library
// and resolving its three entries, through the module's own platform layer.
void BM_SoundLibraryLookup(benchmark::State& state) {
    benchmark_frames();  // the stand-in loaded, as for the frames
    for (auto _ : state) {
        module::dynamic_library::Handle library = module::dynamic_library::get_module_handle("GaugeSound");
        benchmark::DoNotOptimize(module::dynamic_library::get_proc_address(library, "GaugePlaySound"));
        benchmark::DoNotOptimize(module::dynamic_library::get_proc_address(library, "GaugeStopSound"));
        benchmark::DoNotOptimize(module::dynamic_library::get_proc_address(library, "TerminateSounds"));
    }
}
BENCHMARK(BM_SoundLibraryLookup);

}  // namespace

}  // namespace kestrawing::perf
