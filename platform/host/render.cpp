// The card's picture. In text mode every cell is a glyph of the ROM font in
// its foreground colour over its background colour, both taken through the
// attribute controller and the DAC, so palette loads and fades show at once.
// The VGA's text cells are 9 dots wide: 25 rows use its 9x16 font (with its
// own 9-dot forms of some letters); 50 rows draw the 8x8 font's glyphs with
// a ninth dot that repeats the eighth for the line-drawing characters
// 0xC0-0xDF, so that their lines join, and is background for all others. Attribute bit 7 blinks:
// the foreground shows for 16 frames and is hidden for 16; the cursor blinks twice as fast, in the
// foreground colour of its cell, on the scan lines of its shape.
//
// On the CGA, writes that do not wait for the horizontal retrace snow.
//
// Mode 0x13 shows 200 rows of 320 pixels; displayed row r starts at frame
// buffer byte 8 * stride * r (CRTC register 0x13), each byte a DAC entry.
// Mode 0x10 shows 350 rows of 640 pixels, each colour through its palette
// register to a DAC entry.
//
// The fonts are constant data rasterised when the programs are built; a font
// a program loads into the card's font memory is drawn instead of them, 8
// dots a glyph (with the ninth of the line-drawing characters), in cells of
// its own height. A cell whose true colours name a glyph of UnicodeGlyphs
// (UTF-8 art's characters code page 437 lacks) is drawn from that, whatever
// the font: 8 dots, the ninth repeating the eighth for line-drawing and block
// characters, its 16 lines fitted to the cell's.
#include "platform/host/render.h"

#include <algorithm>

#include "platform/host/fonts.h"
#include "platform/machine/video.h"
#include "platform/unicode_glyphs.h"

