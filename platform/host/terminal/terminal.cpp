// The terminal front end: the emulated PC in the user's own terminal.
//
// Output goes to the alternate screen as a diff (screen.cpp) against what the terminal
// already shows, one write() per update. Every byte of text memory is drawn
// as its code page 437 glyph in UTF-8, so no byte of the program's screen ever
// reaches the terminal as a control. Colours come from the DAC through the
// attribute mapping, as 24-bit colour when COLORTERM says the terminal has it,
// else the nearest of 256 or of 16, so that palette fades show. Mode 0x13 is
// drawn with upper half blocks, scaled to fit and kept at the 4:3 of a PC
// monitor. A screen that does not fit gives way to a centred notice.
//
// Input is read in raw mode and decoded (keys.cpp) into the PC's (character, scan code)
// pairs: terminfo's key strings first, then the sequences of xterm, VT220,
// rxvt and the Linux console. Ctrl-C is the PC's Ctrl-Break. A lone Esc is
// told from the start of a sequence by a pause of 30 ms.
//
// The speaker plays through the host's sound device when there is one
// (audio.cpp); the waits wake in time to keep it fed.
//
// The only state is the TerminalState record while the terminal is open; the SIGWINCH and SIGCONT
// handlers only set its flags, and a crash gives the terminal back before the program dies.
#include "platform/host/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/terminal/keys.h"
#include "platform/host/terminal/screen.h"
#include "platform/host/window/audio.h"
#include "platform/machine/pckeys.h"
#include "platform/unicode_glyphs.h"

// After the system headers: term.h defines a macro for every capability name.
#include <term.h>

namespace {

// Updates go out on a grid of 70 a second, counted from the machine's
// power-on, so that a late wake-up never pushes the frames after it back.
constexpr int64_t FramesPerSecond = 70;
constexpr size_t InputLimit = 4096;
constexpr int GraphicsMinColumns = 20;
constexpr int GraphicsMinRows = 8;
constexpr int GraphicsWidth = 320;  // the pixels across mode 0x13

}  // namespace

struct TerminalState {
    HostSetup Setup;
    // Standard input and output when both are the terminal, else the
    // controlling terminal opened for both (standard output may be a pipe).
    int InFd = STDIN_FILENO, OutFd = STDOUT_FILENO;
    bool OwnsFd = false;
    termios Saved{};           // the terminal's modes before we started
    bool FrameShown = false;   // something has been drawn
    bool AudioOpened = false;  // the sound device was asked for
    bool SpeakerUsed = false;  // the speaker has sounded
    termios Raw{};
    std::string EnterScreen;  // alternate screen on and off (terminfo smcup, rmcup)
    std::string LeaveScreen;
    bool HasAltScreen = true;
    bool CanPosition = true;  // terminfo cup: not a dumb terminal
    struct sigaction OldWinch {};
    struct sigaction OldCont {};
    struct sigaction OldStop {};
    struct sigaction OldFatal[5] = {};
    std::string Restore;      // what gives the terminal back, written at the end or in a crash
    std::string ShownTitle;   // the program's title last set in the terminal
    bool TitleSaved = false;  // the terminal's own title is kept on its stack
    volatile sig_atomic_t Resized = 0;     // SIGWINCH seen
    volatile sig_atomic_t Continued = 0;   // SIGCONT seen: modes may have been reset
    volatile sig_atomic_t LeftScreen = 0;  // stopped by SIGTSTP: the shell has its screen

    ScreenTerminal Screen;  // the size, the colour depth, bce (terminfo)
    ScreenShown Shown;      // what the terminal shows now
    ScreenWanted Wanted;    // what it should show, composed from the video state

    std::string Out;  // the update being built
    bool OutputDead = false;
    bool FramePending = false;  // a present was held back to keep pace
    int64_t NextFrameNs = 0;
    int64_t FrameGridNs = 0;  // host time of frame 0 of the grid

    KeyDecoder Keys;  // input bytes not yet decoded, the key strings from terminfo
};

