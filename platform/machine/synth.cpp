// The speaker's square wave, built from its edges. Timer channel 2 in mode 3
// toggles its output every half count; the speaker follows it while the
// gate is on and rests at zero while it is off. A plain square wave sampled
// at 44.1 kHz aliases badly (its harmonics above half the sample rate fold
// back as whistles), so every edge is drawn as a band-limited step: the
// naive level jump plus the difference between a windowed-sinc step and the
// ideal one, spread over the 16 samples on either side of the edge. Samples
// are therefore handed out 16 samples after the time they stand for.
//
// A new divisor takes effect at the next edge, as the timer reloads its count
// only at the end of a half cycle; switching on starts a high half cycle.
#include "platform/machine/synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double TimerHz = 1193181;
constexpr double Amplitude = 6500;  // about -14 dB of full scale
constexpr int KernelHalf = 16;      // samples on either side of an edge
constexpr int Oversample = 128;     // table steps per sample
constexpr double Cutoff = 0.40;     // of the sample rate: 17.6 kHz
constexpr int TableSize = 2 * KernelHalf * Oversample + 1;

// The band-limited unit step: the integral of a Blackman-windowed sinc with
// the cutoff above, from -KernelHalf to x, at x = -KernelHalf + k / Oversample.
struct StepTable {
    double Values[TableSize];
    StepTable() {
        double pulse[TableSize];
        for (int k = 0; k < TableSize; k++) {
            double x = -KernelHalf + static_cast<double>(k) / Oversample;
            double a = 2 * Cutoff * x;
            double sinc = x == 0 ? 1 : std::sin(M_PI * a) / (M_PI * a);
            double window = 0.42 + 0.5 * std::cos(M_PI * x / KernelHalf) +
                            0.08 * std::cos(2 * M_PI * x / KernelHalf);
            pulse[k] = sinc * window;
        }
        Values[0] = 0;
        for (int k = 1; k < TableSize; k++)
            Values[k] = Values[k - 1] + (pulse[k - 1] + pulse[k]) / 2;
        double total = Values[TableSize - 1];
        for (double& v : Values) v /= total;
    }
};

const StepTable& Steps() {
    static const StepTable table;
    return table;
}

// What the band-limited step differs from the ideal one at distance x
// (samples) after the edge.
double StepResidual(double x) {
    if (x <= -KernelHalf || x >= KernelHalf) return 0;
    double position = (x + KernelHalf) * Oversample;
    int k = std::min(static_cast<int>(position), TableSize - 2);
    double f = position - k;
    double smooth = Steps().Values[k] * (1 - f) + Steps().Values[k + 1] * f;
    return smooth - (x >= 0 ? 1 : 0);
}

float& PendingAt(SynthUnit& s, uint64_t n) {
    size_t i = static_cast<size_t>(n - s.Emitted);
    if (i >= s.Pending.size()) s.Pending.resize(i + 1, 0.0f);
    return s.Pending[i];
}

uint64_t CeilSample(double t) {
    return t <= 0 ? 0 : static_cast<uint64_t>(std::ceil(t));
}

// Samples before time t take the current level.
void FillTo(SynthUnit& s, double t) {
    uint64_t end = CeilSample(t);
    for (uint64_t n = s.Filled; n < end; n++) PendingAt(s, n) += static_cast<float>(s.Level);
    s.Filled = std::max(s.Filled, end);
}

void AddEdge(SynthUnit& s, double t, double height) {
    uint64_t first = std::max(s.Emitted, CeilSample(t - KernelHalf));
    uint64_t last = static_cast<uint64_t>(std::floor(t + KernelHalf));
    for (uint64_t n = first; n <= last; n++)
        PendingAt(s, n) += static_cast<float>(height * StepResidual(static_cast<double>(n) - t));
}

void Advance(SynthUnit& s, double to) {
    while (s.HalfPeriod > 0 && s.NextEdge <= to) {
        FillTo(s, s.NextEdge);
        AddEdge(s, s.NextEdge, -2 * s.Level);
        s.Level = -s.Level;
        if (s.NewHalfPeriod > 0) {
            s.HalfPeriod = s.NewHalfPeriod;
            s.NewHalfPeriod = 0;
        }
        s.NextEdge += s.HalfPeriod;
    }
    FillTo(s, to);
    s.Time = std::max(s.Time, to);
}

// Hands out the samples before end that no edge can change any more.
void Emit(SynthUnit& s, uint64_t end, std::vector<int16_t>& out) {
    double settled = s.Time - KernelHalf;
    uint64_t final = settled < 0 ? 0 : static_cast<uint64_t>(std::floor(settled)) + 1;
    end = std::min({end, final, s.Filled});
    if (end <= s.Emitted) return;
    size_t count = static_cast<size_t>(end - s.Emitted);
    for (size_t i = 0; i < count; i++) {
        double v = std::round(s.Pending[i]);
        out.push_back(static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)));
    }
    s.Pending.erase(s.Pending.begin(), s.Pending.begin() + static_cast<std::ptrdiff_t>(count));
    s.Emitted = end;
}

}  // namespace

double SynthTimeOf(uint64_t ticks) {
    // 44,100 samples a second in 7,000,000 ticks a second.
    return static_cast<double>(ticks) * 441.0 / 70000.0;
}

void SynthReset(SynthUnit& synth) {
    synth = SynthUnit{};
}

void SynthSet(SynthUnit& s, double at, bool on, uint16_t divisor) {
    at = std::max(at, s.Time);
    Advance(s, at);
    double half = on && divisor ? SynthRate * divisor / (2 * TimerHz) : 0;
    // A tone above the cutoff has nothing left once band-limited.
    if (half > 0 && 1 / (2 * half) >= Cutoff) half = 0;
    if (half == 0) {
        if (s.Level != 0) AddEdge(s, at, -s.Level);
        s.Level = 0;
        s.HalfPeriod = s.NewHalfPeriod = 0;
    } else if (s.HalfPeriod == 0) {
        AddEdge(s, at, Amplitude);
        s.Level = Amplitude;
        s.HalfPeriod = half;
        s.NewHalfPeriod = 0;
        s.NextEdge = at + half;
    } else {
        s.NewHalfPeriod = half;
    }
}

void SynthRender(SynthUnit& s, double to, std::vector<int16_t>& out) {
    Advance(s, to);
    Emit(s, UINT64_MAX, out);
}

void SynthFinish(SynthUnit& s, uint64_t end, std::vector<int16_t>& out) {
    Advance(s, std::max(s.Time, static_cast<double>(end) + KernelHalf));
    Emit(s, end, out);
}

bool SynthSilent(const SynthUnit& s) {
    if (s.Level != 0) return false;
    return std::all_of(s.Pending.begin(), s.Pending.end(),
                       [](float v) { return std::fabs(v) < 0.5f; });
}
