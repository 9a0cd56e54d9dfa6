// Power-on: the one machine record, the order in which its units start, and
// the machine's side of the front end: what it hands over and what it takes.
#include "platform/machine/machine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

Machine TheMachine;

namespace {

HostFrame Frame() {
    return HostFrame{&TheMachine.Video, ClockForHost()};
}

}  // namespace

void PresentScreen() {
    TheMachine.Host->Present(Frame());
}

void TakeHostInput(int64_t hostDeadlineNs) {
    Machine& m = TheMachine;
    HostInput input;
    input.Room = KeyboardPlaces - m.Keyboard.Count;
    input.Signal = &m.SignalSeen;
    m.Host->Wait(Frame(), hostDeadlineNs, input);
    for (int i = 0; i < input.KeyCount; i++) KeyboardPush(input.Keys[i].Char, input.Keys[i].Scan);
    for (int i = 0; i < input.Screenshots; i++) SaveNumberedScreenshot();
    if (input.HangUp && !m.SignalSeen) m.SignalSeen = SIGHUP;
    for (int i = 0; i < input.Breaks; i++) RaiseBreak();
}

bool PersonAtFrontEnd() {
    return TheMachine.Host->PersonAtIt;
}

void StartMachine(int argc, char** argv, const char* program) {
    if (TheMachine.Started) {
        // Powering on again (the tests do) starts from a clean machine.
        TheMachine.Halting = true;
        if (TheMachine.Host) TheMachine.Host->Close();
        SpeakerCloseOutputs();
        DosCloseAll();
    }
    TheMachine = Machine{};
    Machine& m = TheMachine;
    m.Opts.Program = program;
    std::string message;
    int parsed = ParseOptions(argc, argv, m.Opts, message);
    if (parsed == 1) {
        std::fputs(message.c_str(), stdout);
        std::exit(0);
    }
    auto fail = [&](const std::string& why) {
        TellUser(why);
        std::exit(2);
    };
    if (parsed == 2) fail(message);
    if (!ParseKeyScript(m.Opts.Keys, m.Script.Tokens, message)) fail(message);
    if (!DosMount(m.Opts.Drive, message)) fail(message);

    VideoPowerOn(m.Opts.AdapterKind, m.Opts.StartMode);
    if (!SpeakerOpenOutputs(message)) fail(message);
    // Only the real clock keeps machine time in step with a sound device; a
    // front end that shows the PC runs on it unless told otherwise.
    HostSetup setup{program, m.Opts.AdapterKind,
                    m.Opts.SoundOn && (!m.Opts.ClockGiven || m.Opts.Clock == ClockKind::Real)};
    std::string notice;
    m.Host = OpenFrontEnd(m.Opts.DisplayKind, setup, notice, message);
    if (!notice.empty()) TellUser(notice);
    if (!m.Host) fail(message);
    ClockKind clock = m.Host->PersonAtIt ? ClockKind::Real : ClockKind::Virtual;
    ClockStart(m.Opts.ClockGiven ? m.Opts.Clock : clock);
    m.Script.Active = !m.Host->PersonAtIt || !m.Opts.Keys.empty();
    InstallSignalHandlers();
    m.Started = true;
    ConsoleStart();
}