namespace {

// The terminal's record while it is open.
TerminalState* Active = nullptr;

// A crash still gives the terminal back, then goes on as it would have.
constexpr int FatalSignals[5] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void OnFatalSignal(int signal) {
    TerminalState* t = Active;
    if (t) {
        Active = nullptr;
        ssize_t ignored = write(t->OutFd, t->Restore.data(), t->Restore.size());
        (void)ignored;
        tcsetattr(t->InFd, TCSANOW, &t->Saved);
        for (int i = 0; i < 5; i++)
            if (FatalSignals[i] == signal) sigaction(signal, &t->OldFatal[i], nullptr);
    }
    raise(signal);
}

void OnHostSignal(int signal) {
    TerminalState* t = Active;
    if (!t) return;
    if (signal == SIGWINCH) t->Resized = 1;
    if (signal == SIGCONT) t->Continued = 1;
}

// A stop (Ctrl-Z in the shell's job control, or kill -TSTP) gives the shell
// its screen and modes first, then stops; SIGCONT brings the PC screen back.
void OnStopSignal(int signal) {
    int savedErrno = errno;
    TerminalState* t = Active;
    if (t) {
        ssize_t ignored = write(t->OutFd, t->Restore.data(), t->Restore.size());
        (void)ignored;
        tcsetattr(t->InFd, TCSANOW, &t->Saved);
        t->LeftScreen = 1;
    }
    // SIGSTOP stops also where a stop signal's default would be dropped (a
    // process group without a shell to continue it).
    (void)signal;
    raise(SIGSTOP);  // stops here until SIGCONT
    errno = savedErrno;
}

// ---- Output -------------------------------------------------------------------

void WriteAll(TerminalState& t, const std::string& bytes) {
    size_t done = 0;
    while (!t.OutputDead && done < bytes.size()) {
        ssize_t n = write(t.OutFd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{t.OutFd, POLLOUT, 0};
            poll(&p, 1, 100);
        } else if (!(n < 0 && errno == EINTR)) {
            t.OutputDead = true;  // the terminal is gone
        }
    }
}

int Scale6To8(int v) {
    return (v * 255 + 31) / 63;
}

uint32_t DacColourCode(const TerminalState& t, const VideoUnit& v, int entry) {
    const uint8_t* rgb = v.Dac[entry & 255];
    return ColourCode(t.Screen.Depth, Scale6To8(rgb[0]), Scale6To8(rgb[1]), Scale6To8(rgb[2]));
}

uint32_t TrueColourCode(const TerminalState& t, uint32_t colour) {
    return ColourCode(t.Screen.Depth, colour >> 16 & 255, colour >> 8 & 255, colour & 255);
}

// ---- What the screen should show ----------------------------------------------------

void ComposeText(TerminalState& t, const VideoUnit& v) {
    uint32_t colours[16];
    for (int i = 0; i < 16; i++) colours[i] = DacColourCode(t, v, ColourToDacEntry(i));
    int cells = TextColumns * (t.Wanted.Layout.Height < v.Rows ? t.Wanted.Layout.Height : v.Rows);
    const CellColours* trueColours = nullptr;
    for (int i = 0; i < cells; i++) {
        const int column = i % TextColumns;
        if (column == 0) trueColours = TrueColoursAt(v, i / TextColumns);
        const TextCell& cell = CellAt(v, column, i / TextColumns);
        uint32_t fg = colours[cell.Attr & 15];
        uint32_t bg = colours[cell.Attr >> 4 & (v.BlinkEnabled ? 7 : 15)];
        uint32_t link = 0, codePoint = 0;
        // The card's true colours: as 24-bit colour, or the nearest the terminal has;
        // a glyph beyond code page 437 as its character.
        if (trueColours != nullptr) {
            const CellColours& c = trueColours[column];
            if (c.Foreground & TrueColourSet) fg = TrueColourCode(t, c.Foreground);
            if (c.Background & TrueColourSet) bg = TrueColourCode(t, c.Background);
            link = c.Link;
            if (const UnicodeGlyph* g = UnicodeGlyphOf(c.Glyph)) codePoint = g->CodePoint;
        }
        // Blanks differ only in their background.
        t.Wanted.Cells[i] =
            IsBlankGlyph(cell.Char) && codePoint == 0
                ? TerminalCell{' ', false, 0, bg, link}
                : TerminalCell{cell.Char, v.BlinkEnabled && (cell.Attr & 0x80) != 0, fg, bg, link,
                               codePoint};
    }
    if (t.Wanted.LinksVersion != v.LinksVersion) {
        t.Wanted.Links = v.Links;
        t.Wanted.LinksVersion = v.LinksVersion;
    }
}

// A graphics mode scaled to the layout: each terminal cell is two pixels,
// upper and lower half. A shrunk pixel is the mean of the pixels it covers,
// drawn halfway towards the brightest of them so that single-pixel stars and
// one-pixel lines stay. Mode 0x13 is 320x200; mode 0x10 is 640x350, which
// shows whole only in a terminal of 640 columns and 240 rows.
template <typename PixelDac>
void ComposePixels(TerminalState& t, const VideoUnit& v, int width, int height, PixelDac dacOf) {
    int w = t.Wanted.Layout.Width, h = t.Wanted.Layout.Height * 2;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int oy = 0; oy < h; oy++) {
        int sy0 = oy * height / h, sy1 = (oy + 1) * height / h;
        if (sy1 <= sy0) sy1 = sy0 + 1;
        for (int ox = 0; ox < w; ox++) {
            int sx0 = ox * width / w, sx1 = (ox + 1) * width / w;
            if (sx1 <= sx0) sx1 = sx0 + 1;
            int sum[3] = {0, 0, 0}, count = 0, brightest = -1;
            const uint8_t* top = v.Dac[0];
            for (int sy = sy0; sy < sy1; sy++)
                for (int sx = sx0; sx < sx1; sx++) {
                    const uint8_t* rgb = v.Dac[dacOf(sx, sy)];
                    for (int k = 0; k < 3; k++) sum[k] += rgb[k];
                    count++;
                    int light = rgb[0] * 3 + rgb[1] * 6 + rgb[2];
                    if (light > brightest) brightest = light, top = rgb;
                }
            int out[3];
            for (int k = 0; k < 3; k++) out[k] = Scale6To8((sum[k] / count + top[k]) / 2);
            pixels[static_cast<size_t>(oy) * w + ox] =
                ColourCode(t.Screen.Depth, out[0], out[1], out[2]);
        }
    }
    for (int y = 0; y < t.Wanted.Layout.Height; y++)
        for (int x = 0; x < w; x++) {
            uint32_t upper = pixels[static_cast<size_t>(2 * y) * w + x];
            uint32_t lower = pixels[static_cast<size_t>(2 * y + 1) * w + x];
            t.Wanted.Cells[static_cast<size_t>(y) * w + x] =
                upper == lower ? TerminalCell{' ', false, 0, lower}
                               : TerminalCell{0xDF, false, upper, lower};  // upper half block
        }
}

