// The terminal's screen: the bytes from what it shows to what it should show.
//
// Only the cells that changed are drawn, each run of them from one cursor
// move; a run of blanks is erased in place where the terminal fills erased
// cells with the background. Colours and blink are sent only when they
// change. When text scrolled, the terminal scrolls the rows that moved in a
// scroll region instead of having them drawn again. Every glyph goes out as
// its code page 437 character in UTF-8, so no byte of a screen ever reaches
// the terminal as a control. Where the terminal has hyperlinks, the cells of
// a link go out inside OSC 8 (ESC ] 8 ; ; URI ST), closed again before the
// update ends; a URI that is not printable ASCII is never sent.
#include "platform/host/terminal/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/machine/cp437.h"

namespace {

// The update being built: the terminal, the layout being drawn, what the
// terminal shows, and the bytes so far.
struct ScreenUpdate {
    const ScreenTerminal& Terminal;
    const ScreenWanted& Wanted;
    ScreenShown& Shown;
    std::string& Out;
};

void AppendNumber(std::string& s, int n) {
    s += std::to_string(n);
}

void ForgetSgr(ScreenShown& s) {
    s.Fg = s.Bg = NoColour;
    s.Blink = false;
}

void ResetSgr(ScreenUpdate& u) {
    u.Out += "\x1b[0m";
    u.Shown.SgrKnown = true;
    ForgetSgr(u.Shown);
}

void MoveTo(ScreenUpdate& u, int x, int y) {
    ScreenShown& s = u.Shown;
    if (s.CursorX == x && s.CursorY == y) return;
    if (s.CursorY == y && s.CursorX >= 0 && s.CursorX < x) {
        u.Out += "\x1b[";
        if (x - s.CursorX > 1) AppendNumber(u.Out, x - s.CursorX);
        u.Out += 'C';
    } else {
        u.Out += "\x1b[";
        AppendNumber(u.Out, y + 1);
        u.Out += ';';
        AppendNumber(u.Out, x + 1);
        u.Out += 'H';
    }
    s.CursorX = x;
    s.CursorY = y;
}

// The standard VGA text colours in the order of the 16 ANSI colour numbers.
constexpr uint8_t AnsiColours[16][3] = {
    {0, 0, 0},     {170, 0, 0},     {0, 170, 0},    {170, 85, 0},    {0, 0, 170},   {170, 0, 170},
    {0, 170, 170}, {170, 170, 170}, {85, 85, 85},   {255, 85, 85},   {85, 255, 85}, {255, 255, 85},
    {85, 85, 255}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
};

constexpr uint8_t CubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Distance(int r, int g, int b, int r2, int g2, int b2) {
    return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
}

int NearestCubeLevel(int v) {
    int best = 0;
    for (int i = 1; i < 6; i++)
        if (std::abs(CubeLevels[i] - v) < std::abs(CubeLevels[best] - v)) best = i;
    return best;
}

void AppendColour(const ScreenTerminal& t, std::string& p, uint32_t code, bool background) {
    if (!p.empty()) p += ';';
    switch (t.Depth) {
        case ColourDepth::TrueColour:
            p += background ? "48;2;" : "38;2;";
            AppendNumber(p, static_cast<int>(code >> 16));
            p += ';';
            AppendNumber(p, static_cast<int>(code >> 8 & 255));
            p += ';';
            AppendNumber(p, static_cast<int>(code & 255));
            break;
        case ColourDepth::Palette256:
            p += background ? "48;5;" : "38;5;";
            AppendNumber(p, static_cast<int>(code));
            break;
        case ColourDepth::Sixteen:
            AppendNumber(p, static_cast<int>(code < 8 ? (background ? 40 : 30) + code
                                                      : (background ? 100 : 90) + code - 8));
            break;
    }
}

void SetColours(ScreenUpdate& u, const TerminalCell& c) {
    ScreenShown& s = u.Shown;
    std::string p;
    if (!s.SgrKnown) {
        p = "0";
        s.SgrKnown = true;
        ForgetSgr(s);
    }
    bool blank = IsBlankGlyph(c.Char);
    if (!blank && c.Blink != s.Blink) {
        p += p.empty() ? "" : ";";
        p += c.Blink ? "5" : "25";
        s.Blink = c.Blink;
    }
    if (!blank && c.Fg != s.Fg) {
        AppendColour(u.Terminal, p, c.Fg, false);
        s.Fg = c.Fg;
    }
    if (c.Bg != s.Bg) {
        AppendColour(u.Terminal, p, c.Bg, true);
        s.Bg = c.Bg;
    }
    if (p.empty()) return;
    u.Out += "\x1b[";
    u.Out += p;
    u.Out += 'm';
}

bool SendableUri(const std::string& uri) {
    if (uri.empty() || uri.size() > LinkUriBytes) return false;
    for (const char c : uri)
        if (c <= ' ' || c > '~') return false;
    return true;
}

// The terminal inside the cell's link, or inside none.
void SetLink(ScreenUpdate& u, uint32_t link) {
    const std::vector<std::string>& links = u.Wanted.Links;
    if (!u.Terminal.Hyperlinks ||
        (link != 0 && (link > links.size() || !SendableUri(links[link - 1]))))
        link = 0;
    if (link == u.Shown.Link) return;
    u.Out += "\x1b]8;;";
    if (link != 0) u.Out += links[link - 1];
    u.Out += "\x1b\\";
    u.Shown.Link = link;
}

void PutCell(ScreenUpdate& u, int x, int y, const TerminalCell& c) {
    const TerminalLayout& l = u.Wanted.Layout;
    MoveTo(u, l.Left + x, l.Top + y);
    SetColours(u, c);
    SetLink(u, c.Link);
    if (c.CodePoint != 0)
        AppendUtf8(u.Out, c.CodePoint);
    else
        u.Out += Cp437ToUtf8(c.Char);
    // In the last column the terminal waits to wrap: where it stands is unsure.
    u.Shown.CursorX = u.Shown.CursorX + 1 < u.Terminal.Columns ? u.Shown.CursorX + 1 : -1;
}

// A run of blanks in one background, erased in place (the terminal fills
// erased cells with the current background).
void EraseCells(ScreenUpdate& u, int x, int y, const TerminalCell& c, int count) {
    const TerminalLayout& l = u.Wanted.Layout;
    MoveTo(u, l.Left + x, l.Top + y);
    SetColours(u, c);
    SetLink(u, 0);
    u.Out += "\x1b[";
    AppendNumber(u.Out, count);
    u.Out += 'X';
}

// The words of text in lines of at most `width` columns; a word wider than
// that is cut.
std::vector<std::string> WrapWords(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at).substr(0, static_cast<size_t>(width));
        at = end + 1;
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The size wanted and the size now, in the middle of the terminal: in two
// sentences where they fit, else in a few words, wrapped to its width.
void DrawNotice(ScreenUpdate& u) {
    const ScreenTerminal& t = u.Terminal;
    const TerminalLayout& l = u.Wanted.Layout;
    if (t.Columns <= 0 || t.Rows <= 0) return;
    std::string need = std::to_string(l.NeedColumns) + " x " + std::to_string(l.NeedRows);
    std::string now = std::to_string(t.Columns) + " x " + std::to_string(t.Rows);
    std::vector<std::string> lines;
    for (const std::string& part :
         {"Please make the terminal at least " + need, "(it is " + now + " now)"})
        for (std::string& line : WrapWords(part, t.Columns)) lines.push_back(line);
    if (static_cast<int>(lines.size()) > t.Rows) {
        lines.clear();
        for (const std::string& part : {std::string("at least"), need, "now " + now})
            for (std::string& line : WrapWords(part, t.Columns)) lines.push_back(line);
    }
    int top = std::max(0, (t.Rows - static_cast<int>(lines.size())) / 2);
    for (int i = 0; i < static_cast<int>(lines.size()) && top + i < t.Rows; i++) {
        MoveTo(u, (t.Columns - static_cast<int>(lines[i].size())) / 2, top + i);
        u.Out += lines[i];
        u.Shown.CursorX = -1;
    }
}

uint64_t RowHash(const std::vector<TerminalCell>& cells, int row, int width) {
    uint64_t h = 1469598103934665603ull;
    for (int x = 0; x < width; x++) {
        const TerminalCell& c = cells[static_cast<size_t>(row) * width + x];
        for (uint64_t part : {uint64_t{c.Char} << 1 | c.Blink | uint64_t{c.CodePoint} << 9,
                              uint64_t{c.Fg}, uint64_t{c.Bg}, uint64_t{c.Link}})
            h = (h ^ part) * 1099511628211ull;
    }
    return h;
}

// When the text scrolled, lets the terminal scroll the rows that moved (in a
// scroll region) instead of drawing them again.
void ScrollWhereMoved(ScreenUpdate& u) {
    ScreenShown& s = u.Shown;
    const TerminalLayout& l = u.Wanted.Layout;
    int rows = l.Height, width = l.Width;
    for (int y = 0; y < rows; y++) {
        if (!s.RowValid[y]) return;
        s.ShownHash[y] = RowHash(s.Cells, y, width);
        s.WantedHash[y] = RowHash(u.Wanted.Cells, y, width);
    }
    int bestShift = 0, bestCount = 0;
    for (int k = 1 - rows; k < rows; k++) {
        if (k == 0) continue;
        int count = 0;
        for (int y = 0; y < rows; y++)
            if (y + k >= 0 && y + k < rows && s.WantedHash[y] == s.ShownHash[y + k] &&
                s.WantedHash[y] != s.ShownHash[y])
                count++;
        if (count > bestCount) bestCount = count, bestShift = k;
    }
    if (bestCount < 2) return;
    int k = bestShift, first = -1, last = -1;
    for (int y = 0; y < rows; y++)
        if (y + k >= 0 && y + k < rows && s.WantedHash[y] == s.ShownHash[y + k]) {
            if (first < 0) first = y;
            last = y;
        }
    int top = k > 0 ? first : first + k, bottom = k > 0 ? last + k : last;
    // Rows to draw without and with the scroll.
    int before = 0, after = 0;
    std::vector<uint64_t> moved(s.ShownHash);
    std::vector<bool> movedValid(static_cast<size_t>(rows), true);
    for (int y = top; y <= bottom; y++) {
        int from = y + k;
        movedValid[y] = from >= top && from <= bottom;
        if (movedValid[y]) moved[y] = s.ShownHash[from];
    }
    for (int y = 0; y < rows; y++) {
        before += s.WantedHash[y] != s.ShownHash[y];
        after += !movedValid[y] || s.WantedHash[y] != moved[y];
    }
    if (after + 2 > before) return;

    ResetSgr(u);  // the rows scrolled in take the default background, like the margins
    int regionTop = l.Top + top, regionBottom = l.Top + bottom;
    u.Out += "\x1b[";
    AppendNumber(u.Out, regionTop + 1);
    u.Out += ';';
    AppendNumber(u.Out, regionBottom + 1);
    u.Out += 'r';
    s.CursorX = s.CursorY = -1;
    if (k > 0) {
        MoveTo(u, 0, regionBottom);
        for (int i = 0; i < k; i++) u.Out += '\n';
    } else {
        MoveTo(u, 0, regionTop);
        for (int i = 0; i < -k; i++) u.Out += "\x1bM";
    }
    u.Out += "\x1b[r";
    s.CursorX = s.CursorY = -1;

    std::vector<TerminalCell> old(s.Cells);
    for (int y = top; y <= bottom; y++) {
        s.RowValid[y] = movedValid[y];
        if (movedValid[y])
            std::memcpy(&s.Cells[static_cast<size_t>(y) * width],
                        &old[static_cast<size_t>(y + k) * width], sizeof(TerminalCell) * width);
    }
}

// A new layout: the terminal is cleared and nothing of it is known to be drawn.
void ClearAll(ScreenUpdate& u) {
    ScreenShown& s = u.Shown;
    const TerminalLayout& l = u.Wanted.Layout;
    ResetSgr(u);
    u.Out += "\x1b[2J";
    s.Layout = l;
    size_t cells = static_cast<size_t>(l.Width) * l.Height;
    s.Cells.assign(cells, TerminalCell{});
    s.RowValid.assign(static_cast<size_t>(l.Height), false);
    s.ShownHash.assign(static_cast<size_t>(l.Height), 0);
    s.WantedHash.assign(static_cast<size_t>(l.Height), 0);
    if (l.Kind == LayoutKind::Notice) DrawNotice(u);
}

}  // namespace

