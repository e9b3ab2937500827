// SPDX-License-Identifier: MIT
#pragma once
#include <map>
#include <string>
#include <vector>

// The bench programs' command line: "--name value" options, then scenario files; -h or --help
// alone asks for the usage.
struct CommandLine {
    std::map<std::string, std::string> options;
    std::vector<std::string> scenarios;
    bool help = false;

    std::string option(const std::string& name, const std::string& fallback) const {
        const auto found = options.find(name);
        return found == options.end() ? fallback : found->second;
    }
};

// Throws std::invalid_argument for an option not in the list or one without its value.
CommandLine parse_command_line(int argc, char** argv, const std::vector<std::string>& known_options);