void ComposeGraphics(TerminalState& t, const VideoUnit& v) {
    if (v.Mode == EgaGraphicsMode) {
        ComposePixels(t, v, EgaWidth, EgaHeight, [&v](int x, int y) {
            return v.PaletteRegisters[v.Ega.Pixels[y * EgaWidth + x] & 15] & 63;
        });
        return;
    }
    unsigned stride = v.Crtc[0x13] * 8u;
    ComposePixels(t, v, 320, 200,
                  [&v, stride](int x, int y) { return v.Frame.Bytes[(y * stride + x) & 0xFFFF]; });
}

bool LastRowBlank(const VideoUnit& v) {
    for (int x = 0; x < TextColumns; x++) {
        const TextCell& cell = CellAt(v, x, v.Rows - 1);
        if (!IsBlankGlyph(cell.Char) || (cell.Attr & 0x70) != 0) return false;
    }
    return true;
}

TerminalLayout WantedLayout(const TerminalState& t, const VideoUnit& v) {
    TerminalLayout l;
    if (IsGraphicsMode(v.Mode)) {
        // Cells are about twice as tall as wide, so a half block is square.
        // A column a pixel is all the picture has: a larger terminal shows
        // it at that size, centred. Both modes fill a 4:3 screen.
        int across = v.Mode == EgaGraphicsMode ? EgaWidth : GraphicsWidth;
        int w = std::min(t.Screen.Columns, across), h = t.Screen.Rows * 2;
        if (w * 3 > h * 4) w = h * 4 / 3;
        int rows = (w * 3 / 4 + 1) / 2;
        if (rows > t.Screen.Rows) rows = t.Screen.Rows;
        if (w < GraphicsMinColumns || t.Screen.Rows < GraphicsMinRows) {
            l.Kind = LayoutKind::Notice;
            l.NeedColumns = GraphicsMinColumns;
            l.NeedRows = GraphicsMinRows;
            return l;
        }
        l = TerminalLayout{LayoutKind::Graphics, (t.Screen.Columns - w) / 2,
                           (t.Screen.Rows - rows) / 2, w, rows};
        return l;
    }
    int rows = v.Rows;
    // Most terminals open at 80 x 24: the 25th row is left out while it is
    // blank, as it is in the menu and under art shown in 24 rows.
    if (t.Screen.Columns >= TextColumns && t.Screen.Rows == rows - 1 && LastRowBlank(v))
        return TerminalLayout{LayoutKind::Text, (t.Screen.Columns - TextColumns) / 2, 0,
                              TextColumns, rows - 1};
    if (t.Screen.Columns < TextColumns || t.Screen.Rows < rows) {
        l.Kind = LayoutKind::Notice;
        l.NeedColumns = TextColumns;
        l.NeedRows = rows;
        return l;
    }
    return TerminalLayout{LayoutKind::Text, (t.Screen.Columns - TextColumns) / 2,
                          (t.Screen.Rows - rows) / 2, TextColumns, rows};
}

