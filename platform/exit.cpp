// Every end of a program goes through here: normal exit, Ctrl-Break, a
// runtime error, a host signal, the end of a key script. The dump and the
// speaker outputs are written, the front end gives the host terminal back,
// and the final text screen is left in the terminal, top row to cursor row,
// the way DOS leaves a program's last screen at the prompt.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/frontend.h"
#include "platform/machine.h"

namespace {

// PC colours 0-7 in the order of the ANSI colour numbers.
constexpr int AnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A row all in plain light grey on black is left in the terminal's own
// colours; a row with any other attribute keeps the colours of all its cells,
// so that a coloured banner stays as it was and readable on any background.
// The cursor row counts only when something stands on it: the shell's prompt
// comes where the cursor was, as DOS's would.
void PrintFinalScreen() {
    const VideoUnit& v = TheMachine.Video;
    if (v.Mode == 0x13) return;
    bool colour = isatty(STDOUT_FILENO);
    std::string out;
    for (int y = 0; y <= v.CursorY && y < v.Rows; y++) {
        const TextCell* row = &CellAt(v, 0, y);
        int last = TextColumns - 1;
        while (last >= 0 && row[last].Char == ' ' && (row[last].Attr & 0x70) == 0) last--;
        if (y == v.CursorY && last < 0) break;
        bool plain = true;
        for (int x = 0; x <= last; x++) plain = plain && row[x].Attr == 0x07;
        int attr = -1;
        for (int x = 0; x <= last; x++) {
            if (colour && !plain && row[x].Attr != attr) {
                attr = row[x].Attr;
                int fg = attr & 15, bg = (attr >> 4) & 7;
                out += "\x1b[0;" +
                       std::to_string(fg >= 8 ? 90 + AnsiOfPc[fg - 8] : 30 + AnsiOfPc[fg]) + ";" +
                       std::to_string(40 + AnsiOfPc[bg]) + (attr & 0x80 ? ";5m" : "m");
            }
            out += Cp437ToUtf8(row[x].Char);
        }
        if (attr >= 0) out += "\x1b[0m";
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void Finish(int exitCode, const std::string& message) {
    Machine& m = TheMachine;
    if (m.Halting) _exit(exitCode);
    m.Halting = true;
    if (m.Started) {
        if (!m.Opts.Dump.empty() && !WriteScreenDump(m.Opts.Dump))
            std::fprintf(stderr, "%s: cannot write %s\n", m.Opts.Program.c_str(),
                         m.Opts.Dump.c_str());
        if (!m.Opts.Screenshot.empty()) {
            std::string error;
            if (!WriteScreenshot(m.Opts.Screenshot, error))
                std::fprintf(stderr, "%s: %s\n", m.Opts.Program.c_str(), error.c_str());
        }
        std::string recordError;
        if (!RecordFinish(recordError)) {
            std::fprintf(stderr, "%s: %s\n", m.Opts.Program.c_str(), recordError.c_str());
            if (exitCode == 0 || exitCode == 3) exitCode = 1;
        }
        FrontEndClose();
        SpeakerCloseOutputs();
        DosCloseAll();
        PrintFinalScreen();
    }
    if (!message.empty()) std::fprintf(stderr, "%s: %s\n", m.Opts.Program.c_str(), message.c_str());
    std::fflush(stderr);
    std::exit(exitCode);
}

void OnSignal(int signal) {
    TheMachine.SignalSeen = signal;
}

}  // namespace

void InstallSignalHandlers() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) sigaction(s, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

void Halt(int exitCode) {
    Finish(exitCode, "");
}

void RuntimeError(int code, const char* message) {
    Finish(code, message);
}

void EndScriptedRun(const char* why) {
    Finish(3, why);
}
