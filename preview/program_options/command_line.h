// SPDX-License-Identifier: MIT
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kestrawing::program_options {

// The bench programs' command line: "--name value" options, "--name" flags, then scenario files;
// -h or --help alone asks for the usage.
struct CommandLine {
    std::map<std::string, std::string> options;
    std::set<std::string> flags;
    std::vector<std::string> scenarios;
    bool help = false;

    std::string option(const std::string& name, const std::string& fallback) const {
        const auto found = options.find(name);
        return found == options.end() ? fallback : found->second;
    }
};

// Throws std::invalid_argument for an option or flag not in the lists, an option without its
// value or with an empty one, anything given twice, and for scenario files missing (or, without
// `takes_scenarios`, given at all).
CommandLine parse_command_line(int argc, char** argv, const std::vector<std::string>& known_options,
                               const std::vector<std::string>& known_flags = {}, bool takes_scenarios = true);

}  // namespace kestrawing::program_options
