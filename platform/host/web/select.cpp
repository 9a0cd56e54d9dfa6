// The browser build has one front end: the page.
#include "platform/host/frontend.h"
#include "platform/host/web/web.h"

// With display=headless no one is at the page: the run ends as a headless
// run does, on the virtual clock, while the canvas still shows it.
bool FrontEndOpen(std::string& error) {
    TheMachine.ActiveDisplay =
        TheMachine.Opts.DisplayKind == Display::Headless ? Display::Headless : Display::Web;
    return WebOpen(error);
}
void FrontEndPresent() { WebPresent(); }
void FrontEndWait(int64_t hostDeadlineNs) { WebWait(hostDeadlineNs); }
void FrontEndSpeaker() { WebSpeaker(); }
void FrontEndClose() { WebClose(); }
bool WindowFrontEndBuilt() { return false; }
