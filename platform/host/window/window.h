// The window front end's state record.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/host/host.h"
#include "platform/host/render.h"
#include "platform/host/window/module.h"

struct WindowState {
    HostSetup Setup;
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Picture = nullptr;  // the card's picture, one texel a dot
    SDL_Texture* Scaled = nullptr;   // the picture at whole multiples, to be smoothed down
    int ScaledWidth = 0, ScaledHeight = 0;
    ScreenImage Image;
    bool FullScreen = false;
    bool Dirty = true;                 // the screen changed since the picture shown
    uint64_t ShownFrame = UINT64_MAX;  // retrace count when the picture was drawn
    uint64_t BlinkPeriod = 0;          // frames between flips of what the picture shows, 0 for none
    uint64_t ShownPhase = 0;           // ShownFrame / BlinkPeriod
    bool KeyArrived = false;           // input came in during this wait
    bool SkipText = false;             // the key just pressed was taken as a key, not as text
    uint8_t LastScan = 0;              // scan code of the key just pressed, for its text
    // Ctrl held as of the event being handled: SDL's own modifier state is
    // already that of the last event read from the display, which may be
    // Ctrl's release after a quick Ctrl+click.
    bool CtrlHeld = false;
    bool PointerOnLink = false;  // the pointer is over a linked cell, and shown as a hand
    SDL_Cursor* Hand = nullptr;  // that pointer, made when first needed
    std::string ShownTitle;      // the program's title shown, empty for the first one
    // The X server went away or the window was destroyed from outside: the
    // run ends like a hang-up, and nothing more is asked of the display.
    volatile bool DisplayLost = false;
};