bool TerminalHasHyperlinks(const char* option, const char* term, const char* termProgram,
                           const char* vteVersion, bool multiplexer) {
    auto is = [](const char* value, const char* wanted) {
        return value != nullptr && std::strcmp(value, wanted) == 0;
    };
    if (is(option, "1")) return true;
    if (is(option, "0") || multiplexer) return false;
    if (vteVersion != nullptr && std::strlen(vteVersion) <= 6) {
        char* end = nullptr;
        const long version = std::strtol(vteVersion, &end, 10);
        if (end != vteVersion && *end == '\0' && version >= 5000) return true;
    }
    return is(termProgram, "iTerm.app") || is(termProgram, "WezTerm") || is(term, "xterm-kitty") ||
           is(term, "foot") || is(term, "foot-extra");
}

uint32_t ColourCode(ColourDepth depth, int r, int g, int b) {
    switch (depth) {
        case ColourDepth::TrueColour: return static_cast<uint32_t>(r << 16 | g << 8 | b);
        case ColourDepth::Palette256: {
            int cr = NearestCubeLevel(r), cg = NearestCubeLevel(g), cb = NearestCubeLevel(b);
            int cube = 16 + 36 * cr + 6 * cg + cb;
            int cubeDistance = Distance(r, g, b, CubeLevels[cr], CubeLevels[cg], CubeLevels[cb]);
            int grey = ((r + g + b) / 3 - 3) / 10;
            grey = grey < 0 ? 0 : grey > 23 ? 23 : grey;
            int level = 8 + 10 * grey;
            if (Distance(r, g, b, level, level, level) < cubeDistance) return 232 + grey;
            return static_cast<uint32_t>(cube);
        }
        case ColourDepth::Sixteen: break;
    }
    int best = 0;
    for (int i = 1; i < 16; i++)
        if (Distance(r, g, b, AnsiColours[i][0], AnsiColours[i][1], AnsiColours[i][2]) <
            Distance(r, g, b, AnsiColours[best][0], AnsiColours[best][1], AnsiColours[best][2]))
            best = i;
    return static_cast<uint32_t>(best);
}