namespace {

// How the card lays out the text screen: the font, the dots of a cell and
// the picture's size (the card's scan lines, or more if the rows need them).
struct TextLayout {
    const CardFont* Font;
    int CellWidth;
    int Width;
    int Height;
};

bool HasLoadedFont(const VideoUnit& v) {
    return v.Font.Height > 0 && v.Kind != Adapter::Cga;
}

TextLayout LayoutOf(const VideoUnit& v) {
    bool small = v.Rows > 25;
    TextLayout layout{};
    switch (v.Kind) {
        case Adapter::Vga:
            layout = {small ? &Font8x8 : &FontVga16, v.EightDotCells ? 8 : 9,
                      v.EightDotCells ? 640 : 720, 400};
            break;
        case Adapter::Ega: layout = {small ? &Font8x8 : &FontEga14, 8, 640, 350}; break;
        case Adapter::Cga: layout = {&Font8x8, 8, 640, 200}; break;
    }
    layout.Height = std::max(layout.Height, v.Rows * layout.Font->Lines);
    // A loaded font gives the cells its own height, the rows staying as they are.
    if (HasLoadedFont(v)) layout.Height = v.Rows * v.Font.Height;
    return layout;
}

struct Rgb {
    uint8_t R, G, B;
};

Rgb DacColour(const uint8_t entry[3]) {
    // 6-bit DAC levels to the nearest 8-bit level, 63 becoming 255.
    auto widen = [](uint8_t v) { return static_cast<uint8_t>(((v & 63) * 255 + 31) / 63); };
    return {widen(entry[0]), widen(entry[1]), widen(entry[2])};
}

// A true colour of the text extension, TrueColourSet | 0xRRGGBB.
Rgb RgbOf(uint32_t colour) {
    return {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
            static_cast<uint8_t>(colour)};
}

void Put(uint8_t* p, Rgb c) {
    p[0] = c.R;
    p[1] = c.G;
    p[2] = c.B;
}

void RenderText(const VideoUnit& v, uint64_t ticks, ScreenImage& image) {
    TextLayout layout = LayoutOf(v);
    const CardFont& font = *layout.Font;
    const bool loaded = HasLoadedFont(v);
    const int lines = loaded ? v.Font.Height : font.Lines;
    // Glyphs of 8 dots get a ninth that repeats the eighth in the line-drawing characters.
    const bool eightDotGlyphs = loaded || font.Dots == 8;
    image.Width = layout.Width;
    image.Height = layout.Height;
    image.Rgb.assign(static_cast<size_t>(image.Width) * image.Height * 3, 0);

    Rgb colours[16];
    for (int c = 0; c < 16; c++) colours[c] = DacColour(v.Dac[ColourToDacEntry(c)]);
    uint64_t frame = RetracesBegun(ticks);
    bool blinkShown = frame / 16 % 2 == 0;
    bool cursorShown = frame / 8 % 2 == 0 && !(v.CursorStart & 0x20);
    int cursorFrom = v.CursorStart & 0x1F, cursorTo = std::min<int>(v.CursorEnd & 0x1F, lines - 1);

    for (int row = 0; row < v.Rows; row++) {
        const CellColours* trueColours = TrueColoursAt(v, row);
        for (int column = 0; column < TextColumns; column++) {
            const TextCell& cell = CellAt(v, column, row);
            // With two sets loaded, attribute bit 3 picks the set, not a bright foreground.
            const bool secondSet = loaded && v.Font.TwoSets && (cell.Attr & 8);
            Rgb fg = colours[cell.Attr & (loaded && v.Font.TwoSets ? 7 : 15)],
                bg = colours[cell.Attr >> 4 & (v.BlinkEnabled ? 7 : 15)];
            const UnicodeGlyph* unicode = nullptr;
            if (trueColours != nullptr) {
                const CellColours& c = trueColours[column];
                if (c.Foreground & TrueColourSet) fg = RgbOf(c.Foreground);
                if (c.Background & TrueColourSet) bg = RgbOf(c.Background);
                unicode = UnicodeGlyphOf(c.Glyph);
            }
            if (cell.Attr & 0x80 && v.BlinkEnabled && !blinkShown) fg = bg;
            bool lineDrawing = unicode ? unicode->Joins : cell.Char >= 0xC0 && cell.Char <= 0xDF;
            bool cursorHere = cursorShown && column == v.CursorX && row == v.CursorY;
            const uint8_t* glyph = v.Font.Glyphs[secondSet ? 256 + cell.Char : cell.Char];
            for (int line = 0; line < lines; line++) {
                uint32_t dots = unicode  ? uint32_t{unicode->Rows[line * 16 / lines]} << 1
                                : loaded ? uint32_t{glyph[line]} << 1
                                         : font.Rows[cell.Char][line];
                if (lineDrawing && (eightDotGlyphs || unicode)) dots |= dots >> 1 & 1;
                if (cursorHere && line >= cursorFrom && line <= cursorTo) dots = 0x1FF;
                uint8_t* p = &image.Rgb[((static_cast<size_t>(row) * lines + line) * image.Width +
                                         static_cast<size_t>(column) * layout.CellWidth) *
                                        3];
                // Dots from the left: bit 8 is the first, bit 0 the ninth.
                for (int dot = 0; dot < layout.CellWidth; dot++, p += 3)
                    Put(p, dots & (0x100 >> dot) ? fg : bg);
            }
        }
    }
}

// The CGA's snow of the last frame: each write made while the card was
// displaying shows its byte's glyph line in its colours, one cell wide, on
// the scan line and at the place the beam had reached.
void RenderSnow(const VideoUnit& v, uint64_t now, ScreenImage& image) {
    const TextLayout layout = LayoutOf(v);
    constexpr uint64_t Blanking = TicksPerScanLine / 5, Active = TicksPerScanLine - Blanking;
    for (const SnowDash& dash : v.Snow) {
        if (dash.Time > now || now - dash.Time >= TicksPerRetrace || !CgaDisplaying(dash.Time))
            continue;
        // The beam's place, counted from the frame's start as CgaDisplaying counts it.
        uint64_t inFrame = dash.Time % TicksPerRetrace, inLine = inFrame % TicksPerScanLine;
        int y = static_cast<int>(inFrame / TicksPerScanLine) * image.Height / 400;
        int column = static_cast<int>((inLine - Blanking) * TextColumns / Active);
        if (y >= image.Height || column >= TextColumns) continue;
        Rgb fg = DacColour(v.Dac[ColourToDacEntry(dash.Attr & 15)]);
        Rgb bg = DacColour(v.Dac[ColourToDacEntry(dash.Attr >> 4 & 7)]);
        uint32_t dots = layout.Font->Rows[dash.Char][y % layout.Font->Lines];
        uint8_t* p = &image.Rgb[(static_cast<size_t>(y) * image.Width +
                                 static_cast<size_t>(column) * layout.CellWidth) *
                                3];
        for (int dot = 0; dot < layout.CellWidth; dot++, p += 3)
            Put(p, dots & (0x100 >> dot) ? fg : bg);
    }
}

void RenderGraphics(const VideoUnit& v, ScreenImage& image) {
    image.Width = 320;
    image.Height = 200;
    image.Rgb.resize(320 * 200 * 3);
    Rgb colours[256];
    for (int i = 0; i < 256; i++) colours[i] = DacColour(v.Dac[i]);
    uint32_t stride = 8u * v.Crtc[0x13];
    uint8_t* p = image.Rgb.data();
    for (uint32_t row = 0; row < 200; row++) {
        uint32_t start = stride * row;
        for (uint32_t x = 0; x < 320; x++, p += 3)
            Put(p, colours[v.Frame.Bytes[(start + x) & 0xFFFF]]);
    }
}

void RenderEga(const VideoUnit& v, ScreenImage& image) {
    image.Width = EgaWidth;
    image.Height = EgaHeight;
    image.Rgb.resize(static_cast<size_t>(EgaWidth) * EgaHeight * 3);
    Rgb colours[16];
    for (int c = 0; c < 16; c++) colours[c] = DacColour(v.Dac[v.PaletteRegisters[c] & 63]);
    uint8_t* p = image.Rgb.data();
    for (uint8_t pixel : v.Ega.Pixels) {
        Put(p, colours[pixel & 15]);
        p += 3;
    }
}

}  // namespace

void RenderScreen(const VideoUnit& v, uint64_t ticks, ScreenImage& image) {
    if (v.Mode == GraphicsMode) {
        RenderGraphics(v, image);
    } else if (v.Mode == EgaGraphicsMode) {
        RenderEga(v, image);
    } else {
        RenderText(v, ticks, image);
        if (v.Kind == Adapter::Cga) RenderSnow(v, ticks, image);
    }
}

void DacColours(const VideoUnit& v, uint8_t colours[256][3]) {
    for (int i = 0; i < 256; i++) {
        Rgb c = DacColour(v.Dac[i]);
        colours[i][0] = c.R;
        colours[i][1] = c.G;
        colours[i][2] = c.B;
    }
}
