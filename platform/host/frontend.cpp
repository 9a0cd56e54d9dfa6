// Picks the front end and forwards the machine's requests to it.
#include "platform/host/frontend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// An X or Wayland display, or a video driver chosen for SDL by hand (say the
// console's own, or the dummy driver of scripted runs).
bool GraphicalDisplay() {
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER");
}

// Standard input and output are a terminal, or the process has a controlling
// terminal to show the PC in while its output goes elsewhere.
bool TerminalThere() {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return true;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace

// auto: a window where a graphical display is, else the terminal, else
// nothing: a run that nobody can see or type into needs --display=headless.
bool FrontEndOpen(std::string& error) {
    Display want = TheMachine.Opts.DisplayKind;
    if (want == Display::Window && !GraphicalDisplay()) {
        error = "no graphical display for --display=window (DISPLAY and WAYLAND_DISPLAY are unset)";
        return false;
    }
    if (want == Display::Window ||
        (want == Display::Auto && WindowFrontEndBuilt() && GraphicalDisplay())) {
        if (WindowOpen(error)) {
            TheMachine.ActiveDisplay = Display::Window;
            return true;
        }
        // No window after all (say the fonts are missing): the next best display.
        TellUser(error);
        error.clear();
        want = Display::Auto;
    }
    if (want == Display::Auto) {
        if (!TerminalThere()) {
            error = "no terminal or display: use --display=headless with --keys";
            return false;
        }
        want = Display::Terminal;
    }
    TheMachine.ActiveDisplay = want;
    if (want == Display::Terminal) return TerminalOpen(error);
    return HeadlessOpen(error);
}

void FrontEndPresent() {
    switch (TheMachine.ActiveDisplay) {
        case Display::Headless: HeadlessPresent(); break;
        case Display::Terminal: TerminalPresent(); break;
        case Display::Window: WindowPresent(); break;
        default: break;
    }
}

void FrontEndWait(int64_t hostDeadlineNs) {
    switch (TheMachine.ActiveDisplay) {
        case Display::Headless: HeadlessWait(hostDeadlineNs); break;
        case Display::Terminal: TerminalWait(hostDeadlineNs); break;
        case Display::Window: WindowWait(hostDeadlineNs); break;
        default: break;
    }
}

void FrontEndSpeaker() {
    switch (TheMachine.ActiveDisplay) {
        case Display::Terminal: TerminalSpeaker(); break;
        case Display::Window: WindowSpeaker(); break;
        default: break;
    }
}

void FrontEndClose() {
    switch (TheMachine.ActiveDisplay) {
        case Display::Headless: HeadlessClose(); break;
        case Display::Terminal: TerminalClose(); break;
        case Display::Window: WindowClose(); break;
        default: break;
    }
}
