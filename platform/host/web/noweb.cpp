// Only the browser build has the page: a native build passes over it.
#include "platform/host/host.h"

const HostFrontEnd* WebFrontEnd(std::string& error) {
    error = "this build has no browser display (make web builds it)";
    return nullptr;
}
