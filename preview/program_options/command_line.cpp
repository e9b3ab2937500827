// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <algorithm>
#include <stdexcept>

#include "help_option.h"

namespace kestrawing::program_options {

namespace {

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Arguments are handled in one left-to-right pass, so the first one that breaks a rule decides the
// error thrown.
CommandLine parse_command_line(int argc, char** argv, const std::vector<std::string>& known_options,
                               const std::vector<std::string>& known_flags, bool takes_scenarios) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Help is tested first and ends the parse: nothing after it is checked, and the scenario
        // check below is skipped, but a bad argument before it has already thrown.
        if (is_help_option(argv[i])) {
            line.help = true;
            return line;
        }
        // rfind from position 0 can match only at the very start, so this asks whether the
        // argument begins with "--".
        if (argument.rfind("--", 0) != 0) {
            if (!takes_scenarios) throw std::invalid_argument("unknown argument " + argument);
            line.scenarios.push_back(argument);
            continue;
        }
        const std::string name = argument.substr(2);
        // Flags are looked up before options, so a name in both lists is a flag and takes no
        // value.
        if (listed(known_flags, name)) {
            if (!line.flags.insert(name).second) throw std::invalid_argument("option " + argument + " given twice");
            continue;
        }
        if (!listed(known_options, name)) throw std::invalid_argument("unknown option " + argument);
        if (i + 1 >= argc) throw std::invalid_argument("option " + argument + " needs a value");
        // An empty path would name the program itself to the loader, or no folder at all.
        const std::string value = argv[++i];
        if (value.empty()) throw std::invalid_argument("option " + argument + " needs a value, got an empty one");
        // Which of two values was meant cannot be known, so neither is taken.
        if (!line.options.emplace(name, value).second)
            throw std::invalid_argument("option " + argument + " given twice");
    }
    if (takes_scenarios && line.scenarios.empty()) throw std::invalid_argument("no scenario file given");
    return line;
}

}  // namespace kestrawing::program_options
