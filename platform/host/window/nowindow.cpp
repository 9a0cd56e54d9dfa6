// A build without SDL2 has no window: asking for one says so, and the
// automatic choice goes on to the terminal.
#include "platform/host/host.h"

const HostFrontEnd* WindowFrontEnd(std::string& error) {
    error = "this build has no window display (SDL2 was not found when it was built)";
    return nullptr;
}
