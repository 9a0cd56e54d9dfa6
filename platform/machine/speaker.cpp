// The PC speaker: timer channel 2 at 1,193,181 Hz divided by the divisor
// that Sound loads, gated on and off. Every change of what sounds goes to
// the front end and the recorders; for recorders that take the sound, the
// speaker's band-limited square wave (synth.cpp) is rendered from machine
// time, 44.1 kHz mono 16-bit, one synth for all of them.
#include <algorithm>
#include <vector>

#include "platform/machine/machine.h"

namespace {

constexpr uint32_t TimerHz = 1193181;

SpeakerUnit& Spk() {
    return TheMachine.Speaker;
}

void GiveSamples(const std::vector<int16_t>& samples) {
    for (auto& r : TheMachine.Recorders)
        if (r->WantsSamples()) r->Samples(samples.data(), samples.size());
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
    for (auto& r : TheMachine.Recorders) r->SpeakerChanged(on, Spk().Divisor, at);
    if (Spk().Sampled) SynthSet(Spk().Synth, SynthTimeOf(at), on, Spk().Divisor);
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

void SpeakerStartSampling() {
    Spk().Sampled = false;
    for (auto& r : TheMachine.Recorders) Spk().Sampled = Spk().Sampled || r->WantsSamples();
    SynthReset(Spk().Synth);
}

void SpeakerCatchUp(uint64_t to) {
    if (!Spk().Sampled) return;
    // A second at a time, so that a long silence needs little memory.
    std::vector<int16_t> samples;
    for (double end = SynthTimeOf(to); Spk().Synth.Time < end;) {
        samples.clear();
        SynthRender(Spk().Synth, std::min(end, Spk().Synth.Time + SynthRate), samples);
        GiveSamples(samples);
    }
}

void SpeakerEndSampling() {
    // A bell still sounding ends with the run.
    if (Spk().BellEnd) Spk().BellEnd = std::min(Spk().BellEnd, MachineNow());
    SpeakerSettle(MachineNow());
    if (!Spk().Sampled) return;
    // Sample n stands at machine time n * TicksPerSecond / SynthRate.
    SpeakerCatchUp(MachineNow());
    std::vector<int16_t> samples;
    SynthFinish(Spk().Synth, MachineNow() * SynthRate / TicksPerSecond, samples);
    GiveSamples(samples);
    Spk().Sampled = false;
}
