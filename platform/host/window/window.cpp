// The window front end: the PC's monitor, keyboard and speaker in an SDL
// window. The card's picture (render.cpp) is shown at whole multiples of its
// dots across and stretched to a 4:3 screen, as a monitor shows 720x400 or
// 320x200; the window can be resized, and Alt+Enter switches to full screen.
// A new picture is shown at most once a retrace of the machine's 70 Hz clock,
// and again when the blink or cursor phase flips. Waiting sleeps in SDL's
// event wait until the deadline, so an idle menu costs next to nothing.
//
// Keys become the PC's (character, scan code) pairs with Shift, Ctrl and
// Alt; printable text comes from SDL's text input so the host keyboard
// layout holds. Ctrl+C and Ctrl+Break raise Ctrl-Break. Closing the window
// is taken like a hang-up of the terminal. Print Screen saves a screenshot
// in the current folder.
//
// The speaker plays through the host's sound device (audio.cpp).
//
// Only a video driver that shows something is taken (X11, Wayland, the
// console's KMS/DRM), unless SDL_VIDEODRIVER names one: with no display
// SDL would otherwise fall back to an invisible offscreen window. Under X a
// lost server or a window destroyed from outside ends the run like closing
// the window, instead of Xlib's own exit, so the outputs are still written.
#include "platform/host/window/window.h"

#include <SDL.h>
#include <glob.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/host/host.h"
#include "platform/host/render.h"
#include "platform/host/window/audio.h"
#include "platform/host/window/xwatch.h"
#include "platform/machine/cp437.h"
#include "platform/machine/pckeys.h"

namespace {

// The window's record while it is open.
WindowState* Open = nullptr;

WindowState& Win() {
    return *Open;
}

uint64_t TicksNow(const HostFrame& f) {
    return MachineTicksAt(f.Clock, HostNowNs());
}

// ---- Picture ------------------------------------------------------------------

// Whether the picture changes with the blink phases: a visible cursor flips
// every 8 frames, blinking text every 16.
uint64_t BlinkPeriodOf(const VideoUnit& v) {
    if (IsGraphicsMode(v.Mode)) return 0;
    if (!(v.CursorStart & 0x20) && v.CursorY < v.Rows) return 8;
    for (int i = 0; v.BlinkEnabled && i < v.Rows * TextColumns; i++)
        if (CellAt(v, i % TextColumns, i / TextColumns).Attr & 0x80) return 16;
    return 0;
}

// Where the screen stands in the window's output: the widest whole multiple
// of the picture (width dots across) whose 4:3 screen fits, centred.
SDL_Rect ScreenRect(int outWidth, int outHeight, int width) {
    int scale = std::min(outWidth / width, outHeight * 4 / 3 / width);
    SDL_Rect screen{};
    if (scale >= 1) {
        screen.w = scale * width;
        screen.h = scale * width * 3 / 4;
    } else {
        screen.w = std::min(outWidth, outHeight * 4 / 3);
        screen.h = screen.w * 3 / 4;
    }
    screen.x = (outWidth - screen.w) / 2;
    screen.y = (outHeight - screen.h) / 2;
    return screen;
}

void Draw() {
    WindowState& w = Win();
    SDL_SetRenderTarget(w.Renderer, nullptr);
    SDL_SetRenderDrawColor(w.Renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.Renderer);
    int outWidth = 0, outHeight = 0;
    SDL_GetRendererOutputSize(w.Renderer, &outWidth, &outHeight);
    int width = w.Image.Width, height = w.Image.Height;
    if (!w.Picture || width == 0 || outWidth <= 0 || outHeight <= 0) {
        SDL_RenderPresent(w.Renderer);
        return;
    }
    const SDL_Rect screen = ScreenRect(outWidth, outHeight, width);
    const int scale = std::min(outWidth / width, outHeight * 4 / 3 / width);

    // Dots are widened by whole multiples and lines by the least whole
    // multiple that reaches the screen's height, then smoothed down to it:
    // sharp dots, even lines.
    int across = std::max(1, scale), down = (screen.h + height - 1) / height;
    if (SDL_RenderTargetSupported(w.Renderer) &&
        (w.ScaledWidth != across * width || w.ScaledHeight != down * height || !w.Scaled)) {
        if (w.Scaled) SDL_DestroyTexture(w.Scaled);
        w.ScaledWidth = across * width;
        w.ScaledHeight = down * height;
        w.Scaled = SDL_CreateTexture(w.Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                     w.ScaledWidth, w.ScaledHeight);
        if (w.Scaled) SDL_SetTextureScaleMode(w.Scaled, SDL_ScaleModeLinear);
    }
    if (w.Scaled && SDL_SetRenderTarget(w.Renderer, w.Scaled) == 0) {
        SDL_RenderCopy(w.Renderer, w.Picture, nullptr, nullptr);
        SDL_SetRenderTarget(w.Renderer, nullptr);
        SDL_RenderCopy(w.Renderer, w.Scaled, nullptr, &screen);
    } else {
        SDL_RenderCopy(w.Renderer, w.Picture, nullptr, &screen);
    }
    SDL_RenderPresent(w.Renderer);
}

void PointAt(int windowX, int windowY, const VideoUnit* video);

void Show(const HostFrame& f, uint64_t ticks) {
    WindowState& w = Win();
    uint64_t frame = RetracesBegun(ticks);
    int oldWidth = w.Image.Width, oldHeight = w.Image.Height;
    RenderScreen(*f.Video, ticks, w.Image);
    if (!w.Picture || w.Image.Width != oldWidth || w.Image.Height != oldHeight) {
        if (w.Picture) SDL_DestroyTexture(w.Picture);
        w.Picture = SDL_CreateTexture(w.Renderer, SDL_PIXELFORMAT_RGB24,
                                      SDL_TEXTUREACCESS_STREAMING, w.Image.Width, w.Image.Height);
        if (w.Picture) SDL_SetTextureScaleMode(w.Picture, SDL_ScaleModeNearest);
    }
    if (w.Picture) SDL_UpdateTexture(w.Picture, nullptr, w.Image.Rgb.data(), w.Image.Width * 3);
    w.Dirty = false;
    w.ShownFrame = frame;
    w.BlinkPeriod = BlinkPeriodOf(*f.Video);
    w.ShownPhase = w.BlinkPeriod ? frame / w.BlinkPeriod : 0;
    Draw();
    // What is under a pointer that stands still may have changed.
    if (SDL_GetMouseFocus() == w.Window) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        PointAt(x, y, f.Video);
    }
}

