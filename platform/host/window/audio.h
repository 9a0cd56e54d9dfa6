// The speaker through the host's sound device (SDL audio), for the window and
// terminal front ends. The same band-limited square wave as the WAV output is
// rendered from machine time a little ahead of the device, so that every
// tone starts and ends at its machine time. Sound plays only on the real
// clock; without a device, or with --sound=off, the speaker is silent and its
// timing, which is the machine's, stays exact.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

// Opens the default sound device when the setup allows sound, quietly:
// nothing is printed and no signal handler is installed. No device leaves
// the machine silent. ticks is the machine time now.
void AudioOpen(const HostSetup& setup, uint64_t ticks);
// The speaker changed at machine time ticks (heard once a device is open).
void AudioSpeakerChanged(bool on, uint16_t divisor, uint64_t ticks);
// Queues the sound up to a little ahead of machine time now.
void AudioFeed(const HostClock& clock);
// The host time by which AudioFeed must run again to keep the device from
// running dry, or INT64_MAX when it need not.
int64_t AudioNextWakeNs(int64_t nowNs);
// Plays out what is queued (a few hundred milliseconds at most) and closes
// the device.
void AudioClose();
