// The window front end under SDL's dummy video driver: the real program
// in a window taking a screenshot, host keys becoming PC keys, closing the
// window, and the picture's place in a resized window.
#include "platform/host/window/window.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/support/machine_fixture.h"
#include "tests/support/scenario.h"
#include "tests/viewer/viewer_scenario.h"
#include "tests/window/picture.h"
#include "tests/window/test_screen.h"

namespace {

// The software renderer needs no GPU and keeps the last picture readable
// after it is shown.
void UseOffscreenDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

void OpenWindow() {
    UseOffscreenDrivers();
    PowerOnForTest({"--display=window", "--clock=virtual"});
    ASSERT_STREQ(CurrentMachine().Link.Host->Name, "window");
}

void PushKey(SDL_Keycode sym, SDL_Scancode position, uint16_t mod, const char* text) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = position;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    if (text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
        SDL_PushEvent(&t);
    }
}

Colour WindowPixel(int x, int y) {
    uint8_t rgb[3];
    SDL_Rect one{x, y, 1, 1};
    SDL_RenderReadPixels(OpenWindowState()->Renderer, &one, SDL_PIXELFORMAT_RGB24, rgb, 3);
    return {rgb[0], rgb[1], rgb[2]};
}

}  // namespace

TEST(WindowFrontEnd, RealProgramRunsInAWindowAndTakesAScreenshot) {
    UseOffscreenDrivers();
    TempFolder folder;
    std::string shot = folder.Path + "/window.png";
    RunResult run = RunProgram(WINDOW_PROBE_PATH,
                               {"--display=window", "--keys=+200 shot:" + shot + " s +150 q"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    ScreenImage image;
    ASSERT_TRUE(ReadPng(shot, image));
    EXPECT_EQ(image.Width, 720);
    EXPECT_EQ(image.Height, 400);
    EXPECT_EQ(PixelAt(image, 5 * 9 + 8, (TestHighlightRow - 1) * 16), TextColour(3));
}

TEST(WindowFrontEnd, HostKeysBecomeThePcsKeys) {
    OpenWindow();
    struct Case {
        SDL_Keycode Sym;
        SDL_Scancode Position;
        uint16_t Mod;
        const char* Text;
        uint8_t Char, Scan;
    };
    const Case cases[] = {
        {SDLK_F1, SDL_SCANCODE_F1, 0, nullptr, 0, 0x3B},
        {SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, nullptr, 0, 0x54},
        {SDLK_F10, SDL_SCANCODE_F10, KMOD_LALT, nullptr, 0, 0x71},
        {SDLK_F12, SDL_SCANCODE_F12, KMOD_RCTRL, nullptr, 0, 0x8A},
        {SDLK_UP, SDL_SCANCODE_UP, 0, nullptr, 0, 0x48},
        {SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LCTRL, nullptr, 0, 0x77},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, nullptr, 0, 0x51},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0, nullptr, 0x0D, 0x1C},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, nullptr, 0x1B, 0x01},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, nullptr, 0x08, 0x0E},
        {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, nullptr, 0, 0x0F},
        {SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, nullptr, 0x01, 0x1E},
        {SDLK_x, SDL_SCANCODE_X, KMOD_LALT, "x", 0, 0x2D},
        {SDLK_a, SDL_SCANCODE_A, 0, "a", 'a', 0x1E},
        {SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, "A", 'A', 0x1E},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0, " ", ' ', 0x39},
        {SDLK_8, SDL_SCANCODE_8, KMOD_LSHIFT, "*", '*', 0x09},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, "\xc3\xa9", 0x82, 0},  // e acute
        {SDLK_KP_8, SDL_SCANCODE_KP_8, 0, nullptr, 0, 0x48},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, "8", '8', 0x48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.Sym)) + " mod " + std::to_string(c.Mod));
        PushKey(c.Sym, c.Position, c.Mod, c.Text);
        TakeHostInput(CurrentMachine(), 0);
        ASSERT_FALSE(KeyboardEmpty(CurrentMachine().Keyboard));
        EXPECT_EQ(KeyboardPop(CurrentMachine().Keyboard), c.Scan << 8 | c.Char);
        EXPECT_TRUE(KeyboardEmpty(CurrentMachine().Keyboard));
    }
}

TEST(WindowFrontEnd, CtrlCAndCtrlBreakRaiseBreakAndAltEnterIsFullScreen) {
    for (SDL_Keycode sym : {SDLK_c, SDLK_PAUSE}) {
        OpenWindow();
        PushKey(sym, SDL_GetScancodeFromKey(sym), KMOD_LCTRL, nullptr);
        TakeHostInput(CurrentMachine(), 0);
        EXPECT_TRUE(CurrentMachine().Keyboard.BreakPending);
        EXPECT_TRUE(KeyboardEmpty(CurrentMachine().Keyboard));
    }
    EXPECT_FALSE(OpenWindowState()->FullScreen);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, nullptr);
    TakeHostInput(CurrentMachine(), 0);
    EXPECT_TRUE(OpenWindowState()->FullScreen);
    EXPECT_TRUE(KeyboardEmpty(CurrentMachine().Keyboard));
}

