// Power-on: the one machine record and the order in which its units start.
#include "platform/machine/machine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/frontend.h"

Machine TheMachine;

void StartMachine(int argc, char** argv, const char* program) {
    if (TheMachine.Started) {
        // Powering on again (the tests do) starts from a clean machine.
        TheMachine.Halting = true;
        FrontEndClose();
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
    std::string startFolder, startFile;
    if (!m.Opts.Path.empty() && !ResolveStartPath(m.Opts.Path, startFolder, startFile, message))
        fail(message);
    if (!DosMount(m.Opts.Drive, message, startFolder)) fail(message);
    if (!startFile.empty()) {
        m.Dos.StartFile = DosNameInCurrentDir(startFile);
        if (m.Dos.StartFile.empty())
            fail("cannot open " + m.Opts.Path + ": not listed in its folder");
    }

    VideoPowerOn(m.Opts.AdapterKind, m.Opts.StartMode);
    if (!SpeakerOpenOutputs(message)) fail(message);
    if (!FrontEndOpen(message)) fail(message);
    ClockKind clock = m.ActiveDisplay == Display::Headless ? ClockKind::Virtual : ClockKind::Real;
    ClockStart(m.Opts.ClockGiven ? m.Opts.Clock : clock);
    m.Script.Active = m.ActiveDisplay == Display::Headless || !m.Opts.Keys.empty();
    InstallSignalHandlers();
    m.Started = true;
    ConsoleStart();
}

ArtDialect ChosenDialect() {
    return TheMachine.Opts.Dialect;
}

String255 StartFileName() {
    return String255(TheMachine.Dos.StartFile.c_str());
}