void UpdateScreen(const ScreenTerminal& terminal, const ScreenWanted& wanted, ScreenShown& shown,
                  std::string& out) {
    ScreenUpdate u{terminal, wanted, shown, out};
    const TerminalLayout& layout = wanted.Layout;
    if (!(layout == shown.Layout)) ClearAll(u);
    // Links keep their numbers while the table only grows; another table
    // (another piece's) draws every row again.
    if (wanted.LinksVersion != shown.LinksVersion) {
        if (wanted.Links.size() < shown.Links.size() ||
            !std::equal(shown.Links.begin(), shown.Links.end(), wanted.Links.begin()))
            std::fill(shown.RowValid.begin(), shown.RowValid.end(), false);
        shown.Links = wanted.Links;
        shown.LinksVersion = wanted.LinksVersion;
    }
    bool cursorWanted = false;
    if (layout.Kind == LayoutKind::Text || layout.Kind == LayoutKind::Graphics) {
        if (layout.Kind == LayoutKind::Text) ScrollWhereMoved(u);
        for (int y = 0; y < layout.Height; y++) {
            size_t row = static_cast<size_t>(y) * layout.Width;
            auto stale = [&](int x) {
                return !shown.RowValid[y] || !(wanted.Cells[row + x] == shown.Cells[row + x]);
            };
            for (int x = 0; x < layout.Width; x++) {
                if (!stale(x)) continue;
                const TerminalCell& c = wanted.Cells[row + x];
                int run = 1;
                while (x + run < layout.Width && stale(x + run) &&
                       IsBlankGlyph(wanted.Cells[row + x + run].Char) &&
                       wanted.Cells[row + x + run].Bg == c.Bg &&
                       wanted.Cells[row + x + run].Link == c.Link)
                    run++;
                if (terminal.EraseWithBackground && IsBlankGlyph(c.Char) && c.Link == 0 &&
                    run >= 8) {
                    EraseCells(u, x, y, c, run);
                    x += run - 1;
                } else {
                    PutCell(u, x, y, c);
                }
            }
            std::memcpy(&shown.Cells[row], &wanted.Cells[row], sizeof(TerminalCell) * layout.Width);
            shown.RowValid[y] = true;
        }
        cursorWanted = wanted.Cursor;
        SetLink(u, 0);  // no link left open for whatever writes next
        if (cursorWanted) MoveTo(u, layout.Left + wanted.CursorX, layout.Top + wanted.CursorY);
    }
    if (cursorWanted != shown.CursorShown) {
        out += cursorWanted ? "\x1b[?25h" : "\x1b[?25l";
        shown.CursorShown = cursorWanted;
    }
}
