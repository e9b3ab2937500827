// SPDX-License-Identifier: MIT
#include "live_options.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "command_line.h"

namespace kestrawing::live {

LiveOptions parse_live_options(int argc, char** argv, LiveOptions options) {
    const program_options::CommandLine line = program_options::parse_command_line(
        argc, argv, {"module", "gauge-sound", "bitmaps", "listen", "sounds", "scenario", "port"}, {"paused"}, false);
    options.help = line.help;
    options.module = line.option("module", options.module);
    options.gauge_sound = line.option("gauge-sound", options.gauge_sound);
    options.bitmaps = line.option("bitmaps", options.bitmaps);
    options.listen = line.option("listen", options.listen);
    options.paused = line.flags.count("paused") != 0;
    if (line.options.count("sounds")) {
        const std::string sounds = line.options.at("sounds");
        if (!std::filesystem::is_directory(sounds))
            throw std::invalid_argument("--sounds " + sounds + ": expected a folder holding SND1.wav ... SND200.wav");
        options.sounds = sounds;
    }
    if (line.options.count("scenario")) options.scenario = line.options.at("scenario");
    if (line.options.count("port")) {
        const std::string value = line.options.at("port");
        char* end = nullptr;
        const long port = std::strtol(value.c_str(), &end, 10);
        if (*end != '\0' || port < 0 || port > 65535)
            throw std::invalid_argument("--port " + value + ": expected a port number from 0 to 65535");
        options.port = static_cast<int>(port);
    }
    return options;
}

}  // namespace kestrawing::live