TEST(WindowFrontEnd, ClosingTheWindowEndsTheRunLikeAHangUp) {
    OpenWindow();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    TakeHostInput(CurrentMachine(), 0);
    EXPECT_EQ(CurrentMachine().Exit.SignalSeen, SIGHUP);
    CurrentMachine().Exit.SignalSeen = 0;
}

// A folder dropped on the viewer's window: the run ends and the viewer starts
// again on that folder, with the options it was given (here a key script
// that snaps the new menu and quits).
TEST(WindowFrontEnd, AFolderDroppedOnTheWindowIsOpened) {
    // Each folder in one of its own, which is drive C: to it.
    TempFolder first, second;
    first.Write("art/FIRST.ANS", "first");
    const std::string dropped =
        second.Write("ART/DROPPED.ANS", "+Someone\r\nDropped piece\r\nbody\r\n");
    std::string snap = first.Path + "/menu.json";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UseOffscreenDrivers();
        // The new run's settings stay in the test's folder.
        setenv("XDG_CONFIG_HOME", (first.Path + "/config").c_str(), 1);
        std::vector<std::string> args = {"viewer",
                                         "--display=window",
                                         "--clock=virtual",
                                         "--sound=off",
                                         "--keys=+500 snap:" + snap + " Esc",
                                         first.Path + "/art"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        MachineScope machine;
        int status = 0;
        if (!StartMachine(static_cast<int>(args.size()), argv.data(), ProgramInfo("viewer", "PATH"),
                          status))
            _exit(status);
        machine->Opts.ProgramFile = VIEWER_PATH;
        SDL_Event drop{};
        drop.type = SDL_DROPFILE;
        drop.drop.file = SDL_strdup(dropped.substr(0, dropped.rfind('/')).c_str());
        SDL_PushEvent(&drop);
        TakeHostInput(CurrentMachine(), 0);
        _exit(99);  // the drop was not taken
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    nlohmann::json menu = ReadSnap(snap);
    std::string list;
    for (int row = 13; row <= 21; row++) list += DumpRow(menu, row);
    EXPECT_NE(list.find("DROPPED.ANS"), std::string::npos) << list;
    EXPECT_EQ(list.find("FIRST.ANS"), std::string::npos) << list;
}

// The window's title names what the viewer shows, and its class is the one
// the desktop entry names.
TEST(WindowFrontEnd, TheTitleNamesTheFolderShown) {
    UseOffscreenDrivers();
    TempFolder folder;
    std::string shown = folder.Mkdir("ansi");
    std::vector<std::string> args = {"viewer", "--display=window", "--clock=virtual", "--sound=off",
                                     shown};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    MachineScope machine;
    int status = 0;
    ASSERT_TRUE(StartMachine(static_cast<int>(args.size()), argv.data(),
                             ProgramInfo("viewer", "PATH"), status));
    EXPECT_STREQ(SDL_GetWindowTitle(OpenWindowState()->Window), "viewer - ansi");
    EXPECT_STREQ(SDL_getenv("SDL_VIDEO_X11_WMCLASS"), "org.morvik.viewer");
}

TEST(WindowFrontEnd, PrintScreenSavesAScreenshotInTheCurrentFolder) {
    OpenWindow();
    TempFolder folder;
    std::string before = std::filesystem::current_path();
    ASSERT_EQ(chdir(folder.Path.c_str()), 0);
    PushKey(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0, nullptr);
    PushKey(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0, nullptr);
    TakeHostInput(CurrentMachine(), 0);
    ASSERT_EQ(chdir(before.c_str()), 0);
    ScreenImage image;
    EXPECT_TRUE(ReadPng(folder.Path + "/test-001.png", image));
    EXPECT_TRUE(ReadPng(folder.Path + "/test-002.png", image));
    EXPECT_TRUE(KeyboardEmpty(CurrentMachine().Keyboard));
}

// A name taken by anything, even a link to nowhere, is passed over: the
// screenshot is a new file of its own and no link is followed.
TEST(WindowFrontEnd, PrintScreenNeverWritesThroughALink) {
    OpenWindow();
    TempFolder folder;
    std::string before = std::filesystem::current_path();
    ASSERT_EQ(chdir(folder.Path.c_str()), 0);
    ASSERT_EQ(symlink("victim.png", "test-001.png"), 0);
    PushKey(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0, nullptr);
    TakeHostInput(CurrentMachine(), 0);
    ASSERT_EQ(chdir(before.c_str()), 0);
    ScreenImage image;
    EXPECT_TRUE(ReadPng(folder.Path + "/test-002.png", image));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path + "/test-001.png"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path + "/victim.png"));
    EXPECT_TRUE(CurrentMachine().Exit.OutputFailures.empty());
}

