// The window on a real X server (a private Xvfb): a display that does not
// answer gives no invisible window, a server that dies or a window
// destroyed from outside ends the run in its orderly way, with the outputs
// written, and a link is opened by a Ctrl+click sent as the X server's own
// pointer and key events (XTest).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

// After the others: Xlib defines macros such as None and Status.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// A private X server, on the first free display number.
struct XServer {
    pid_t Pid = -1;
    std::string Name;

    XServer() {
        int ready[2];
        if (pipe(ready) != 0) return;
        Pid = fork();
        if (Pid == 0) {
            close(ready[0]);
            std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   "1024x768x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        char c;
        pollfd p{ready[0], POLLIN, 0};
        while (poll(&p, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (!number.empty()) Name = ":" + number;
    }
    ~XServer() { Stop(SIGTERM); }
    void Stop(int signal) {
        if (Pid <= 0) return;
        kill(Pid, signal);
        waitpid(Pid, nullptr, 0);
        Pid = -1;
    }
};

// A program started with its own environment, waited for with a time limit.
struct Program {
    pid_t Pid = -1;
    std::string Stderr;
    TempFolder Scratch;

    Program(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
        std::vector<std::string> argv = {ProgramPath("viewer")};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv, cenv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        // The test's own environment without its display settings (the
        // window class too, which a window opened in this process sets) and
        // the variables the case sets, then the case's.
        std::vector<std::string> env;
        for (char** e = environ; *e; e++) {
            std::string v = *e;
            bool dropped = false;
            for (const char* name :
                 {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_RENDER_DRIVER=",
                  "SDL_AUDIODRIVER=", "SDL_VIDEO_X11_WMCLASS=", "SDL_VIDEO_WAYLAND_WMCLASS="})
                dropped = dropped || v.rfind(name, 0) == 0;
            for (const std::string& set : environment)
                dropped = dropped || v.rfind(set.substr(0, set.find('=') + 1), 0) == 0;
            if (!dropped) env.push_back(v);
        }
        env.insert(env.end(), environment.begin(), environment.end());
        env.push_back("SDL_AUDIODRIVER=dummy");
        for (auto& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::string err = Scratch.Path + "/stderr";
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (posix_spawn(&Pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    // The exit status (128 + signal when killed), or -1 after 20 s.
    int Wait() {
        for (int i = 0; i < 2000; i++) {
            int status = 0;
            if (waitpid(Pid, &status, WNOHANG) == Pid) {
                Pid = -1;
                Stderr = ReadWhole(Scratch.Path + "/stderr");
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(10000);
        }
        return -1;
    }
    ~Program() {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
};

bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 2000; i++) {
        if (condition()) return true;
        usleep(10000);
    }
    return false;
}

// Every top-level window on the display destroyed, as another client may.
void DestroyTopLevelWindows(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; i++) XDestroyWindow(d, children[i]);
    if (children) XFree(children);
    XSync(d, False);
    XCloseDisplay(d);
}

// The WAV file is whole: its sizes count the bytes that are there.
void ExpectWholeWav(const std::string& path) {
    std::string wav = ReadWhole(path);
    ASSERT_GT(wav.size(), 44u) << "no sound recorded";
    auto le32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++) v |= uint32_t(uint8_t(wav[at + i])) << 8 * i;
        return v;
    };
    EXPECT_EQ(le32(4), wav.size() - 8);
    EXPECT_EQ(le32(40), wav.size() - 44);
}

// The viewer's window as the X server has it: where it stands on the root
// and its size.
struct PlacedWindow {
    ::Window Id = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
};

PlacedWindow ViewerWindow(Display* d) {
    PlacedWindow found;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; i++) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
            found = {children[i], a.x, a.y, a.width, a.height};
    }
    if (children) XFree(children);
    return found;
}

// A left click at x, y of the window, Ctrl held through it or not, as the
// X server's own pointer and keyboard events.
void Click(Display* d, const PlacedWindow& w, int x, int y, bool ctrl) {
    const KeyCode control = XKeysymToKeycode(d, XK_Control_L);
    XTestFakeMotionEvent(d, DefaultScreen(d), w.X + x, w.Y + y, CurrentTime);
    if (ctrl) XTestFakeKeyEvent(d, control, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    if (ctrl) XTestFakeKeyEvent(d, control, False, CurrentTime);
    XSync(d, False);
}

void PressKey(Display* d, KeySym key) {
    const KeyCode code = XKeysymToKeycode(d, key);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
}

// The lines of a file, none when it is not there.
std::vector<std::string> LinesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadWhole(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(WindowOnX, ADisplayThatDoesNotAnswerOpensNoWindow) {
    Program p({"--display=window"}, {"DISPLAY=:4093"});
    EXPECT_EQ(p.Wait(), 2);
    EXPECT_NE(p.Stderr.find("viewer: cannot open a window: no display answers (DISPLAY is :4093"),
              std::string::npos)
        << p.Stderr;
}

TEST(WindowOnX, ALostServerOrADestroyedWindowEndsTheRunWithTheOutputsWritten) {
    for (bool killServer : {true, false}) {
        SCOPED_TRACE(killServer ? "the X server killed" : "the window destroyed from outside");
        XServer x;
        ASSERT_FALSE(x.Name.empty()) << "Xvfb did not start";
        TempFolder out;
        std::string ready = out.Path + "/ready.json", dump = out.Path + "/dump.json",
                    wav = out.Path + "/sound.wav", video = out.Path + "/run.gif";
        Program p({"--display=window", "--keys=+300 snap:" + ready + " +60000", "--dump=" + dump,
                   "--wav=" + wav, "--record=" + video},
                  {"DISPLAY=" + x.Name});
        ASSERT_TRUE(WaitFor([&] { return Exists(ready); })) << "the window never opened";
        if (killServer)
            x.Stop(SIGKILL);
        else
            DestroyTopLevelWindows(x.Name);
        EXPECT_EQ(p.Wait(), 128 + SIGHUP) << p.Stderr;
        EXPECT_TRUE(Exists(dump));
        EXPECT_NE(ReadWhole(dump).find("\"program\":\"viewer\""), std::string::npos);
        ExpectWholeWav(wav);
        // The video of the run is complete under its name: the GIF's trailer ends it.
        std::string gif = ReadWhole(video);
        ASSERT_GT(gif.size(), 100u) << "no video recorded";
        EXPECT_EQ(gif.substr(0, 6), "GIF89a");
        EXPECT_EQ(gif.back(), ';');
    }
}

// The desktop finds the viewer's window by the class its entry names
// (StartupWMClass), and the title says which folder it shows.
TEST(WindowOnX, TheWindowHasTheDesktopEntrysClassAndNamesTheFolder) {
    XServer x;
    ASSERT_FALSE(x.Name.empty()) << "Xvfb did not start";
    TempFolder out;
    std::string shown = out.Mkdir("winter96"), ready = out.Path + "/ready.json";
    Program p({"--display=window", "--keys=+300 snap:" + ready + " +60000", shown},
              {"DISPLAY=" + x.Name, "XDG_CONFIG_HOME=" + out.Path + "/config"});
    ASSERT_TRUE(WaitFor([&] { return Exists(ready); })) << "the window never opened";
    Display* d = XOpenDisplay(x.Name.c_str());
    ASSERT_NE(d, nullptr);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    std::vector<std::string> found;
    for (unsigned i = 0; i < count; i++) {
        XClassHint hint{};
        char* name = nullptr;
        if (!XGetClassHint(d, children[i], &hint)) continue;
        XFetchName(d, children[i], &name);
        found.push_back(std::string(hint.res_class) + " " + (name ? name : ""));
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (name) XFree(name);
    }
    if (children) XFree(children);
    XCloseDisplay(d);
    std::string entry = ReadWhole(std::string(DIST_DIR) + "/org.morvik.viewer.desktop");
    size_t at = entry.find("StartupWMClass=");
    ASSERT_NE(at, std::string::npos);
    std::string wmClass = entry.substr(at + 15, entry.find('\n', at) - at - 15);
    EXPECT_EQ(found, std::vector<std::string>{wmClass + " viewer - winter96"});
}

// A piece made for a terminal with three OSC 8 links: an https one over
// columns 0-9 of row 0 (with a shell's metacharacters, which must reach the
// opener as they stand), a javascript: one over columns 24-33, which never
// becomes a link, and a mailto: one over columns 70-77 of row 4.
const char LinkedPiece[] =
    "\x1b[0;1;37;44m\x1b]8;;https://example.org/a?b=1&c=$(id)'\x1b\\LINK HERE!\x1b]8;;\x1b\\"
    "\x1b[0;36m  plain text  "
    "\x1b[0;1;33;45m\x1b]8;;javascript:alert(1)\x1b\\EVIL LINK!\x1b]8;;\x1b\\\x1b[0m\r\n"
    "\r\n\r\n\x1b[0;32mThe line below is linked at its right end.\r\n"
    "\x1b[70C\x1b[0;1;37;41m\x1b]8;;mailto:someone@example.org\x1b\\MAIL ME!\x1b]8;;\x1b\\"
    "\x1b[0m\r\nend\r\n";

// Ctrl+click on a linked cell runs the desktop's opener (here a stand-in
// first on PATH that writes down its arguments) once, with the URI as its
// one argument; a plain click, a click beside the link, and a click on the
// javascript: text open nothing. The cells are found from the screen's
// place in the window, in each letter width, row count and window shape.
TEST(WindowOnX, ACtrlClickOnALinkedCellOpensItsUriAndNothingElseOpensAnything) {
    struct Case {
        const char* Name;
        std::vector<std::string> Options;
        int WindowWidth, WindowHeight;  // resized to this, or 0: as the window opened
        struct {
            int x, y, w, h;
        } Screen;  // where the screen then stands in the window
        int Rows;
    };
    const Case cases[] = {
        {"9-dot letters, 25 rows", {}, 0, 0, {0, 0, 720, 540}, 25},
        {"8-dot letters", {"--adapter=ega"}, 0, 0, {0, 0, 640, 480}, 25},
        {"50 rows, a wide window", {"--lines=50"}, 1000, 600, {140, 30, 720, 540}, 50},
        {"a tall window smaller than the picture", {}, 600, 700, {0, 125, 600, 450}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        XServer x;
        ASSERT_FALSE(x.Name.empty()) << "Xvfb did not start";
        TempFolder out;
        const std::string piece = out.Write("LINK.ANS", LinkedPiece),
                          ready = out.Path + "/ready.json", opened = out.Path + "/opened";
        out.Write("bin/xdg-open",
                  "#!/bin/sh\nline=\"$#\"\nfor a in \"$@\"; do line=\"$line|$a\"; done\n"
                  "printf '%s\\n' \"$line\" >> '" +
                      opened + "'\n");
        ASSERT_EQ(chmod((out.Path + "/bin/xdg-open").c_str(), 0755), 0);
        std::vector<std::string> args = {"--display=window", "--clock=virtual", "--no-config",
                                         "--keys=+3000 snap:" + ready};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(piece);
        Program p(args, {"DISPLAY=" + x.Name, "PATH=" + out.Path + "/bin:" + getenv("PATH")});
        ASSERT_TRUE(WaitFor([&] { return Exists(ready); })) << "the piece was never shown";
        Display* d = XOpenDisplay(x.Name.c_str());
        ASSERT_NE(d, nullptr);
        PlacedWindow w = ViewerWindow(d);
        ASSERT_NE(w.Id, 0u);
        if (c.WindowWidth) {
            XResizeWindow(d, w.Id, c.WindowWidth, c.WindowHeight);
            XSync(d, False);
            ASSERT_TRUE(WaitFor([&] {
                w = ViewerWindow(d);
                return w.Width == c.WindowWidth && w.Height == c.WindowHeight;
            }));
        }
        EXPECT_EQ(w.Width, c.Screen.x * 2 + c.Screen.w);
        EXPECT_EQ(w.Height, c.Screen.y * 2 + c.Screen.h);
        // The middle of a cell (0-based column and row).
        auto click = [&](int column, int row, bool ctrl) {
            Click(d, w, c.Screen.x + (2 * column + 1) * c.Screen.w / 160,
                  c.Screen.y + (2 * row + 1) * c.Screen.h / (2 * c.Rows), ctrl);
        };
        click(9, 0, false);  // the link, no Ctrl
        click(10, 0, true);  // beside it
        click(28, 0, true);  // the javascript: text
        click(69, 4, true);  // beside the mail link, left
        click(78, 4, true);  // and right
        click(70, 3, true);  // above it
        click(70, 5, true);  // below it
        click(70, 4, true);  // the mail link's first cell
        EXPECT_TRUE(WaitFor([&] { return !LinesOf(opened).empty(); })) << "nothing was opened";
        click(0, 0, true);  // the first link's first cell
        EXPECT_TRUE(WaitFor([&] { return LinesOf(opened).size() >= 2; }));
        PressKey(d, XK_Escape);  // to the list
        PressKey(d, XK_Escape);  // and out
        XCloseDisplay(d);
        EXPECT_EQ(p.Wait(), 0) << p.Stderr;
        EXPECT_EQ(LinesOf(opened),
                  (std::vector<std::string>{"1|mailto:someone@example.org",
                                            "1|https://example.org/a?b=1&c=$(id)'"}));
    }
}
