// Picks the front end and forwards the machine's requests to it.
#include "platform/frontend.h"

#include <unistd.h>

#include <cstdlib>

bool WindowFrontEndBuilt() {
    return false;
}

bool FrontEndOpen(std::string& error) {
    Display want = TheMachine.Opts.DisplayKind;
    if (want == Display::Auto) want = Display::Headless;
    if (want != Display::Headless) {
        error = "this build has no terminal or window display yet; use --display=headless";
        return false;
    }
    TheMachine.ActiveDisplay = Display::Headless;
    return HeadlessOpen(error);
}

void FrontEndPresent() {
    switch (TheMachine.ActiveDisplay) {
        case Display::Headless: HeadlessPresent(); break;
        default: break;
    }
}

void FrontEndWait(int64_t hostDeadlineNs) {
    switch (TheMachine.ActiveDisplay) {
        case Display::Headless: HeadlessWait(hostDeadlineNs); break;
        default: break;
    }
}

void FrontEndSpeaker() {}

void FrontEndClose() {
    switch (TheMachine.ActiveDisplay) {
        case Display::Headless: HeadlessClose(); break;
        default: break;
    }
}

bool WriteScreenshot(const std::string& path, std::string& error) {
    error = "cannot write " + path + ": screenshots come with the window display";
    return false;
}
