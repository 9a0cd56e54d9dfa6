// The PC speaker's sound at 44.1 kHz: a square wave from timer channel 2,
// band-limited so that high notes do not fold back into whistles.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int SynthRate = 44100;

// Time is counted in samples (fractional); sample n is the signal at time n.
struct SynthUnit {
    double Time = 0;             // everything before this time is decided
    double Level = 0;            // the output now: +Amplitude, -Amplitude or 0
    double HalfPeriod = 0;       // samples per half cycle of the tone, 0 when silent
    double NewHalfPeriod = 0;    // a retuned tone's half cycle, taken at the next edge
    double NextEdge = 0;         // time of the next edge of the square wave
    uint64_t Emitted = 0;        // samples handed out so far
    uint64_t Filled = 0;         // samples whose level is in Pending
    std::vector<float> Pending;  // from sample Emitted on: levels plus edge corrections
};

// Machine ticks to synthesis time.
double SynthTimeOf(uint64_t ticks);

void SynthReset(SynthUnit& synth);
// From time at on, the speaker sounds the timer divisor (on) or is off.
// Times before the synthesis time are taken as the synthesis time.
void SynthSet(SynthUnit& synth, double at, bool on, uint16_t divisor);
// Decides the signal up to time to and appends the samples that are final.
void SynthRender(SynthUnit& synth, double to, std::vector<int16_t>& out);
// Appends the samples up to sample count end (exclusive), as the signal goes on.
void SynthFinish(SynthUnit& synth, uint64_t end, std::vector<int16_t>& out);
// True when nothing sounds and no edge still rings out.
bool SynthSilent(const SynthUnit& synth);
