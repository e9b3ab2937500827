#pragma once
#include <string>
#include <vector>

// One call that reached the sound library, as its recorder saw it.
struct SoundCall {
    std::string operation;  // GaugePlaySound, GaugeStopSound, TerminateSounds
    std::string path;
    std::string alias;
    int loop_flag = 0;
};

// Where the sound library's calls come from: the GaugeSound stand-in's recorder, asked after
// every frame for the calls made since it was last asked.
class SoundCallSource {
public:
    virtual ~SoundCallSource() = default;
    virtual std::vector<SoundCall> take_calls() = 0;
};