void ShowIfDue(const HostFrame& f) {
    if (Win().DisplayLost) return;
    WindowState& w = Win();
    uint64_t ticks = TicksNow(f), frame = RetracesBegun(ticks);
    if (w.Dirty ? frame != w.ShownFrame : w.BlinkPeriod && frame / w.BlinkPeriod != w.ShownPhase)
        Show(f, ticks);
}

// Host time of the next moment the picture should be drawn again.
int64_t NextShowNs(const HostFrame& f) {
    WindowState& w = Win();
    uint64_t frame = RetracesBegun(TicksNow(f));
    uint64_t next = UINT64_MAX;
    if (w.Dirty)
        next = frame + 1;
    else if (w.BlinkPeriod)
        next = (frame / w.BlinkPeriod + 1) * w.BlinkPeriod;
    return next == UINT64_MAX ? INT64_MAX : HostNsAt(f.Clock, next * TicksPerRetrace);
}

// ---- Keys -----------------------------------------------------------------------

struct PcKey {
    uint8_t Char, Scan;
};

// A key's codes alone, with Shift, with Ctrl and with Alt.
struct NamedKey {
    SDL_Keycode Sym;
    PcKey Plain, Shift, Ctrl, Alt;
};

constexpr NamedKey NamedKeys[] = {
    {SDLK_ESCAPE, {0x1B, 0x01}, {0x1B, 0x01}, {0x1B, 0x01}, {0, 0x01}},
    {SDLK_RETURN, {0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, {0, 0x1C}},
    {SDLK_KP_ENTER, {0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, {0, 0x1C}},
    {SDLK_BACKSPACE, {0x08, 0x0E}, {0x08, 0x0E}, {0x7F, 0x0E}, {0, 0x0E}},
    {SDLK_TAB, {0x09, 0x0F}, {0, 0x0F}, {0, 0x94}, {0, 0xA5}},
};

// The keypad's keys without Num Lock: the editing keys they are labelled with.
constexpr SDL_Keycode KeypadKeys[][2] = {
    {SDLK_KP_7, SDLK_HOME},        {SDLK_KP_8, SDLK_UP},       {SDLK_KP_9, SDLK_PAGEUP},
    {SDLK_KP_4, SDLK_LEFT},        {SDLK_KP_6, SDLK_RIGHT},    {SDLK_KP_1, SDLK_END},
    {SDLK_KP_2, SDLK_DOWN},        {SDLK_KP_3, SDLK_PAGEDOWN}, {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
};

// The extended keys, whose codes are the PC's table.
struct ExtendedSym {
    SDL_Keycode Sym;
    PcExtendedKey Key;
};
constexpr ExtendedSym ExtendedSyms[] = {
    {SDLK_UP, KeyUp},      {SDLK_DOWN, KeyDown},  {SDLK_LEFT, KeyLeft},   {SDLK_RIGHT, KeyRight},
    {SDLK_HOME, KeyHome},  {SDLK_END, KeyEnd},    {SDLK_PAGEUP, KeyPgUp}, {SDLK_PAGEDOWN, KeyPgDn},
    {SDLK_INSERT, KeyIns}, {SDLK_DELETE, KeyDel}, {SDLK_F1, KeyF1},       {SDLK_F2, KeyF2},
    {SDLK_F3, KeyF3},      {SDLK_F4, KeyF4},      {SDLK_F5, KeyF5},       {SDLK_F6, KeyF6},
    {SDLK_F7, KeyF7},      {SDLK_F8, KeyF8},      {SDLK_F9, KeyF9},       {SDLK_F10, KeyF10},
    {SDLK_F11, KeyF11},    {SDLK_F12, KeyF12},
};

// The PC scan code of the key at a physical position, 0 when it has none.
uint8_t ScanOfPosition(SDL_Scancode position) {
    if (position >= SDL_SCANCODE_A && position <= SDL_SCANCODE_Z)
        return LetterScans[position - SDL_SCANCODE_A];
    if (position >= SDL_SCANCODE_1 && position <= SDL_SCANCODE_0)
        return static_cast<uint8_t>(0x02 + (position - SDL_SCANCODE_1));
    if (position >= SDL_SCANCODE_KP_1 && position <= SDL_SCANCODE_KP_9) {
        constexpr uint8_t Keypad[9] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        return Keypad[position - SDL_SCANCODE_KP_1];
    }
    switch (position) {
        case SDL_SCANCODE_SPACE: return 0x39;
        case SDL_SCANCODE_MINUS: return 0x0C;
        case SDL_SCANCODE_EQUALS: return 0x0D;
        case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
        case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH: return 0x2B;
        case SDL_SCANCODE_SEMICOLON: return 0x27;
        case SDL_SCANCODE_APOSTROPHE: return 0x28;
        case SDL_SCANCODE_GRAVE: return 0x29;
        case SDL_SCANCODE_COMMA: return 0x33;
        case SDL_SCANCODE_PERIOD: return 0x34;
        case SDL_SCANCODE_SLASH:
        case SDL_SCANCODE_KP_DIVIDE: return 0x35;
        case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
        case SDL_SCANCODE_KP_MINUS: return 0x4A;
        case SDL_SCANCODE_KP_PLUS: return 0x4E;
        case SDL_SCANCODE_KP_0: return 0x52;
        case SDL_SCANCODE_KP_PERIOD: return 0x53;
        case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
        default: return 0;
    }
}

void Push(HostInput& input, PcKey key) {
    input.Add(key.Char, key.Scan);
    Win().KeyArrived = true;
}

void OnKeyDown(const SDL_Keysym& k, HostInput& input) {
    WindowState& w = Win();
    bool shift = k.mod & KMOD_SHIFT, ctrl = k.mod & KMOD_CTRL, alt = k.mod & KMOD_LALT;
    w.SkipText = false;
    w.LastScan = ScanOfPosition(k.scancode);
    SDL_Keycode sym = k.sym;

    if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
        w.FullScreen = !w.FullScreen;
        SDL_SetWindowFullscreen(w.Window, w.FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SDL_ShowCursor(w.FullScreen ? SDL_DISABLE : SDL_ENABLE);  // a PC screen has no pointer
        w.SkipText = true;
        return;
    }
    if (sym == SDLK_PRINTSCREEN) {
        input.Screenshots++;
        w.KeyArrived = true;
        return;
    }
    if (ctrl && (sym == SDLK_PAUSE || sym == SDLK_c)) {
        w.SkipText = true;
        w.KeyArrived = true;
        input.Breaks++;
        return;
    }
    if (!(k.mod & KMOD_NUM))
        for (const auto& pair : KeypadKeys)
            if (sym == pair[0]) sym = pair[1];
    for (const NamedKey& named : NamedKeys) {
        if (named.Sym != sym) continue;
        Push(input, alt ? named.Alt : ctrl ? named.Ctrl : shift ? named.Shift : named.Plain);
        return;
    }
    for (const ExtendedSym& e : ExtendedSyms) {
        if (e.Sym != sym) continue;
        const PcExtendedKeyInfo& k = ExtendedKeys[e.Key];
        Push(input, {0, alt ? k.Alt : ctrl ? k.Ctrl : shift ? k.Shift : k.Plain});
        return;
    }
    if (!ctrl && !alt) return;  // printable keys arrive as text
    w.SkipText = true;
    if (sym >= SDLK_a && sym <= SDLK_z) {
        uint8_t scan = LetterScans[sym - SDLK_a];
        Push(input, alt ? PcKey{0, scan} : PcKey{static_cast<uint8_t>(sym - SDLK_a + 1), scan});
    } else if (alt && sym >= SDLK_1 && sym <= SDLK_9) {
        Push(input, {0, static_cast<uint8_t>(0x78 + (sym - SDLK_1))});
    } else if (alt && sym == SDLK_0) {
        Push(input, {0, 0x81});
    } else if (ctrl && sym == SDLK_LEFTBRACKET) {
        Push(input, {0x1B, 0x1A});
    } else {
        w.SkipText = false;
    }
}

void OnText(const char* text, HostInput& input) {
    WindowState& w = Win();
    if (w.SkipText) {
        w.SkipText = false;
        return;
    }
    for (std::string_view rest = text; !rest.empty();) {
        Utf8Char u = DecodeUtf8(rest);
        rest.remove_prefix(std::max<size_t>(1, std::min(u.Length, rest.size())));
        int b = u.What == Utf8Char::Char ? UnicodeToCp437(u.CodePoint) : -1;
        if (b > 0) Push(input, {static_cast<uint8_t>(b), w.LastScan});
    }
}

// ---- Links --------------------------------------------------------------------

// The desktop's opener on the URI, as one argument and no shell, in a
// grandchild so that nothing waits for it or is left unreaped.
void OpenLink(const std::string& uri) {
    if (!OpenableLink(uri)) return;
    const pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            const char* argv[] = {"xdg-open", uri.c_str(), nullptr};
            execvp(argv[0], const_cast<char* const*>(argv));
        }
        _exit(0);
    }
    if (child > 0) waitpid(child, nullptr, 0);
}

// The link on the cell under a point of the window (in the window's own
// coordinates), or nullptr; only a link that may be opened counts.
const std::string* LinkUnder(int windowX, int windowY, const VideoUnit* video) {
    WindowState& w = Win();
    if (video == nullptr || w.Image.Width == 0 || video->Rows <= 0) return nullptr;
    int windowWidth = 0, windowHeight = 0, outWidth = 0, outHeight = 0;
    SDL_GetWindowSize(w.Window, &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(w.Renderer, &outWidth, &outHeight);
    if (windowWidth <= 0 || windowHeight <= 0 || outWidth <= 0 || outHeight <= 0) return nullptr;
    const SDL_Rect screen = ScreenRect(outWidth, outHeight, w.Image.Width);
    if (screen.w <= 0 || screen.h <= 0) return nullptr;
    // The point in output pixels, then in cells.
    const int64_t x = int64_t{windowX} * outWidth / windowWidth - screen.x;
    const int64_t y = int64_t{windowY} * outHeight / windowHeight - screen.y;
    if (x < 0 || y < 0 || x >= screen.w || y >= screen.h) return nullptr;
    const int column = static_cast<int>(x * TextColumns / screen.w);
    const int row = static_cast<int>(y * video->Rows / screen.h);
    const std::string* uri = LinkAt(*video, column, row);
    return uri != nullptr && OpenableLink(*uri) ? uri : nullptr;
}

// A Ctrl+click on a linked cell opens the link; a click alone does nothing.
void OnClick(const SDL_MouseButtonEvent& b, const VideoUnit* video) {
    if (b.button != SDL_BUTTON_LEFT || !Win().CtrlHeld) return;
    if (const std::string* uri = LinkUnder(b.x, b.y, video)) OpenLink(*uri);
}

// Over a linked cell the pointer is a hand, as over a link in a browser, so
// that a link can be told from the art around it.
void PointAt(int windowX, int windowY, const VideoUnit* video) {
    WindowState& w = Win();
    const bool onLink = LinkUnder(windowX, windowY, video) != nullptr;
    if (onLink == w.PointerOnLink) return;
    w.PointerOnLink = onLink;
    if (onLink && w.Hand == nullptr) w.Hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    SDL_SetCursor(onLink && w.Hand != nullptr ? w.Hand : SDL_GetDefaultCursor());
}

void PumpEvents(HostInput& input, const VideoUnit* video) {
    SDL_Event e;
    while (!Win().DisplayLost && SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN: OnClick(e.button, video); break;
            case SDL_MOUSEMOTION: PointAt(e.motion.x, e.motion.y, video); break;
            case SDL_QUIT: input.HangUp = true; break;
            case SDL_KEYDOWN:
                Win().CtrlHeld = e.key.keysym.mod & KMOD_CTRL;
                OnKeyDown(e.key.keysym, input);
                break;
            case SDL_KEYUP: Win().CtrlHeld = e.key.keysym.mod & KMOD_CTRL; break;
            case SDL_TEXTINPUT: OnText(e.text.text, input); break;
            case SDL_SYSWMEVENT: TakeX11Event(e.syswm.msg); break;
            case SDL_DROPFILE:
                // Of several things dropped at once, the first is opened.
                if (input.Dropped.empty()) input.Dropped = e.drop.file;
                SDL_free(e.drop.file);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_EXPOSED)
                    Draw();
                break;
            default: break;
        }
    }
    if (Win().DisplayLost) input.HangUp = true;
}

