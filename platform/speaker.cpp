// The PC speaker: timer channel 2 at 1,193,181 Hz divided by the divisor
// that Sound loads, gated on and off. The speaker log records every change
// of what sounds; the WAV output is the speaker's band-limited square wave
// (synth.cpp) rendered from machine time, 44.1 kHz mono 16-bit.
#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <vector>

#include "platform/frontend.h"
#include "platform/machine.h"

namespace {

constexpr uint32_t TimerHz = 1193181;
constexpr uint32_t WavRate = SynthRate;

SpeakerUnit& Spk() {
    return TheMachine.Speaker;
}

void PutLe(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void WriteWavHeader() {
    uint8_t h[44];
    uint32_t data = static_cast<uint32_t>(Spk().WavSamples * 2);
    std::memcpy(h, "RIFF", 4);
    PutLe(h + 4, 36 + data, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutLe(h + 16, 16, 4);
    PutLe(h + 20, 1, 2);  // PCM
    PutLe(h + 22, 1, 2);  // mono
    PutLe(h + 24, WavRate, 4);
    PutLe(h + 28, WavRate * 2, 4);
    PutLe(h + 32, 2, 2);
    PutLe(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    PutLe(h + 40, data, 4);
    std::fseek(Spk().Wav, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, Spk().Wav);
    std::fseek(Spk().Wav, 0, SEEK_END);
}

void WriteSamples(const std::vector<int16_t>& samples) {
    uint8_t block[2048];
    size_t fill = 0;
    for (int16_t v : samples) {
        PutLe(block + fill, static_cast<uint16_t>(v), 2);
        fill += 2;
        if (fill == sizeof block) {
            std::fwrite(block, 1, fill, Spk().Wav);
            fill = 0;
        }
    }
    std::fwrite(block, 1, fill, Spk().Wav);
    Spk().WavSamples += samples.size();
}

void LogChange() {
    if (!Spk().Log) return;
    uint64_t now = MachineNow();
    if (now % TicksPerMs == 0)
        std::fprintf(Spk().Log, "%" PRIu64 " %u\n", now / TicksPerMs, Spk().On ? Spk().Hz : 0);
    else
        std::fprintf(Spk().Log, "%.3f %u\n", static_cast<double>(now) / TicksPerMs,
                     Spk().On ? Spk().Hz : 0);
}

void Change(bool on, uint16_t divisor) {
    bool was = Spk().On;
    uint32_t hz = divisor ? TimerHz / divisor : 0;
    if (was == on && (!on || hz == Spk().Hz)) return;
    SpeakerCatchUp(MachineNow());
    Spk().On = on;
    if (on) {
        Spk().Divisor = divisor;
        Spk().Hz = hz;
    }
    LogChange();
    if (Spk().Wav) SynthSet(Spk().WavSynth, SynthTimeOf(MachineNow()), on, Spk().Divisor);
    RecordSpeaker(MachineNow(), on, Spk().Divisor);
    FrontEndSpeaker();
}

}  // namespace

void Sound(uint16_t hz) {
    if (hz <= 18) return;
    Change(true, static_cast<uint16_t>(TimerHz / hz));
}

void NoSound() {
    Change(false, Spk().Divisor);
}

void SpeakerOpenOutputs() {
    const Options& o = TheMachine.Opts;
    if (!o.SpeakerLog.empty()) Spk().Log = std::fopen(o.SpeakerLog.c_str(), "w");
    if (!o.Wav.empty()) {
        Spk().Wav = std::fopen(o.Wav.c_str(), "wb");
        if (Spk().Wav) {
            SynthReset(Spk().WavSynth);
            WriteWavHeader();
        }
    }
}

void SpeakerCatchUp(uint64_t to) {
    if (!Spk().Wav) return;
    // A second at a time, so that a long silence needs little memory.
    std::vector<int16_t> samples;
    for (double end = SynthTimeOf(to); Spk().WavSynth.Time < end;) {
        samples.clear();
        SynthRender(Spk().WavSynth, std::min(end, Spk().WavSynth.Time + WavRate), samples);
        WriteSamples(samples);
    }
}

void SpeakerCloseOutputs() {
    if (Spk().Wav) {
        // Sample n stands at machine time n * TicksPerSecond / WavRate.
        SpeakerCatchUp(MachineNow());
        std::vector<int16_t> samples;
        SynthFinish(Spk().WavSynth, MachineNow() * WavRate / TicksPerSecond, samples);
        WriteSamples(samples);
        WriteWavHeader();
        std::fclose(Spk().Wav);
        Spk().Wav = nullptr;
    }
    if (Spk().Log) {
        std::fclose(Spk().Log);
        Spk().Log = nullptr;
    }
}
