// The PC speaker: timer channel 2 at 1,193,181 Hz divided by the divisor
// that Sound loads, gated on and off. The speaker log records every change
// of what sounds; the WAV output renders the speaker from machine time.
#include <cinttypes>
#include <cmath>
#include <cstring>

#include "platform/frontend.h"
#include "platform/machine.h"

namespace {

constexpr uint32_t TimerHz = 1193181;
constexpr uint32_t WavRate = 44100;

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
        if (Spk().Wav) WriteWavHeader();
    }
}

void SpeakerCatchUp(uint64_t to) {
    if (!Spk().Wav) return;
    // Sample n stands at machine time n * TicksPerSecond / WavRate.
    uint64_t end = to * WavRate / TicksPerSecond;
    int16_t block[1024];
    int fill = 0;
    double step = Spk().On ? static_cast<double>(Spk().Hz) / WavRate : 0;
    while (Spk().WavSamples < end) {
        int16_t v = 0;
        if (Spk().On) {
            // Average of the square wave over the sample: soft edges, so high
            // notes do not fold back into whistles.
            double a = Spk().WavPhase, b = a + step;
            auto high = [](double x) {
                return std::floor(x) * 0.5 + std::fmin(x - std::floor(x), 0.5);
            };
            double duty = (high(b) - high(a)) / step;
            v = static_cast<int16_t>((duty * 2 - 1) * 6000);
            Spk().WavPhase = b - std::floor(b);
        }
        block[fill++] = v;
        Spk().WavSamples++;
        if (fill == 1024) {
            std::fwrite(block, 2, fill, Spk().Wav);
            fill = 0;
        }
    }
    if (fill) std::fwrite(block, 2, fill, Spk().Wav);
    Spk().WavRenderedTo = to;
}

void SpeakerCloseOutputs() {
    if (Spk().Wav) {
        SpeakerCatchUp(MachineNow());
        WriteWavHeader();
        std::fclose(Spk().Wav);
        Spk().Wav = nullptr;
    }
    if (Spk().Log) {
        std::fclose(Spk().Log);
        Spk().Log = nullptr;
    }
}
