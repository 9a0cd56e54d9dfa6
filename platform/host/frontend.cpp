// Picks the front end and forwards the machine's requests to it.
#include "platform/host/frontend.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool GraphicalDisplay() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

}  // namespace

bool FrontEndOpen(std::string& error) {
    Display want = TheMachine.Opts.DisplayKind;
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
    if (want == Display::Auto)
        want =
            isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? Display::Terminal : Display::Headless;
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
