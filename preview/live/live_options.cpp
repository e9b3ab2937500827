// SPDX-License-Identifier: MIT
#include "live_options.h"

#include <cstdlib>
#include <stdexcept>

#include "command_line.h"

namespace kestrawing::live {

// Lays the command line over the defaults the caller passes in: `options` is a copy, and an option
// that was not given leaves its field alone. The shared parser first sorts the arguments into
// named values and flags, then each value is converted to its field's type. A sounds folder or
// port that fails its check throws std::invalid_argument.
LiveOptions parse_live_options(const std::vector<std::string>& arguments, LiveOptions options) {
    std::vector<char*> argv;
    // The pointers lead into the strings of `arguments`, which outlives this call.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    const program_options::CommandLine line = program_options::parse_command_line(
        static_cast<int>(argv.size()), argv.data(),
        {"module", "gauge-sound", "bitmaps", "listen", "sounds", "scenario", "port"}, {"paused", "open"}, false);
    const auto path_option = [&line](const char* name, std::filesystem::path& path) {
        if (line.options.count(name)) path = std::filesystem::u8path(line.options.at(name));
    };
    options.help = line.help;
    path_option("module", options.module);
    path_option("bitmaps", options.bitmaps);
    if (line.options.count("gauge-sound")) {
        // The word "none" clears the default library; a file of that name needs a path such as
        // ./none.
        const std::string gauge_sound = line.options.at("gauge-sound");
        if (gauge_sound == "none")
            options.gauge_sound.reset();
        else
            options.gauge_sound = std::filesystem::u8path(gauge_sound);
    }
    options.listen = line.option("listen", options.listen);
    // Both flags are set from their presence alone, whatever the defaults held.
    options.paused = line.flags.count("paused") != 0;
    options.open = line.flags.count("open") != 0;
    if (line.options.count("sounds")) {
        const std::string sounds = line.options.at("sounds");
        if (!std::filesystem::is_directory(std::filesystem::u8path(sounds)))
            throw std::invalid_argument("--sounds " + sounds + ": expected a folder holding SND1.wav ... SND200.wav");
        options.sounds = std::filesystem::u8path(sounds);
    }
    if (line.options.count("scenario")) options.scenario = std::filesystem::u8path(line.options.at("scenario"));
    if (line.options.count("port")) {
        const std::string value = line.options.at("port");
        char* end = nullptr;
        const long port = std::strtol(value.c_str(), &end, 10);
        // "87x0" stops the conversion at the x, and an overflowing number is clamped to the
        // largest long, so both are refused; 0 passes.
        if (*end != '\0' || port < 0 || port > 65535)
            throw std::invalid_argument("--port " + value + ": expected a port number from 0 to 65535");
        options.port = static_cast<int>(port);
    }
    return options;
}

}  // namespace kestrawing::live
