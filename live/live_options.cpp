// SPDX-License-Identifier: MIT
#include "live/live_options.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

// Fills a copy of the caller's defaults from the arguments, left to right, and returns it; an
// option not given keeps its default. Plain text options go through a table of pointers into that
// copy, while the others are checked and stored by name. The first bad argument throws, so no
// half-read options get out.
LiveOptions parse_live_options(int argc, char** argv, LiveOptions options) {
    const std::map<std::string, std::string*> text_options = {
        {"--module", &options.module}, {"--gauge-sound", &options.gauge_sound},
        {"--bitmaps", &options.bitmaps}, {"--listen", &options.listen}};
    std::set<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // A second value would silently win over the first; the user meant one of them.
        if (!given.insert(name).second) throw std::invalid_argument("option " + name + " given twice; give it once");
        if (name == "--paused") {
            options.paused = true;
            continue;
        }
        const bool known = text_options.count(name) || name == "--sounds" || name == "--scenario" || name == "--port";
        if (!known) throw std::invalid_argument("unknown argument " + name);
        if (i + 1 >= argc) throw std::invalid_argument("option " + name + " needs a value");
        // Takes the next argument whatever it looks like: in "--module --paused" the second word
        // is the module's value, not a switch.
        const std::string value = argv[++i];
        if (value.empty()) throw std::invalid_argument("option " + name + " needs a value, got an empty one");
        if (text_options.count(name)) {
            *text_options.at(name) = value;
        } else if (name == "--sounds") {
            if (!std::filesystem::is_directory(value))
                throw std::invalid_argument("--sounds " + value + ": expected a folder holding SND1.wav ... SND200.wav");
            options.sounds = value;
        } else if (name == "--scenario") {
            options.scenario = value;
        } else {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            // `end` must have reached the end of the text, so "80x" is refused. A number too large
            // for long comes back as its largest value and fails the range test.
            if (value.empty() || *end != '\0' || port < 0 || port > 65535)
                throw std::invalid_argument("--port " + value + ": expected a port number from 0 to 65535");
            options.port = static_cast<int>(port);
        }
    }
    return options;
}