void QuerySize(TerminalState& t) {
    winsize ws{};
    if (ioctl(t.OutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        t.Screen.Columns = ws.ws_col;
        t.Screen.Rows = ws.ws_row;
    } else {
        t.Screen.Columns = 80;
        t.Screen.Rows = 24;
    }
}

void TakeHostEvents(TerminalState& t) {
    if (t.Continued) {
        // After a stop the shell may have put its own modes back.
        t.Continued = 0;
        tcsetattr(t.InFd, TCSADRAIN, &t.Raw);
        if (t.LeftScreen) {
            t.LeftScreen = 0;
            WriteAll(t, t.EnterScreen);
            QuerySize(t);  // the shell may have been resized meanwhile
        }
        t.Shown.Layout = TerminalLayout{};
        t.Shown.CursorShown = true;
        t.Shown.SgrKnown = false;
    }
    if (t.Resized) {
        t.Resized = 0;
        QuerySize(t);
        t.Shown.Layout = TerminalLayout{};  // everything is drawn again
    }
}

// The first frame of the grid after host time ns.
int64_t FrameAfter(const TerminalState& t, int64_t ns) {
    int64_t frame = ns > t.FrameGridNs ? (ns - t.FrameGridNs) * FramesPerSecond / 1000000000 : 0;
    return t.FrameGridNs + (frame + 1) * 1000000000 / FramesPerSecond;
}

void Draw(TerminalState& t, const VideoUnit& v) {
    TakeHostEvents(t);
    t.FramePending = false;
    t.Out.clear();
    ScreenWanted& w = t.Wanted;
    w.Layout = WantedLayout(t, v);
    w.Cells.resize(static_cast<size_t>(w.Layout.Width) * w.Layout.Height);
    if (w.Layout.Kind == LayoutKind::Text) ComposeText(t, v);
    if (w.Layout.Kind == LayoutKind::Graphics) ComposeGraphics(t, v);
    w.Cursor = w.Layout.Kind == LayoutKind::Text && !(v.CursorStart & 0x20) && v.CursorX >= 0 &&
               v.CursorX < TextColumns && v.CursorY >= 0 && v.CursorY < w.Layout.Height;
    w.CursorX = v.CursorX;
    w.CursorY = v.CursorY;
    UpdateScreen(t.Screen, w, t.Shown, t.Out);
    if (t.Out.empty()) return;
    t.FrameShown = true;
    int64_t start = HostNowNs();
    WriteAll(t, t.Out);
    int64_t end = HostNowNs();
    // A terminal slower than the screen's changes gets fewer updates, never a
    // slower program: the next one waits at least as long as this one took.
    t.NextFrameNs = FrameAfter(t, end + (end - start));
}

// ---- Input ----------------------------------------------------------------------

// Takes what has arrived. False when the terminal has gone away: a read
// error, or nothing to read where poll promised something.
bool ReadInput(TerminalState& t, bool promised) {
    if (t.Keys.In.size() >= InputLimit) return true;
    char buffer[InputLimit];
    ssize_t n = read(t.InFd, buffer, InputLimit - t.Keys.In.size());
    if (n > 0) {
        t.Keys.In.append(buffer, static_cast<size_t>(n));
        return true;
    }
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    return !promised;
}

// ---- Terminfo -------------------------------------------------------------------

// A terminfo string without its padding ($<5>, $<2*/>).
std::string Unpadded(const char* s) {
    std::string out;
    for (const char* p = s; *p; p++) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string TerminfoString(const char* name) {
    char* s = tigetstr(name);
    // terminfo's mark of a name that is no string capability is (char*)-1.
    if (!s || s == reinterpret_cast<char*>(-1)) return "";  // NOLINT(performance-no-int-to-ptr)
    return Unpadded(s);
}

void LoadTerminfo(TerminalState& t) {
    t.EnterScreen = "\x1b[?1049h";
    t.LeaveScreen = "\x1b[?1049l";
    int error = 0;
    if (setupterm(nullptr, t.OutFd, &error) != 0) {
        const char* term = std::getenv("TERM");
        if (term && std::strstr(term, "256color")) t.Screen.Depth = ColourDepth::Palette256;
        return;
    }
    t.CanPosition = !TerminfoString("cup").empty();
    struct Capability {
        const char* Name;
        uint8_t Char, Scan;
    };
    auto key = [](PcExtendedKey k) { return ExtendedKeys[k].Plain; };
    const Capability KeyCapabilities[] = {
        {"kcuu1", 0, key(KeyUp)},    {"kcud1", 0, key(KeyDown)}, {"kcub1", 0, key(KeyLeft)},
        {"kcuf1", 0, key(KeyRight)}, {"khome", 0, key(KeyHome)}, {"kend", 0, key(KeyEnd)},
        {"kpp", 0, key(KeyPgUp)},    {"knp", 0, key(KeyPgDn)},   {"kich1", 0, key(KeyIns)},
        {"kdch1", 0, key(KeyDel)},   {"kbs", 8, 0x0E},           {"kcbt", 0, 0x0F},
        {"kent", 13, 0x1C},          {"kf1", 0, key(KeyF1)},     {"kf2", 0, key(KeyF2)},
        {"kf3", 0, key(KeyF3)},      {"kf4", 0, key(KeyF4)},     {"kf5", 0, key(KeyF5)},
        {"kf6", 0, key(KeyF6)},      {"kf7", 0, key(KeyF7)},     {"kf8", 0, key(KeyF8)},
        {"kf9", 0, key(KeyF9)},      {"kf10", 0, key(KeyF10)},   {"kf11", 0, key(KeyF11)},
        {"kf12", 0, key(KeyF12)},
    };
    for (const auto& c : KeyCapabilities) {
        std::string bytes = TerminfoString(c.Name);
        // Single printable bytes are typed characters, whatever terminfo says.
        if (bytes.empty() || (bytes.size() == 1 && bytes[0] >= 32 && bytes[0] < 127)) continue;
        t.Keys.KeyStrings.push_back(TerminalKeyString{bytes, c.Char, c.Scan});
    }
    std::string enter = TerminfoString("smcup"), leave = TerminfoString("rmcup");
    t.HasAltScreen = !enter.empty() && !leave.empty();
    t.EnterScreen = enter;
    t.LeaveScreen = leave;
    t.Screen.EraseWithBackground = tigetflag("bce") > 0;
    int colours = tigetnum("colors");
    if (colours >= 256) t.Screen.Depth = ColourDepth::Palette256;
    // 24-bit colour, as terminfo tells it (ncurses' RGB, tmux's Tc).
    if (tigetflag("RGB") > 0 || tigetflag("Tc") > 0) t.Screen.Depth = ColourDepth::TrueColour;
    del_curterm(cur_term);
}

}  // namespace

std::string TerminalDecode(const std::string& bytes, bool timedOut, HostInput& input) {
    static TerminalState t = [] {
        TerminalState s;
        LoadTerminfo(s);
        return s;
    }();
    t.Keys.In = bytes;
    // Seen at time 1, decoded one escape timeout later.
    t.Keys.PendingSinceNs = timedOut ? 1 : 0;
    DecodeKeys(t.Keys, 1 + EscapeTimeoutNs, input);
    t.Keys.PendingSinceNs = 0;
    return t.Keys.In;
}

namespace {

void Close();

bool Open(const HostSetup& setup, std::string& error) {
    auto* t = new TerminalState;
    t->Setup = setup;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            delete t;
            error = "no terminal to show the PC in";
            return false;
        }
        t->InFd = t->OutFd = fd;
        t->OwnsFd = true;
    }
    auto fail = [&](const std::string& why) {
        if (t->OwnsFd) close(t->InFd);
        delete t;
        error = why;
        return false;
    };
    if (tcgetattr(t->InFd, &t->Saved) != 0) return fail("cannot read the terminal's modes");
    LoadTerminfo(*t);
    if (!t->CanPosition)
        return fail("this terminal cannot move its cursor (TERM is " +
                    std::string(std::getenv("TERM") ? std::getenv("TERM") : "unset") + ")");
    const char* colourTerm = std::getenv("COLORTERM");
    if (colourTerm &&
        (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0))
        t->Screen.Depth = ColourDepth::TrueColour;
    t->Screen.Hyperlinks =
        TerminalHasHyperlinks(std::getenv("MORVIK_HYPERLINKS"), std::getenv("TERM"),
                              std::getenv("TERM_PROGRAM"), std::getenv("VTE_VERSION"),
                              std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr);

    t->Raw = t->Saved;
    t->Raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                             ICRNL | IXON | IXOFF);
    t->Raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t->Raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t->Raw.c_cflag = (t->Raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    t->Raw.c_cc[VMIN] = 0;
    t->Raw.c_cc[VTIME] = 0;
    if (tcsetattr(t->InFd, TCSADRAIN, &t->Raw) != 0)
        return fail("cannot put the terminal in raw mode");

    Active = t;
    struct sigaction sa {};
    sa.sa_handler = OnHostSignal;
    sa.sa_flags = SA_RESTART;  // a resize must not fail the program's file reads; poll still wakes
    sigemptyset(&sa.sa_mask);
    sigaction(SIGWINCH, &sa, &t->OldWinch);
    sigaction(SIGCONT, &sa, &t->OldCont);
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &t->OldStop);
    // Without an alternate screen the PC screen is cleared away instead.
    t->Restore =
        "\x1b[0m\x1b[?25h" + (t->HasAltScreen ? t->LeaveScreen : std::string("\x1b[2J\x1b[H"));
    struct sigaction fatal {};
    fatal.sa_handler = OnFatalSignal;
    fatal.sa_flags = SA_NODEFER;
    sigemptyset(&fatal.sa_mask);
    for (int i = 0; i < 5; i++) sigaction(FatalSignals[i], &fatal, &t->OldFatal[i]);
    QuerySize(*t);

    t->Out = t->EnterScreen + "\x1b[?25l";
    t->Shown.CursorShown = false;
    WriteAll(*t, t->Out);
    return true;
}

