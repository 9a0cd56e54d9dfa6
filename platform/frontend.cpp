// Picks the front end and forwards the machine's requests to it.
#include "platform/frontend.h"

#include <unistd.h>

#include <cstdlib>

bool WindowFrontEndBuilt() {
    return false;
}

bool FrontEndOpen(std::string& error) {
    Display want = TheMachine.Opts.DisplayKind;
    if (want == Display::Auto)
        want = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? Display::Terminal : Display::Headless;
    if (want == Display::Window) {
        error = "this build has no window display; use --display=terminal or headless";
        return false;
    }
    TheMachine.ActiveDisplay = want;
    if (want == Display::Terminal) return TerminalOpen(error);
    return HeadlessOpen(error);
}

void FrontEndPresent() {
    switch (TheMachine.ActiveDisplay) {
        case Display::Headless: HeadlessPresent(); break;
        case Display::Terminal: TerminalPresent(); break;
        default: break;
    }
}

void FrontEndWait(int64_t hostDeadlineNs) {
    switch (TheMachine.ActiveDisplay) {
        case Display::Headless: HeadlessWait(hostDeadlineNs); break;
        case Display::Terminal: TerminalWait(hostDeadlineNs); break;
        default: break;
    }
}

void FrontEndSpeaker() {
    if (TheMachine.ActiveDisplay == Display::Terminal) TerminalSpeaker();
}

void FrontEndClose() {
    switch (TheMachine.ActiveDisplay) {
        case Display::Headless: HeadlessClose(); break;
        case Display::Terminal: TerminalClose(); break;
        default: break;
    }
}

bool WriteScreenshot(const std::string& path, std::string& error) {
    error = "cannot write " + path + ": screenshots come with the window display";
    return false;
}
