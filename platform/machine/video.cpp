// The video adapter: text memory, the VGA DAC (256 entries of 6-bit red,
// green, blue behind ports 0x3C7 read index, 0x3C8 write index and 0x3C9
// data, three data accesses per entry, then on to the next entry), the
// attribute controller's mapping of the 16 text colours to DAC entries, the
// CRTC (index 0x3D4, data 0x3D5; register 0x13 Offset is the row stride in
// units of 8 bytes), the input status register 0x3DA (bit 3 while the
// vertical retrace runs, 70 times a second), the mode 0x13 frame buffer, and
// mode 0x10's 640x350 picture of 16 colours, each shown through its
// attribute controller palette register (a 6-bit EGA colour, on the VGA the
// DAC entry that holds it).
//
// EGA and CGA have no DAC: their palette reads give the standard levels and
// writes change nothing.
#include "platform/machine/video.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/host/fonts.h"
#include "platform/machine/machine.h"

namespace {

bool HasDac(const VideoUnit& v) {
    return v.Kind == Adapter::Vga;
}

void LoadTextPalette(VideoUnit& v) {
    std::memset(v.Dac, 0, sizeof v.Dac);
    for (int i = 0; i < 64; i++) EgaColour(i, v.Dac[i]);
}

// The 256-colour default: the 16 text colours, a grey ramp, then 24 hues at
// three saturations and three intensities, and 8 blacks.
void LoadGraphicsPalette(VideoUnit& v) {
    std::memset(v.Dac, 0, sizeof v.Dac);
    for (int i = 0; i < 16; i++) EgaColour(AttributePalette[i], v.Dac[i]);
    constexpr uint8_t Greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; i++) v.Dac[16 + i][0] = v.Dac[16 + i][1] = v.Dac[16 + i][2] = Greys[i];
    constexpr uint8_t Levels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
    };
    int entry = 32;
    for (const auto& level : Levels) {
        // Around the colour wheel from blue through magenta, red, yellow,
        // green and cyan back to blue, four steps between neighbours.
        for (int h = 0; h < 24; h++) {
            int side = h / 4, step = h % 4;
            uint8_t lo = level[0], hi = level[4], up = level[step], down = level[4 - step];
            uint8_t r = lo, g = lo, b = lo;
            switch (side) {
                case 0: r = up, b = hi; break;
                case 1: r = hi, b = down; break;
                case 2: r = hi, g = up; break;
                case 3: r = down, g = hi; break;
                case 4: g = hi, b = up; break;
                case 5: g = down, b = hi; break;
            }
            v.Dac[entry][0] = r;
            v.Dac[entry][1] = g;
            v.Dac[entry][2] = b;
            entry++;
        }
    }
}

void ClearText(VideoUnit& v) {
    for (auto& cell : v.Text) cell = TextCell{' ', 0x07};
    for (int row = 0; row < MaxTextRows; row++) {
        v.RowOf[row] = static_cast<uint8_t>(row);
        v.BlankIn[row] = 0x07;
        v.RowHasColours[row] = false;
    }
}

}  // namespace

void LoadDefaultPalette(VideoUnit& v) {
    if (v.Mode == GraphicsMode)
        LoadGraphicsPalette(v);
    else
        LoadTextPalette(v);
    MarkScreenChanged(v);
}

void VideoPowerOn(VideoUnit& v, Adapter adapter, uint16_t startMode) {
    v.Kind = adapter;
    v.Crtc[0x13] = 40;
    if (startMode == GraphicsMode) {
        VideoSetMode(v, GraphicsMode);
    } else {
        v.Mode = TextMode;
        v.Rows = 25;
        if (startMode & ModeFont8x8)
            v.Rows = adapter == Adapter::Vga ? 50 : adapter == Adapter::Ega ? 43 : 25;
        ClearText(v);
        LoadTextPalette(v);
        v.CursorX = v.CursorY = 0;
        v.CursorStart = v.Rows > 25 ? 6 : 13;
        v.CursorEnd = v.Rows > 25 ? 7 : 14;
    }
}

void NoteSnow(VideoUnit& v, uint64_t now, uint8_t character, uint8_t attribute) {
    if (v.Kind != Adapter::Cga || IsGraphicsMode(v.Mode)) return;
    if (!CgaDisplaying(now)) return;
    v.Snow[v.SnowNext] = SnowDash{now, character, attribute};
    v.SnowNext = (v.SnowNext + 1) % SnowDashes;
}

