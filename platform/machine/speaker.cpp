// The PC speaker: timer channel 2 at 1,193,181 Hz divided by the divisor
// that Sound loads, gated on and off. The speaker log records every change
// of what sounds; the WAV output is the speaker's band-limited square wave
// (synth.cpp) rendered from machine time, 44.1 kHz mono 16-bit.
#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <vector>

#include "platform/machine/machine.h"

namespace {

constexpr uint32_t TimerHz = 1193181;
constexpr uint32_t WavRate = SynthRate;

SpeakerUnit& Spk() {
    return TheMachine.Speaker;
}

void PutLe(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The header at the file's start, with the sizes of the samples written so
// far. A file that cannot seek (a pipe) keeps the first header, whose sizes
// say the most the format can hold, as a stream's header does.
void WriteWavHeader() {
    uint8_t h[44];
    bool first = Spk().Wav.Written == 0;
    uint32_t data = static_cast<uint32_t>(
        first && !OutputSeekable(Spk().Wav) ? MaxWavSamples * 2 : Spk().WavSamples * 2);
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
    if (first)
        OutputWrite(Spk().Wav, h, sizeof h);
    else
        OutputRewrite(Spk().Wav, 0, h, sizeof h);
}

// Samples up to the most the file can hold; the rest of the recording is
// dropped with a message at the end.
void WriteSamples(const std::vector<int16_t>& samples) {
    size_t room = static_cast<size_t>(Spk().WavLimit - Spk().WavSamples);
    size_t count = std::min(samples.size(), room);
    if (count < samples.size() && !Spk().WavFull) {
        Spk().WavFull = true;
        uint64_t seconds = Spk().WavLimit / WavRate;
        char length[32];
        std::snprintf(length, sizeof length, "%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
        ReportOutputFailure(
            TheMachine.Opts.Wav + " holds the first " + length +
            " of the sound, the most a WAV file can hold; the rest is not recorded");
    }
    uint8_t block[2048];
    size_t fill = 0;
    for (size_t i = 0; i < count; i++) {
        PutLe(block + fill, static_cast<uint16_t>(samples[i]), 2);
        fill += 2;
        if (fill == sizeof block) {
            OutputWrite(Spk().Wav, block, fill);
            fill = 0;
        }
    }
    OutputWrite(Spk().Wav, block, fill);
    Spk().WavSamples += count;
}

void LogChange(uint64_t now) {
    if (!OutputIsOpen(Spk().Log)) return;
    char line[64];
    int n = now % TicksPerMs == 0
                ? std::snprintf(line, sizeof line, "%" PRIu64 " %u\n", now / TicksPerMs,
                                Spk().On ? Spk().Hz : 0)
                : std::snprintf(line, sizeof line, "%.3f %u\n",
                                static_cast<double>(now) / TicksPerMs, Spk().On ? Spk().Hz : 0);
    OutputWrite(Spk().Log, line, static_cast<size_t>(n));
}

// What sounds changes at machine time at (now, or a moment of the bell's end
// that has passed).
void Change(bool on, uint16_t divisor, uint64_t at) {
    bool was = Spk().On;
    uint32_t hz = divisor ? TimerHz / divisor : 0;
    if (was == on && (!on || hz == Spk().Hz)) return;
    SpeakerCatchUp(at);
    Spk().On = on;
    if (on) {
        Spk().Divisor = divisor;
        Spk().Hz = hz;
    }
    LogChange(at);
    if (OutputIsOpen(Spk().Wav)) SynthSet(Spk().WavSynth, SynthTimeOf(at), on, Spk().Divisor);
    RecordSpeaker(at, on, Spk().Divisor);
    // The sound device follows from where the machine is now.
    TheMachine.Host->Speaker(on, Spk().Divisor, MachineNow());
}

// The program's own Sound and NoSound take the speaker over from the bell.
void EndBell() {
    SpeakerSettle(MachineNow());
    Spk().BellEnd = 0;
}

}  // namespace

void Sound(uint16_t hz) {
    if (hz <= 18) return;
    EndBell();
    Change(true, static_cast<uint16_t>(TimerHz / hz), MachineNow());
}

void NoSound() {
    EndBell();
    Change(false, Spk().Divisor, MachineNow());
}

void SpeakerBell() {
    uint64_t now = MachineNow();
    SpeakerSettle(now);
    if (Spk().On && !Spk().BellEnd) return;  // the program's own tone sounds on
    Change(true, BellDivisor, now);
    Spk().BellEnd = now + BellTicks;
}

void SpeakerSettle(uint64_t now) {
    uint64_t end = Spk().BellEnd;
    if (!end || now < end) return;
    Spk().BellEnd = 0;
    Change(false, Spk().Divisor, end);
}

uint64_t SpeakerNextChange() {
    return Spk().BellEnd ? Spk().BellEnd : NoDeadline;
}

bool SpeakerOpenOutputs(std::string& error) {
    const Options& o = TheMachine.Opts;
    if (!o.SpeakerLog.empty() && !OutputOpen(Spk().Log, o.SpeakerLog, error)) return false;
    if (!o.Wav.empty()) {
        if (!OutputOpen(Spk().Wav, o.Wav, error)) {
            OutputDiscard(Spk().Log);
            return false;
        }
        SynthReset(Spk().WavSynth);
        WriteWavHeader();
    }
    return true;
}

void SpeakerCatchUp(uint64_t to) {
    if (!OutputIsOpen(Spk().Wav) || Spk().WavFull) return;
    // A second at a time, so that a long silence needs little memory.
    std::vector<int16_t> samples;
    for (double end = SynthTimeOf(to); Spk().WavSynth.Time < end && !Spk().WavFull;) {
        samples.clear();
        SynthRender(Spk().WavSynth, std::min(end, Spk().WavSynth.Time + WavRate), samples);
        WriteSamples(samples);
    }
}

void SpeakerCloseOutputs() {
    std::string error;
    // A bell still sounding ends with the run.
    if (Spk().BellEnd) Spk().BellEnd = std::min(Spk().BellEnd, MachineNow());
    SpeakerSettle(MachineNow());
    if (OutputIsOpen(Spk().Wav)) {
        // Sample n stands at machine time n * TicksPerSecond / WavRate.
        SpeakerCatchUp(MachineNow());
        std::vector<int16_t> samples;
        if (!Spk().WavFull)
            SynthFinish(Spk().WavSynth, MachineNow() * WavRate / TicksPerSecond, samples);
        WriteSamples(samples);
        WriteWavHeader();
        if (!OutputFinish(Spk().Wav, error)) ReportOutputFailure(error);
    }
    if (OutputIsOpen(Spk().Log) && !OutputFinish(Spk().Log, error)) ReportOutputFailure(error);
}
