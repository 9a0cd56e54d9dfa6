// The choice of front end: one table, tried in order.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/host/host.h"

// Each front end's folder defines its entry, null with a message when this
// build or this host has none.
const HostFrontEnd* WindowFrontEnd(std::string& error);
const HostFrontEnd* TerminalFrontEnd(std::string& error);
const HostFrontEnd* HeadlessFrontEnd(std::string& error);
const HostFrontEnd* WebFrontEnd(std::string& error);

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

// The page of a browser build is always there; other builds pass over it.
bool Always() {
    return true;
}

// A run that nobody can see or type into is headless only when asked for.
bool Never() {
    return false;
}

struct FrontEndChoice {
    Display Kind;
    const HostFrontEnd* (*Entry)(std::string& error);
    bool (*AutoTakes)();  // whether the automatic choice takes it here
    bool FallBack;        // when it cannot start, say why and take the next that fits
};

constexpr FrontEndChoice FrontEnds[] = {
    {Display::Web, WebFrontEnd, Always, false},
    {Display::Window, WindowFrontEnd, GraphicalDisplay, true},
    {Display::Terminal, TerminalFrontEnd, TerminalThere, false},
    {Display::Headless, HeadlessFrontEnd, Never, false},
};

}  // namespace

const HostFrontEnd* OpenFrontEnd(Display want, const HostSetup& setup, std::string& notice,
                                 std::string& error) {
    if (want == Display::Window && !GraphicalDisplay()) {
        error = "no graphical display for --display=window (DISPLAY and WAYLAND_DISPLAY are unset)";
        return nullptr;
    }
    for (const FrontEndChoice& choice : FrontEnds) {
        if (want == Display::Auto ? !choice.AutoTakes() : want != choice.Kind) continue;
        const HostFrontEnd* front = choice.Entry(error);
        // The automatic choice passes over a front end this build lacks.
        if (!front && want == Display::Auto) {
            error.clear();
            continue;
        }
        if (front && front->Open(setup, error)) return front;
        if (!choice.FallBack) return nullptr;
        notice = error;
        error.clear();
        want = Display::Auto;
    }
    error = want == Display::Auto ? "no terminal or display: use --display=headless with --keys"
                                  : "no display can be opened";
    return nullptr;
}
