// The browser build has one front end: the page.
#include "platform/host/frontend.h"
#include "platform/host/web/web.h"

bool FrontEndOpen(std::string& error) {
    TheMachine.ActiveDisplay = Display::Web;
    return WebOpen(error);
}
void FrontEndPresent() { WebPresent(); }
void FrontEndWait(int64_t hostDeadlineNs) { WebWait(hostDeadlineNs); }
void FrontEndSpeaker() { WebSpeaker(); }
void FrontEndClose() { WebClose(); }
bool WindowFrontEndBuilt() { return false; }