TEST(WindowFrontEnd, PictureIsAFourByThreeScreenAtWholeMultiplesAcross) {
    OpenWindow();
    SetCursorShape(0x20, 0);
    SetTextAttribute(0x1F);
    ClearWindow();
    const Colour black = {0, 0, 0}, blue = TextColour(1);
    struct Case {
        bool Graphics;
        int WindowWidth, WindowHeight;
        SDL_Rect Screen;
    };
    for (const Case& c :
         {Case{false, 1000, 600, {140, 30, 720, 540}},
          Case{false, 1500, 1200, {30, 60, 1440, 1080}}, Case{false, 720, 540, {0, 0, 720, 540}},
          Case{false, 600, 300, {100, 0, 400, 300}}, Case{true, 1000, 600, {180, 60, 640, 480}},
          Case{true, 1500, 1200, {110, 120, 1280, 960}}}) {
        SCOPED_TRACE(std::to_string(c.WindowWidth) + "x" + std::to_string(c.WindowHeight) +
                     (c.Graphics ? " mode 0x13" : " text"));
        if (c.Graphics && CurrentMachine().Video.Mode != 0x13) {
            SetVideoMode(0x13);
            std::memset(VideoMemory().Bytes, 1, 64000);  // all blue
        }
        SDL_SetWindowSize(OpenWindowState()->Window, c.WindowWidth, c.WindowHeight);
        MarkScreenChanged(CurrentMachine().Video);
        TakeHostInput(CurrentMachine(), 0);
        CurrentMachine().Clock.Now += TicksPerRetrace;
        PresentScreen(CurrentMachine());
        const SDL_Rect& s = c.Screen;
        int middleX = s.x + s.w / 2, middleY = s.y + s.h / 2;
        EXPECT_EQ(WindowPixel(middleX, s.y + 2), blue);
        EXPECT_EQ(WindowPixel(middleX, s.y + s.h - 3), blue);
        EXPECT_EQ(WindowPixel(s.x + 2, middleY), blue);
        EXPECT_EQ(WindowPixel(s.x + s.w - 3, middleY), blue);
        if (s.y > 0) {
            EXPECT_EQ(WindowPixel(middleX, s.y - 2), black);
        }
        if (s.x > 0) {
            EXPECT_EQ(WindowPixel(s.x - 2, middleY), black);
        }
    }
}

// The pointer is a hand over a linked cell that may be opened, and only
// there, wherever the screen stands in the window.
TEST(WindowFrontEnd, ThePointerIsAHandOverALink) {
    OpenWindow();
    SetCursorShape(0x20, 0);
    uint8_t cells[TextColumns * 2];
    CellColours colours[TextColumns] = {};
    for (int i = 0; i < TextColumns; i++) {
        cells[2 * i] = 'x';
        cells[2 * i + 1] = 0x07;
    }
    colours[5].Link = 1;   // https:
    colours[6].Link = 2;   // javascript:, which no click opens
    colours[79].Link = 1;  // the last column
    SetTextLinks({"https://example.org/", "javascript:x"});
    CopyToTextRowColours(3, cells, colours);                  // row 2 from 0
    SDL_SetWindowSize(OpenWindowState()->Window, 1000, 600);  // the screen at 140, 30, 720 x 540
    TakeHostInput(CurrentMachine(), 0);
    CurrentMachine().Clock.Now += TicksPerRetrace;
    PresentScreen(CurrentMachine());
    struct Case {
        int X, Y;
        bool OnLink;
    };
    const Case cases[] = {
        {140 + 5 * 9 + 4, 30 + 2 * 540 / 25 + 10, true},    // the middle of column 5, row 2
        {140 + 5 * 9, 30 + 2 * 540 / 25 + 1, true},         // its top left corner
        {140 + 5 * 9 - 1, 30 + 2 * 540 / 25 + 10, false},   // column 4
        {140 + 6 * 9 + 4, 30 + 2 * 540 / 25 + 10, false},   // the javascript: link
        {140 + 5 * 9 + 4, 30 + 3 * 540 / 25 + 1, false},    // row 3
        {140 + 79 * 9 + 4, 30 + 2 * 540 / 25 + 10, true},   // column 79
        {140 + 80 * 9 + 4, 30 + 2 * 540 / 25 + 10, false},  // the border beside it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = SDL_GetWindowID(OpenWindowState()->Window);
        move.motion.x = c.X;
        move.motion.y = c.Y;
        SDL_PushEvent(&move);
        TakeHostInput(CurrentMachine(), 0);
        EXPECT_EQ(OpenWindowState()->PointerOnLink, c.OnLink);
    }
}
