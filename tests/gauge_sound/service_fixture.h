// SPDX-License-Identifier: MIT
#pragma once
// What the tests of GaugeSound.dll's threads share: folders of their own (their files through
// file_fixture.h), and a service of the test's own, as the library's but for the device.
#include <windows.h>

#include <cstring>
#include <string>

#include "file_fixture.h"
#include "sound_service.h"

namespace kestrawing::tests {

// A folder in the temporary folder, the test process's own.
inline std::string temp_folder(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + name + "." + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

inline size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Its threads may still be returning when a test ends, so it is never freed.
struct TestService {
    TestService(const std::string& folder, gauge_sound::SoundService::MakeDevice device)
        : log(folder + "GaugeSound.log") {
        DeleteFileA(log.c_str());
        gauge_sound::SoundService::Setup setup;
        setup.make_device = device;
        setup.folder = folder;
        setup.log_path = log;
        setup.end_after_terminate_ms = 300;
        service->open(std::move(setup));
    }
    bool play(const std::string& path, const std::string& alias = "", bool loop = false) {
        gauge_sound::SoundCommand command;
        command.kind = gauge_sound::SoundCommand::play;
        std::strcpy(command.path, path.c_str());
        std::strcpy(command.alias, alias.c_str());
        command.loop = loop;
        return service->push(command);
    }
    void stop(const std::string& alias) {
        gauge_sound::SoundCommand command;
        command.kind = gauge_sound::SoundCommand::stop;
        std::strcpy(command.alias, alias.c_str());
        service->push(command);
    }
    void terminate() { service->push(gauge_sound::SoundCommand{gauge_sound::SoundCommand::terminate, {}, {}, false}); }
    bool ends_within(DWORD ms) {
        for (DWORD waited = 0; waited < ms && service->running(); waited += 10) Sleep(10);
        return !service->running();
    }

    gauge_sound::SoundService* service = new gauge_sound::SoundService;
    std::string log;
};

}  // namespace kestrawing::tests
