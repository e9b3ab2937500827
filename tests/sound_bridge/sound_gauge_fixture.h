// SPDX-License-Identifier: MIT
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sound_call_log.h"
#include "substitute_host.h"

using namespace kestrawing::host;

// A call that reached the sound library, without its time.
struct LibraryCall {
    SoundOperation operation;
    std::string path;
    std::string alias;
    int32_t loop_flag;
    bool operator==(const LibraryCall& other) const {
        return operation == other.operation && path == other.path && alias == other.alias &&
               loop_flag == other.loop_flag;
    }
};
void PrintTo(const LibraryCall& call, std::ostream* out);

LibraryCall play(const std::string& path, const std::string& alias, int32_t loop_flag);
LibraryCall stop(const std::string& alias);
LibraryCall terminate();

std::string wave_path(int channel);  // sound\Kestra\SNDn.wav
std::string alias(int channel);      // SNDn
std::string var_name(int channel);   // XMLSNDn

// The module loaded into a substitute host with the sound gauge at hand. Which GaugeSound the
// module finds is the test environment's: the platform's library search path names one variant
// of the stand-in, or none. Each sound call is stamped with the number of host calls made before
// it, so tests can place library calls among host calls.
class SoundGaugeFixture : public ::testing::Test {
protected:
    SoundGaugeFixture();
    ~SoundGaugeFixture() override;

    void send(int32_t service) { host.send_service(gauge, service); }
    void pre_initialize() { send(4); }
    void pre_update() { send(6); }
    void pre_kill() { send(12); }

    void write(const std::string& name, double value) { host.named_variables().write(name, value); }
    double read(const std::string& name);  // fails the test if the variable does not exist

    // Plays, stops and terminates, in order; loading and unloading left out.
    std::vector<LibraryCall> library_calls() const;
    // The host calls since the last clear, each as one readable line.
    std::vector<std::string> host_call_lines();
    static int loads() { return sound_call_log::count(SoundOperation::attach); }
    static int unloads() { return sound_call_log::count(SoundOperation::detach); }

    SubstituteHost host{KESTRAWING_MODULE_PATH};
    kestrawing::module::GaugeHeader& gauge = host.gauge("Kestrawing_XMLSound");
};

// Whether GaugeSound is loaded in the process, asked the platform's way; adds no reference.
bool gauge_sound_loaded();
void* find_gauge_sound();
// What another component of the simulator would do: take and give up a reference of its own.
void* load_gauge_sound();
void free_gauge_sound(void* handle);
// Loads a library from a full path, as a component that keeps its own copy would.
void* load_gauge_sound_from(const char* path);

// Host call lines as host_call_lines() writes them.
std::string find_line(const std::string& name);
std::string get_line(const std::string& name);
std::string set_line(const std::string& name, double value);