void VideoSetMode(VideoUnit& v, uint8_t mode) {
    if (mode == GraphicsMode) {
        v.Mode = GraphicsMode;
        std::memset(v.Frame.Bytes, 0, sizeof v.Frame.Bytes);
    } else if (mode == EgaGraphicsMode && v.Kind != Adapter::Cga) {
        v.Mode = EgaGraphicsMode;
        std::memset(v.Ega.Pixels, 0, sizeof v.Ega.Pixels);
    } else if (mode == 3) {
        v.Mode = TextMode;
        v.Rows = 25;
        ClearText(v);
        v.CursorStart = 13;
        v.CursorEnd = 14;
    } else {
        return;
    }
    v.Crtc[0x13] = 40;
    v.CursorX = v.CursorY = 0;
    v.DacComponent = 0;
    v.BlinkEnabled = true;
    v.EightDotCells = false;
    v.Font.Height = 0;
    v.PaletteRegisters = AttributePalette;
    LoadDefaultPalette(v);
}

// Text modes set through the console; rows 25, or 43/50 with the 8x8 font.
void SetTextScreen(VideoUnit& v, int rows) {
    VideoSetMode(v, TextMode);
    v.Rows = rows;
    v.CursorStart = rows > 25 ? 6 : 13;
    v.CursorEnd = rows > 25 ? 7 : 14;
}

uint8_t VideoPortIn(VideoUnit& v, uint16_t port, uint64_t now) {
    switch (port) {
        case 0x3C7: return v.DacReadMode ? 3 : 0;
        case 0x3C8: return v.DacWriteIndex;
        case 0x3C9: {
            uint8_t value = v.Dac[v.DacReadIndex][v.DacComponent];
            if (++v.DacComponent == 3) {
                v.DacComponent = 0;
                v.DacReadIndex++;
            }
            return value;
        }
        case 0x3D4: return v.CrtcIndex;
        case 0x3D5: return v.CrtcIndex < sizeof v.Crtc ? v.Crtc[v.CrtcIndex] : 0xFF;
        case 0x3DA: return InRetrace(now) ? 0x09 : 0x00;
        default: return 0xFF;
    }
}

void VideoPortOut(VideoUnit& v, uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3C7:
            v.DacReadIndex = value;
            v.DacComponent = 0;
            v.DacReadMode = true;
            break;
        case 0x3C8:
            v.DacWriteIndex = value;
            v.DacComponent = 0;
            v.DacReadMode = false;
            break;
        case 0x3C9:
            if (HasDac(v)) {
                v.Dac[v.DacWriteIndex][v.DacComponent] = value & 63;
                MarkScreenChanged(v);
            }
            if (++v.DacComponent == 3) {
                v.DacComponent = 0;
                v.DacWriteIndex++;
            }
            break;
        case 0x3D4: v.CrtcIndex = value; break;
        case 0x3D5:
            if (v.CrtcIndex < sizeof v.Crtc) {
                v.Crtc[v.CrtcIndex] = value;
                MarkScreenChanged(v);
            }
            break;
        default: break;
    }
}

// ---- The video services of services.h, on the current machine ----------------------

void SetVideoMode(uint8_t mode) {
    VideoSetMode(CurrentMachine().Video, mode);
}

uint8_t VideoMode() {
    return CurrentMachine().Video.Mode;
}

void SetCursorShape(uint8_t start, uint8_t end) {
    VideoUnit& v = CurrentMachine().Video;
    v.CursorStart = start;
    v.CursorEnd = end;
    MarkScreenChanged(v);
}

uint8_t CursorStartLine() {
    return CurrentMachine().Video.CursorStart;
}

void CopyToTextScreen(const uint8_t* cells) {
    VideoUnit& v = CurrentMachine().Video;
    for (int i = 0; i < TextColumns * 25; i++)
        CellForWriting(v, i % TextColumns, i / TextColumns) =
            TextCell{cells[2 * i], cells[2 * i + 1]};
    MarkScreenChanged(v);
}

void CopyToTextRow(int row, const uint8_t* cells) {
    VideoUnit& v = CurrentMachine().Video;
    if (row < 1 || row > v.Rows) return;
    TextCell* text = TextRowForWriting(v, v.RowOf[row - 1]);
    for (int x = 0; x < TextColumns; x++) text[x] = TextCell{cells[2 * x], cells[2 * x + 1]};
    MarkScreenChanged(v);
}

bool ScrollTextRows(int first, int last, int count) {
    VideoUnit& v = CurrentMachine().Video;
    if (first < 1 || first > last || last > v.Rows || count < 1 || count > last - first)
        return false;
    std::rotate(v.RowOf + first - 1, v.RowOf + first - 1 + count, v.RowOf + last);
    MarkScreenChanged(v);
    return true;
}

void CopyToTextRowColours(int row, const uint8_t* cells, const CellColours* colours) {
    VideoUnit& v = CurrentMachine().Video;
    if (row < 1 || row > v.Rows) return;
    const uint8_t textRow = v.RowOf[row - 1];
    TextCell* text = TextRowForWriting(v, textRow);
    for (int x = 0; x < TextColumns; x++) text[x] = TextCell{cells[2 * x], cells[2 * x + 1]};
    std::copy_n(colours, TextColumns, &v.Colours[textRow * TextColumns]);
    v.RowHasColours[textRow] = true;
    MarkScreenChanged(v);
}

