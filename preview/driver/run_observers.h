// SPDX-License-Identifier: MIT
#pragma once
#include <memory>
#include <vector>

#include "scenario_driver.h"

namespace kestrawing::driver {

// The observers of one run as one: each is told every frame and the finish, in the order added.
class RunObservers : public RunObserver {
public:
    void add(RunObserver& observer) { observers_.push_back(&observer); }
    void on_frame(const Frame& frame) override {
        for (RunObserver* observer : observers_) observer->on_frame(frame);
    }
    void on_finish(double time, const std::vector<host::SoundCall>& sound_calls) override {
        for (RunObserver* observer : observers_) observer->on_finish(time, sound_calls);
    }

private:
    std::vector<RunObserver*> observers_;
};

// What a program adds to a run's traces; each finishes its files when it is destroyed.
using RunOutputs = std::vector<std::unique_ptr<RunObserver>>;

}  // namespace kestrawing::driver
