// The run as a video: at every retrace the card's picture as it is at that
// machine time, and the speaker rendered by the same synthesiser as the WAV
// file, both on the machine's clock, so that they keep together whatever the
// front end and however fast the host runs the machine. On the virtual clock
// a headless run records as fast as it goes; beside the terminal or the
// window the frames follow the real clock.
//
// A long recording shows its progress on stderr when stderr is a terminal
// that no front end draws on: the machine time recorded, against the time
// limit when there is one, with an estimate of the host time left.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "platform/machine/machine.h"

namespace {

constexpr int64_t ProgressEveryNs = 250000000;

RecordUnit& Rec() {
    return TheMachine.Record;
}

// A recording that failed ends the run: the unfinished file is dropped.
[[noreturn]] void FailRun() {
    RecordUnit& r = Rec();
    ReportOutputFailure(r.File.Error);
    r.Active = false;
    VideoFileAbort(r.File);
    Halt(OutputFailedStatus);
}

bool HandSamples(uint64_t to) {
    RecordUnit& r = Rec();
    if (!VideoFormatHasSound(r.File.Format)) return true;
    r.Samples.clear();
    SynthRender(r.Synth, SynthTimeOf(to), r.Samples);
    return VideoFileSamples(r.File, r.Samples.data(), r.Samples.size());
}

// A text screen looks the same until it changes or a blink phase turns (the
// cursor's every 8 retraces, the text's every 16); the frame buffer and the
// CGA's snow change without telling, so they are drawn at every retrace.
bool NeedsDrawing(uint64_t retrace) {
    RecordUnit& r = Rec();
    const VideoUnit& v = TheMachine.Video;
    uint64_t phase = retrace / 8 % 4;
    bool same = r.Drawn && v.Mode != GraphicsMode && v.Kind != Adapter::Cga &&
                r.DrawnGeneration == v.Generation && r.DrawnPhase == phase;
    r.Drawn = true;
    r.DrawnGeneration = v.Generation;
    r.DrawnPhase = phase;
    return !same;
}

bool CatchUp(uint64_t now) {
    RecordUnit& r = Rec();
    for (; r.NextRetrace * TicksPerRetrace <= now; r.NextRetrace++) {
        uint64_t at = r.NextRetrace * TicksPerRetrace;
        if (NeedsDrawing(r.NextRetrace)) {
            std::string error;
            if (!RenderScreen(TheMachine.Video, at, r.Image, error)) {
                r.File.Error = "cannot record " + r.File.Path + ": " + error;
                return false;
            }
        }
        if (!HandSamples(at) ||
            !VideoFileFrame(r.File, r.Image.Rgb.data(), r.Image.Width, r.Image.Height, at))
            return false;
    }
    return true;
}

void ShowProgress(uint64_t now, bool last) {
    RecordUnit& r = Rec();
    int64_t host = HostNowNs();
    if (!r.Progress || (!last && host - r.LastProgressNs < ProgressEveryNs)) return;
    r.LastProgressNs = host;
    double done = static_cast<double>(now) / TicksPerSecond;
    char text[160];
    uint64_t limit = MachineTimeLimit();
    if (last) {
        std::snprintf(text, sizeof text, "recorded %.1f s of machine time", done);
    } else if (limit == NoDeadline || now == 0) {
        std::snprintf(text, sizeof text, "recording: %.1f s of machine time", done);
    } else {
        double total = static_cast<double>(limit) / TicksPerSecond;
        double elapsed = static_cast<double>(host - r.StartNs) / 1e9;
        std::snprintf(text, sizeof text,
                      "recording: %.1f s of %.1f s of machine time, about %.0f s left", done, total,
                      elapsed * (total - done) / done);
    }
    // Each line is written over the last, blanks covering what was longer.
    std::string line = std::string("\r") + text;
    size_t length = line.size();
    if (length < r.ProgressLength) line.append(r.ProgressLength - length, ' ');
    r.ProgressLength = length;
    if (last) line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

bool RecordOpen(std::string& error) {
    RecordUnit& r = Rec();
    if (!VideoFileOpen(r.File, TheMachine.Opts.Record, error)) return false;
    uint8_t colours[256][3];
    DacColours(TheMachine.Video, colours);
    VideoFileCommonColours(r.File, colours, 256);
    SynthReset(r.Synth);
    r.Active = true;
    r.NextRetrace = 0;
    r.StartNs = r.LastProgressNs = HostNowNs();
    r.Progress = isatty(STDERR_FILENO);
    return true;
}

void RecordCatchUp(uint64_t now) {
    RecordUnit& r = Rec();
    if (!r.Active) return;
    if (!CatchUp(now)) FailRun();
    ShowProgress(now, false);
}

void RecordSpeaker(uint64_t now, bool on, uint16_t divisor) {
    RecordUnit& r = Rec();
    if (!r.Active || !VideoFormatHasSound(r.File.Format)) return;
    if (!HandSamples(now)) FailRun();
    SynthSet(r.Synth, SynthTimeOf(now), on, divisor);
}

bool RecordFinish(std::string& error) {
    RecordUnit& r = Rec();
    if (!r.Active) return true;
    uint64_t end = MachineNow();
    // Frames up to the end itself (the one at the end is not shown), and the
    // sound to the end.
    r.Active = false;
    bool ok = CatchUp(end) && HandSamples(end);
    r.Samples.clear();
    if (VideoFormatHasSound(r.File.Format))
        SynthFinish(r.Synth, end * SynthRate / TicksPerSecond, r.Samples);
    ok = ok && VideoFileSamples(r.File, r.Samples.data(), r.Samples.size()) &&
         VideoFileFinish(r.File, end, error);
    if (!ok) {
        if (error.empty()) error = r.File.Error;
        VideoFileAbort(r.File);
    }
    if (r.Progress) ShowProgress(end, true);
    return ok;
}
