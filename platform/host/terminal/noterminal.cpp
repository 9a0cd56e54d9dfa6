// The browser build has no terminal: asking for one says so.
#include "platform/host/host.h"

const HostFrontEnd* TerminalFrontEnd(std::string& error) {
    error = "this build has no terminal display (it runs in a browser)";
    return nullptr;
}
