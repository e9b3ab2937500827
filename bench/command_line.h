#pragma once
#include <map>
#include <string>
#include <vector>

// The bench programs' command line: "--name value" options, then scenario files.
struct CommandLine {
    std::map<std::string, std::string> options;
    std::vector<std::string> scenarios;
};

// Throws std::invalid_argument for an option not in the list or one without its value.
CommandLine parse_command_line(int argc, char** argv, const std::vector<std::string>& known_options);