void SetTextLinks(const std::vector<std::string>& links) {
    VideoUnit& v = CurrentMachine().Video;
    v.Links = links;
    v.LinksVersion++;
    MarkScreenChanged(v);
}

int ScreenRows() {
    return CurrentMachine().Video.Rows;
}

void SetLetterWidth(int dots) {
    VideoUnit& v = CurrentMachine().Video;
    v.EightDotCells = dots == 8;
    MarkScreenChanged(v);
}

void SetBlinking(bool on) {
    VideoUnit& v = CurrentMachine().Video;
    v.BlinkEnabled = on;
    MarkScreenChanged(v);
}

bool LoadTextFont(const uint8_t* glyphs, int characters, int height) {
    Machine& m = CurrentMachine();
    VideoUnit& v = m.Video;
    if (v.Kind == Adapter::Cga || (characters != 256 && characters != 512) || height < 1 ||
        height > FontMaxLines)
        return false;
    FontMemory& font = v.Font;
    font = FontMemory{};
    font.Height = height;
    font.TwoSets = characters == 512;
    for (int c = 0; c < characters; c++)
        std::memcpy(font.Glyphs[c], glyphs + static_cast<size_t>(c) * height, height);
    NoteLoadedFont(m);
    MarkScreenChanged(v);
    return true;
}

void RestoreTextFont() {
    VideoUnit& v = CurrentMachine().Video;
    if (v.Font.Height == 0) return;
    v.Font.Height = 0;
    MarkScreenChanged(v);
}

void ReadPalette(Palette& palette) {
    std::memcpy(palette.Components, CurrentMachine().Video.Dac, 768);
}

void WritePalette(const Palette& palette) {
    VideoUnit& v = CurrentMachine().Video;
    if (!HasDac(v)) return;
    for (int i = 0; i < 768; i++) (&v.Dac[0][0])[i] = palette.Components[i] & 63;
    MarkScreenChanged(v);
}

void WaitRetrace() {
    Machine& m = CurrentMachine();
    uint64_t now = ClockNow(m.Clock);
    if (InRetrace(now)) WaitUntil(m, now - now % TicksPerRetrace + RetraceLengthTicks);
    now = ClockNow(m.Clock);
    WaitUntil(m, (now / TicksPerRetrace + 1) * TicksPerRetrace);
}

void WaitRetraceEnd() {
    Machine& m = CurrentMachine();
    uint64_t now = ClockNow(m.Clock);
    if (InRetrace(now)) WaitUntil(m, now - now % TicksPerRetrace + RetraceLengthTicks);
}

FrameBuffer& VideoMemory() {
    // The programs write the frame buffer directly; what they write shows.
    VideoUnit& v = CurrentMachine().Video;
    MarkScreenChanged(v);
    return v.Frame;
}

EgaPicture& EgaMemory() {
    VideoUnit& v = CurrentMachine().Video;
    MarkScreenChanged(v);
    return v.Ega;
}

void SetPaletteRegister(int colour, uint8_t value) {
    VideoUnit& v = CurrentMachine().Video;
    v.PaletteRegisters[colour & 15] = value & 63;
    MarkScreenChanged(v);
}

uint8_t PaletteRegister(int colour) {
    return CurrentMachine().Video.PaletteRegisters[colour & 15];
}

const CharacterFonts& BiosFonts() {
    // The card's fonts keep a row's dots from bit 8.
    static const CharacterFonts fonts = [] {
        CharacterFonts f{};
        for (int c = 0; c < 256; c++) {
            for (int row = 0; row < 8; row++)
                f.Glyphs8x8[c][row] = static_cast<uint8_t>(Font8x8.Rows[c][row] >> 1);
            for (int row = 0; row < 14; row++)
                f.Glyphs8x14[c][row] = static_cast<uint8_t>(FontEga14.Rows[c][row] >> 1);
            for (int row = 0; row < 16; row++)
                f.Glyphs8x16[c][row] = static_cast<uint8_t>(FontVga16.Rows[c][row] >> 1);
        }
        return f;
    }();
    return fonts;
}

uint8_t PortIn(uint16_t port) {
    Machine& m = CurrentMachine();
    SpendTicks(m, TicksPerPortAccess);
    return VideoPortIn(m.Video, port, port == 0x3DA ? ClockNow(m.Clock) : 0);
}

void PortOut(uint16_t port, uint8_t value) {
    Machine& m = CurrentMachine();
    SpendTicks(m, TicksPerPortAccess);
    VideoPortOut(m.Video, port, value);
}
