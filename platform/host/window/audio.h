// The speaker through the host's sound device (SDL audio), for the window and
// terminal front ends. The same band-limited square wave as the WAV output is
// rendered from machine time a little ahead of the device, so that every
// tone starts and ends at its machine time. Sound plays only on the real
// clock; without a device, or with --sound=off, the speaker is silent and its
// timing, which is the machine's, stays exact. TheMachine.Audio points to the
// state while a device is open.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine/synth.h"

struct AudioState {
    uint32_t Device = 0;  // the SDL audio device
    SynthUnit Synth;
    double Lead = 0;               // synthesis time minus machine time, in samples
    int64_t SpeakerChangedNs = 0;  // host time of the last change of the speaker
    std::vector<int16_t> Samples;
};

// Opens the default sound device, quietly: nothing is printed and no signal
// handler is installed. No device leaves the machine silent.
void AudioOpen();
// The speaker changed at the current machine time.
void AudioSpeakerChanged();
// Queues the sound up to a little ahead of machine time.
void AudioFeed();
// The host time by which AudioFeed must run again to keep the device from
// running dry, or INT64_MAX when it need not.
int64_t AudioNextWakeNs(int64_t nowNs);
// Plays out what is queued (a few hundred milliseconds at most) and closes
// the device.
void AudioClose();
