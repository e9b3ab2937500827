// SPDX-License-Identifier: MIT
// Arbitrary command lines and scenario files, as "word word ...\0file contents": each gives a
// scenario or a clean refusal, never a crash, and whatever output it leads to stays in the
// output folder of a sandbox.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "output_folder.h"
#include "scenario.h"

using namespace kestrawing::scenario;
using namespace kestrawing::program_options;

using namespace kestrawing::output;

namespace fs = std::filesystem;

namespace {

// Made once, removed when the fuzzer exits.
struct Sandbox {
    Sandbox() {
        char pattern[] = "/tmp/kestrawing-scenario-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        folder = pattern;
    }
    ~Sandbox() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

const fs::path& sandbox() {
    static const Sandbox made;
    return made.folder;
}

std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= line.size()) {
        const size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) words.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The scenario file goes into the sandbox under the last part of the name the command line
// gives it, so that names from file stems meet a real file system.
fs::path input_file(const CommandLine& line) {
    const std::string given = line.scenarios.empty() ? "" : fs::path(line.scenarios.front()).filename().string();
    if (given.empty() || given == "." || given == ".." || given.size() > 200) return sandbox() / "in" / "scenario.json";
    return sandbox() / "in" / given;
}

std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

void run(const CommandLine& line, std::string_view text) {
    const fs::path file = input_file(line);
    fs::remove_all(sandbox() / "in");
    fs::create_directory(sandbox() / "in");
    if (!(std::ofstream(file, std::ios::binary) << text)) return;  // a name this file system refuses
    Scenario scenario;
    try {
        scenario = read_scenario_file(file.string());
    } catch (const ScenarioError&) {
        return;
    }
    const fs::path out = sandbox() / "out";
    if (!output_place_fault(output_path(out, scenario.name)).empty()) std::abort();  // the folder is new each time
    {
        OutputFolder folder(out, scenario.name);
        std::ofstream(folder.file("elements.trace")) << scenario.events.size() << '\n';
        folder.commit();
    }
    // Exactly one new folder, the scenario's own, directly in the output folder.
    if (entries(sandbox()) != std::set<std::string>{"in", "out"}) std::abort();
    if (entries(out) != std::set<std::string>{scenario.name}) std::abort();
    if (entries(out / scenario.name) != std::set<std::string>{output_stamp_file, "elements.trace"}) std::abort();
    fs::remove_all(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const size_t split = input.find('\0');
    const std::string_view text = split == std::string_view::npos ? input : input.substr(split + 1);
    std::vector<std::string> words = words_of(input.substr(0, std::min(split, input.size())));
    words.insert(words.begin(), "kestrawing-bench");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    CommandLine line;
    try {
        line =
            parse_command_line(static_cast<int>(argv.size()), argv.data(), {"module", "gauge-sound", "bitmaps", "out"});
    } catch (const std::invalid_argument&) {
        // The same words as a scenario's file name are still worth reading.
    }
    try {
        parse_untimed_events(text, "body");
    } catch (const ScenarioError&) {
    }
    run(line, text);
    return 0;
}
