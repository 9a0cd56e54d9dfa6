// Xlib's errors for a window on an X display: a protocol error (the window
// destroyed from outside) or the connection lost (the server gone) sets a
// flag instead of Xlib's own exit, so the run can end in its orderly way.
#pragma once

#include <SDL.h>

// Watches the window's display when it is an X display; lost is set on the
// first error and stays set.
void WatchX11(SDL_Window* window, volatile bool* lost);
// A window system event: sets the flag when it says the window was destroyed.
void TakeX11Event(const SDL_SysWMmsg* message);