uint64_t TicksNow(const HostFrame& f) {
    return MachineTicksAt(f.Clock, HostNowNs());
}

// The sound device (and SDL2 with it) is loaded only for a program that
// sounds the speaker, and it takes a while to open: it opens once the
// speaker has sounded and the first frame is on the screen, so the program
// appears at once.
void OpenAudioWhenWanted(TerminalState& t, uint64_t ticks) {
    if (t.AudioOpened || !t.FrameShown || !t.SpeakerUsed) return;
    t.AudioOpened = true;
    AudioOpen(t.Setup, ticks);
}

// The program's title as the terminal's (xterm's title sequence): the
// terminal's own is pushed on its stack first and popped when it is given
// back. Controls are left out of it.
void ShowTitle(TerminalState& t, const char* title) {
    if (!title || t.ShownTitle == title || !t.CanPosition) return;
    t.ShownTitle = title;
    std::string out;
    if (!t.TitleSaved) {
        t.TitleSaved = true;
        out += "\x1b[22;0t";
        t.Restore += "\x1b[23;0t";
    }
    out += "\x1b]2;";
    for (char c : t.ShownTitle)
        if (static_cast<uint8_t>(c) >= 0x20 && c != 0x7F) out += c;
    out += '\a';
    WriteAll(t, out);
}

