#include "platform/host/window/xwatch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

// Xlib's handlers take no context: the flag of the one window.
volatile bool* Lost = nullptr;
::Window Watched = 0;

int OnError(Display*, XErrorEvent*) {
    if (Lost) *Lost = true;
    return 0;
}

int OnConnectionLost(Display*) {
    if (Lost) *Lost = true;
    return 0;
}

// Returning keeps the process alive: Xlib's own exit is not taken, and the
// lost connection answers every later call at once.
void OnConnectionLostExit(Display*, void*) {}

}  // namespace

void WatchX11(SDL_Window* window, volatile bool* lost) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Lost = lost;
    Watched = info.info.x11.window;
    // The window system's own events come through, for the window's destruction.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    XSetErrorHandler(OnError);
    XSetIOErrorHandler(OnConnectionLost);
    XSetIOErrorExitHandler(info.info.x11.display, OnConnectionLostExit, nullptr);
}

void TakeX11Event(const SDL_SysWMmsg* message) {
    if (!Lost || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& e = message->msg.x11.event;
    if (e.type == DestroyNotify && e.xdestroywindow.window == Watched) *Lost = true;
}
