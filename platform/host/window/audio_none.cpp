// A build without SDL2 has no sound device: the speaker is silent and its
// timing stays exact.
#include "platform/host/window/audio.h"

void AudioOpen(const HostSetup&, uint64_t) {}
void AudioSpeakerChanged(bool, uint16_t, uint64_t) {}
void AudioFeed(const HostClock&) {}

int64_t AudioNextWakeNs(int64_t) {
    return INT64_MAX;
}

void AudioClose() {}
