// The speaker through an SDL audio queue. The queue is kept about 50 ms
// ahead of the device; how far synthesis runs ahead of machine time (the
// lead) is set afresh when sound starts after silence and then follows the
// device's clock gently, so that notes stay evenly spaced.
#include "platform/host/window/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>

#include "platform/machine/synth.h"

namespace {

constexpr double AudioLatency = 0.050 * SynthRate;  // samples queued ahead of the device
constexpr double AudioLowWater = 0.005 * SynthRate;
constexpr double AudioSlack = 0.020 * SynthRate;        // the device takes its samples in blocks
constexpr double AudioFollowStep = 0.0005 * SynthRate;  // at most this much change a feed
constexpr int64_t AudioFeedNs = 10000000;               // how often a sounding speaker is fed
constexpr int64_t AudioRestNs = 1000000000;             // how long after a tone it is still fed
constexpr int PlayOutSteps = 30;                        // of 10 ms each, at the end

// The signals the machine handles, which must reach the main thread (where
// the front end waits for them) and never SDL's audio threads.
constexpr int HostSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT, SIGTSTP};

// Sound drivers may print to standard error while they look for a device,
// which in the terminal would land on the PC's screen: for that moment
// standard error goes nowhere, and the host signals are blocked so that the
// threads SDL starts inherit the block.
struct QuietStart {
    int SavedError = -1;
    sigset_t SavedMask{};

    QuietStart() {
        sigset_t block;
        sigemptyset(&block);
        for (int s : HostSignals) sigaddset(&block, s);
        pthread_sigmask(SIG_BLOCK, &block, &SavedMask);
        int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere < 0) return;
        SavedError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (SavedError >= 0) dup2(nowhere, STDERR_FILENO);
        close(nowhere);
    }
    ~QuietStart() {
        if (SavedError >= 0) {
            dup2(SavedError, STDERR_FILENO);
            close(SavedError);
        }
        pthread_sigmask(SIG_SETMASK, &SavedMask, nullptr);
    }
    QuietStart(const QuietStart&) = delete;
    QuietStart& operator=(const QuietStart&) = delete;
};

void SilentLog(void*, int, SDL_LogPriority, const char*) {}

struct AudioState {
    uint32_t Device = 0;  // the SDL audio device
    SynthUnit Synth;
    double Lead = 0;               // synthesis time minus machine time, in samples
    int64_t SpeakerChangedNs = 0;  // host time of the last change of the speaker
    std::vector<int16_t> Samples;
};

// The sound device while one is open, and the speaker as last told.
struct AudioUnit {
    AudioState* Open = nullptr;
    HostClock Clock;  // the machine's clock as last handed over
    bool SpeakerOn = false;
    uint16_t Divisor = 0;
};

AudioUnit Audio;

void SetSynth(AudioState& a, uint64_t ticks) {
    SynthSet(a.Synth, SynthTimeOf(ticks) + a.Lead, Audio.SpeakerOn, Audio.Divisor);
}

void FeedTo(uint64_t ticks) {
    AudioState* a = Audio.Open;
    if (!a) return;
    double now = SynthTimeOf(ticks);
    double queued = SDL_GetQueuedAudioSize(a->Device) / 2.0;
    double shortBy = AudioLatency - queued;
    if (queued == 0 && SynthSilent(a->Synth))
        a->Lead = a->Synth.Time + AudioLatency - now;  // a fresh start after silence
    else if (queued < AudioLowWater)
        a->Lead += shortBy;  // the device ran dry: let the tone go on longer
    else if (std::fabs(shortBy) > AudioSlack)
        // The device's clock runs a little off the host's: follow it gently.
        a->Lead += std::clamp(shortBy, -AudioFollowStep, AudioFollowStep);
    double to = now + a->Lead;
    if (to <= a->Synth.Time) return;
    a->Samples.clear();
    SynthRender(a->Synth, to, a->Samples);
    if (!a->Samples.empty())
        SDL_QueueAudio(a->Device, a->Samples.data(), static_cast<Uint32>(a->Samples.size() * 2));
}

}  // namespace

void AudioOpen(const HostSetup& setup, uint64_t ticks) {
    if (!setup.Sound || Audio.Open) return;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, setup.Program.c_str());
    SDL_LogSetOutputFunction(SilentLog, nullptr);
    QuietStart quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = SynthRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Audio.Open = new AudioState;
    Audio.Open->Device = device;
    SDL_PauseAudioDevice(device, 0);
    // The speaker may already be sounding.
    if (Audio.SpeakerOn) AudioSpeakerChanged(true, Audio.Divisor, ticks);
}

void AudioFeed(const HostClock& clock) {
    Audio.Clock = clock;
    FeedTo(MachineTicksAt(clock, HostNowNs()));
}

void AudioSpeakerChanged(bool on, uint16_t divisor, uint64_t ticks) {
    Audio.SpeakerOn = on;
    Audio.Divisor = divisor;
    AudioState* a = Audio.Open;
    if (!a) return;
    FeedTo(ticks);
    a->SpeakerChangedNs = HostNowNs();
    SetSynth(*a, ticks);
}

int64_t AudioNextWakeNs(int64_t nowNs) {
    AudioState* a = Audio.Open;
    // Fed through the rests of a tune too, so that the device never runs dry
    // and every note keeps its place. A device is open only on the real clock.
    if (!a || (!Audio.SpeakerOn && nowNs - a->SpeakerChangedNs >= AudioRestNs)) return INT64_MAX;
    return nowNs + AudioFeedNs;
}

void AudioClose() {
    AudioState* a = Audio.Open;
    if (!a) {
        Audio = AudioUnit{};
        return;
    }
    // The sound up to the end is queued; let the device play it out.
    FeedTo(MachineTicksAt(Audio.Clock, HostNowNs()));
    SynthSet(a->Synth, a->Synth.Time, false, 0);
    a->Samples.clear();
    SynthFinish(a->Synth, a->Synth.Filled + 32, a->Samples);
    SDL_QueueAudio(a->Device, a->Samples.data(), static_cast<Uint32>(a->Samples.size() * 2));
    for (int i = 0; i < PlayOutSteps && SDL_GetQueuedAudioSize(a->Device) > 0; i++) SDL_Delay(10);
    SDL_CloseAudioDevice(a->Device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete a;
    Audio = AudioUnit{};
}