void Close();

// ---- The display ------------------------------------------------------------------

constexpr const char* ShowingDrivers[] = {"x11", "wayland", "kmsdrm"};

bool DriverShowsSomething() {
    if (const char* chosen = SDL_getenv("SDL_VIDEODRIVER"); chosen && *chosen) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* name : ShowingDrivers)
        if (driver && strcasecmp(driver, name) == 0) return true;
    return false;
}

// Whether the host has a GPU: a DRM render node.
bool HasGpu() {
    glob_t found{};
    bool any = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}

bool OpenWindow(const HostSetup& setup, std::string& error) {
    // The machine handles the host's signals itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Without a GPU OpenGL is drawn in software by a large driver; SDL's own
    // software renderer draws the same picture with a fraction of the memory.
    // (The SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION variables still
    // choose otherwise.)
    if (!HasGpu()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // The desktop entry finds the program's window by its class (X11) or its
    // application id (Wayland): the entry's own name.
    const std::string id = "org.morvik." + setup.Program;
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", id.c_str(), 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", id.c_str(), 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    if (!DriverShowsSomething()) {
        error = std::string("cannot open a window: no display answers (DISPLAY is ") +
                (SDL_getenv("DISPLAY") ? SDL_getenv("DISPLAY") : "unset") + ", WAYLAND_DISPLAY " +
                (SDL_getenv("WAYLAND_DISPLAY") ? SDL_getenv("WAYLAND_DISPLAY") : "unset") + ")";
        SDL_Quit();
        return false;
    }
    Open = new WindowState;
    WindowState& w = Win();
    w.Setup = setup;
    // A window of the text screen's 4:3 size, as large a whole multiple as
    // fits the desktop comfortably.
    int width = setup.AdapterKind == Adapter::Vga ? 720 : 640, height = width * 3 / 4;
    SDL_Rect desk{};
    if (SDL_GetDisplayUsableBounds(0, &desk) == 0) {
        int scale = std::max(1, std::min(desk.w * 9 / 10 / width, desk.h * 9 / 10 / height));
        width *= scale;
        height *= scale;
    }
    w.Window = SDL_CreateWindow((setup.Title.empty() ? setup.Program : setup.Title).c_str(),
                                SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE);
    if (w.Window)
        w.Renderer =
            SDL_CreateRenderer(w.Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (w.Window && !w.Renderer) w.Renderer = SDL_CreateRenderer(w.Window, -1, 0);
    if (!w.Renderer) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        Close();
        return false;
    }
    WatchX11(w.Window, &w.DisplayLost);
    SDL_SetWindowMinimumSize(w.Window, 320, 240);
    SDL_StartTextInput();
    // The clock starts once a front end is open: the machine stands at 0.
    AudioOpen(setup, 0);
    return true;
}

void Present(const HostFrame& f) {
    WindowState& w = Win();
    if (f.Title && w.ShownTitle != f.Title) {
        w.ShownTitle = f.Title;
        const std::string& first = w.Setup.Title.empty() ? w.Setup.Program : w.Setup.Title;
        SDL_SetWindowTitle(w.Window, w.ShownTitle.empty() ? first.c_str() : w.ShownTitle.c_str());
    }
    w.Dirty = true;
    ShowIfDue(f);
    AudioFeed(f.Clock);
}

void Wait(const HostFrame& f, int64_t hostDeadlineNs, HostInput& input) {
    WindowState& w = Win();
    w.KeyArrived = false;
    for (;;) {
        PumpEvents(input, f.Video);
        ShowIfDue(f);
        AudioFeed(f.Clock);
        if (input.Interrupted() || w.KeyArrived || !input.Dropped.empty()) return;
        int64_t now = HostNowNs();
        if (hostDeadlineNs <= now) return;
        int64_t wake = hostDeadlineNs;
        if (f.Clock.Real) wake = std::min({wake, NextShowNs(f), AudioNextWakeNs(now)});
        if (wake - now >= 1000000) {
            SDL_WaitEventTimeout(nullptr,
                                 static_cast<int>(std::min<int64_t>((wake - now) / 1000000, 1000)));
        } else if (wake > now) {
            timespec ts{};
            ts.tv_sec = wake / 1000000000;
            ts.tv_nsec = wake % 1000000000;
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
        }
    }
}

void Speaker(bool on, uint16_t divisor, uint64_t ticks) {
    AudioSpeakerChanged(on, divisor, ticks);
}

void Close() {
    WindowState* w = Open;
    if (!w) return;
    AudioClose();
    if (w->DisplayLost) {
        // The connection is gone: nothing of it can be closed.
        delete w;
        Open = nullptr;
        return;
    }
    if (w->Hand) SDL_FreeCursor(w->Hand);
    if (w->Scaled) SDL_DestroyTexture(w->Scaled);
    if (w->Picture) SDL_DestroyTexture(w->Picture);
    if (w->Renderer) SDL_DestroyRenderer(w->Renderer);
    if (w->Window) SDL_DestroyWindow(w->Window);
    SDL_Quit();
    delete w;
    Open = nullptr;
}

constexpr HostFrontEnd Window = {"window", true, OpenWindow, Present, Wait, Speaker, Close};

}  // namespace

const HostFrontEnd* WindowInModule() {
    return &Window;
}

WindowState* WindowStateInModule() {
    return Open;
}
