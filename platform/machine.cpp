// Power-on: the one machine record and the order in which its units start.
#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/frontend.h"

Machine TheMachine;

void StartMachine(int argc, char** argv, const char* program) {
    if (TheMachine.Started) {
        // Powering on again (the tests do) starts from a clean machine.
        TheMachine.Halting = true;
        FrontEndClose();
        SpeakerCloseOutputs();
        DosCloseAll();
        VideoFileAbort(TheMachine.Record.File);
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
        std::fprintf(stderr, "%s: %s\n", program, why.c_str());
        std::exit(2);
    };
    if (parsed == 2) fail(message);
    if (!ParseKeyScript(m.Opts.Keys, m.Script.Tokens, message)) fail(message);
    if (!DosMount(m.Opts.Drive, message)) fail(message);

    VideoPowerOn(m.Opts.AdapterKind, m.Opts.StartMode);
    SpeakerOpenOutputs();
    if ((!m.Opts.SpeakerLog.empty() && !m.Speaker.Log) || (!m.Opts.Wav.empty() && !m.Speaker.Wav))
        fail("cannot write " +
             (!m.Speaker.Log && !m.Opts.SpeakerLog.empty() ? m.Opts.SpeakerLog : m.Opts.Wav));
    if (!m.Opts.Record.empty() && !RecordOpen(message)) fail(message);
    if (!FrontEndOpen(message)) {
        VideoFileAbort(m.Record.File);
        fail(message);
    }
    // Progress goes to a terminal on stderr that no front end draws on.
    if (m.ActiveDisplay == Display::Terminal) m.Record.Progress = false;
    ClockKind clock = m.ActiveDisplay == Display::Headless ? ClockKind::Virtual : ClockKind::Real;
    ClockStart(m.Opts.ClockGiven ? m.Opts.Clock : clock);
    m.Script.Active = m.ActiveDisplay == Display::Headless || !m.Opts.Keys.empty();
    InstallSignalHandlers();
    m.Started = true;
    ConsoleStart();
}