void Present(const HostFrame& f) {
    if (!Active) return;
    TerminalState& t = *Active;
    ShowTitle(t, f.Title);
    t.FrameGridNs = f.Clock.BaseNs;
    if (HostNowNs() < t.NextFrameNs) {
        t.FramePending = true;
    } else {
        Draw(t, *f.Video);
    }
    OpenAudioWhenWanted(t, TicksNow(f));
    AudioFeed(f.Clock);
}

void Wait(const HostFrame& f, int64_t hostDeadlineNs, HostInput& input) {
    if (!Active) return;
    TerminalState& t = *Active;
    t.FrameGridNs = f.Clock.BaseNs;
    bool promised = false;
    for (;;) {
        if (t.Resized || t.Continued || t.Shown.Layout.Kind == LayoutKind::None) Draw(t, *f.Video);
        if (!ReadInput(t, promised)) {
            input.HangUp = true;  // the terminal went away
            return;
        }
        bool typed = DecodeKeys(t.Keys, HostNowNs(), input);
        OpenAudioWhenWanted(t, TicksNow(f));
        AudioFeed(f.Clock);
        int64_t now = HostNowNs();
        if (t.FramePending && now >= t.NextFrameNs) Draw(t, *f.Video);
        if (typed || input.Interrupted() || now >= hostDeadlineNs) return;
        int64_t until = hostDeadlineNs;
        if (t.Keys.PendingSinceNs && t.Keys.PendingSinceNs + EscapeTimeoutNs < until)
            until = t.Keys.PendingSinceNs + EscapeTimeoutNs;
        if (t.FramePending && t.NextFrameNs < until) until = t.NextFrameNs;
        until = std::min(until, AudioNextWakeNs(now));
        int64_t wait = until > now ? until - now : 0;
        timespec ts{static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
        // With the input buffer full nothing more is read: then this only sleeps.
        pollfd p{t.Keys.In.size() < InputLimit ? t.InFd : -1, POLLIN, 0};
        promised = ppoll(&p, 1, &ts, nullptr) > 0 && p.revents != 0;
    }
}

void Speaker(bool on, uint16_t divisor, uint64_t ticks) {
    AudioSpeakerChanged(on, divisor, ticks);
    if (!Active || !on) return;
    Active->SpeakerUsed = true;
    OpenAudioWhenWanted(*Active, ticks);
}

void Close() {
    TerminalState* t = Active;
    if (!t) return;
    WriteAll(*t, t->Restore);
    tcsetattr(t->InFd, TCSADRAIN, &t->Saved);
    if (t->OwnsFd) close(t->InFd);
    Active = nullptr;
    sigaction(SIGWINCH, &t->OldWinch, nullptr);
    sigaction(SIGCONT, &t->OldCont, nullptr);
    sigaction(SIGTSTP, &t->OldStop, nullptr);
    for (int i = 0; i < 5; i++) sigaction(FatalSignals[i], &t->OldFatal[i], nullptr);
    delete t;
    // The terminal is the shell's again while the last sound plays out.
    AudioClose();
}

constexpr HostFrontEnd Terminal = {"terminal", true, Open, Present, Wait, Speaker, Close, true};

}  // namespace

const HostFrontEnd* TerminalFrontEnd(std::string&) {
    return &Terminal;
}
