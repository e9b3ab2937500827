// SPDX-License-Identifier: MIT
#include "bench/command_line.h"

#include <algorithm>
#include <stdexcept>

// Goes through the arguments once, so scenario files may also stand between options. An option
// given twice keeps its last value.
CommandLine parse_command_line(int argc, char** argv, const std::vector<std::string>& known_options) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Returns at once, so help needs no scenario file and later arguments are not checked.
        if (argument == "-h" || argument == "--help") {
            line.help = true;
            return line;
        }
        if (argument.rfind("--", 0) != 0) {
            line.scenarios.push_back(argument);
            continue;
        }
        const std::string name = argument.substr(2);
        if (std::find(known_options.begin(), known_options.end(), name) == known_options.end())
            throw std::invalid_argument("unknown option " + argument);
        if (i + 1 >= argc) throw std::invalid_argument("option " + argument + " needs a value");
        // Stepping i past the value keeps it from being read as a scenario file.
        line.options[name] = argv[++i];
    }
    if (line.scenarios.empty()) throw std::invalid_argument("no scenario file given");
    return line;
}
