// unifont FOLDER OUTPUT.cpp: rasterises the unifont package's fonts of the
// basic and the upper planes from FOLDER at the size where their grid is one
// pixel (16), without anti-aliasing, and writes the glyphs of every character
// that code page 437 lacks and that the font draws 8 dots wide and a terminal
// shows one cell wide (wcwidth 1; no private use) as the sorted table of
// platform/unicode_glyphs.h. Each glyph gets the code page 437 byte shown
// where it cannot be: for a line-drawing, block or legacy computing
// character the nearest in dots of the code page's lines, or of its blocks
// and shades (as unifont draws those); a blank for a glyph without dots;
// else 0xFE. A missing or wrong font stops the build with one line naming
// the package to install; the output is written to a temporary file and
// renamed into place, so a failed run leaves none.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <wchar.h>

#include <algorithm>
#include <bit>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/machine/cp437.h"
#include "tools/generated_file.h"

namespace {

// The basic plane's font and the upper planes' (each holds a few of the
// other's too: each is taken for its own planes).
struct FontFile {
    const char* File;
    uint32_t First, Last;
};
constexpr FontFile FontFiles[] = {{"unifont.otf", 0, 0xFFFF},
                                  {"unifont_upper.otf", 0x10000, 0x10FFFF}};
constexpr int EmPixels = 16;  // one step of unifont's grid is one pixel at 16 pixels an em
constexpr int Lines = 16;
constexpr int Dots = 8;
constexpr uint8_t Missing = 0xFE;

struct Glyph {
    uint32_t CodePoint = 0;
    uint8_t Rows[Lines] = {};
    uint8_t Fallback = Missing;
    bool Joins = false;
};

bool IsLineDrawing(uint32_t cp) {
    return (cp >= 0x2500 && cp <= 0x259F) || (cp >= 0x1FB00 && cp <= 0x1FBAF);
}

bool IsBlockElement(uint32_t cp) {
    return (cp >= 0x2580 && cp <= 0x259F) || (cp >= 0x1FB00 && cp <= 0x1FBAF);
}

bool IsBraille(uint32_t cp) {
    return cp >= 0x2800 && cp <= 0x28FF;
}

bool IsPrivateUse(uint32_t cp) {
    return (cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000;
}

// The glyph of index in the face at EmPixels, into rows; false for one that
// is not 8 dots wide.
bool Draw(FT_Face face, FT_UInt index, uint8_t rows[Lines]) {
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    if ((slot->advance.x >> 6) != Dots || slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return false;
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    for (int l = 0; l < Lines; l++) rows[l] = 0;
    for (unsigned y = 0; y < slot->bitmap.rows; y++) {
        const int line = ascent - slot->bitmap_top + static_cast<int>(y);
        if (line < 0 || line >= Lines) continue;
        for (unsigned x = 0; x < slot->bitmap.width; x++) {
            const int dot = slot->bitmap_left + static_cast<int>(x);
            if (dot < 0 || dot >= Dots) continue;
            if (slot->bitmap.buffer[y * slot->bitmap.pitch + x / 8] & (0x80 >> (x % 8)))
                rows[line] = static_cast<uint8_t>(rows[line] | 0x80 >> dot);
        }
    }
    return true;
}

int Distance(const uint8_t a[Lines], const uint8_t b[Lines]) {
    int d = 0;
    for (int l = 0; l < Lines; l++) d += std::popcount(static_cast<unsigned>(a[l] ^ b[l]));
    return d;
}

// Opens a font of the package at EmPixels, checking that it is unifont's grid.
bool Open(FT_Library library, const std::string& folder, const char* file, FT_Face& face,
          std::string& error) {
    const std::string path = folder + "/" + file;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        error = "cannot read the font " + path +
                ": install the fonts-unifont package (sudo apt-get install fonts-unifont)";
        return false;
    }
    const bool sized = FT_Set_Pixel_Sizes(face, 0, EmPixels) == 0;
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lines = ascent - static_cast<int>(face->size->metrics.descender >> 6);
    if (!sized || lines != Lines) {
        error = path + " is not a font of the fonts-unifont package (a grid of 16 lines)";
        FT_Done_Face(face);
        face = nullptr;
        return false;
    }
    return true;
}

bool Convert(const std::string& folder, const std::string& output, std::string& error) {
    // wcwidth as a UTF-8 terminal sees it.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) {
        error = "cannot use the C.UTF-8 locale for the characters' widths";
        return false;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "cannot start the font rasteriser";
        return false;
    }
    std::vector<Glyph> glyphs;
    // The code page's own line-drawing and block glyphs, as unifont draws them.
    uint8_t cp437[256][Lines] = {};
    bool ok = true;
    for (const FontFile& font : FontFiles) {
        FT_Face face = nullptr;
        ok = Open(library, folder, font.File, face, error);
        if (!ok) break;
        FT_UInt index = 0;
        for (FT_ULong cp = FT_Get_First_Char(face, &index); index != 0;
             cp = FT_Get_Next_Char(face, cp, &index)) {
            const uint32_t c = static_cast<uint32_t>(cp);
            if (c < font.First || c > font.Last) continue;
            const int byte = c < 0x80 ? static_cast<int>(c) : UnicodeToCp437(c);
            if (byte >= 0) {
                Draw(face, index, cp437[byte]);
                continue;
            }
            if (IsPrivateUse(c) || wcwidth(static_cast<wchar_t>(c)) != 1) continue;
            Glyph g;
            g.CodePoint = c;
            if (!Draw(face, index, g.Rows)) continue;
            g.Joins = IsLineDrawing(c);
            // Unifont marks a braille cell's dots that are not raised with
            // one pixel each; art draws with the raised ones (2 x 2) alone.
            if (IsBraille(c)) {
                uint8_t raised[Lines] = {};
                for (int l = 0; l < Lines; l++)
                    raised[l] = g.Rows[l] &
                                ((l > 0 ? g.Rows[l - 1] : 0) | (l + 1 < Lines ? g.Rows[l + 1] : 0));
                std::copy_n(raised, Lines, g.Rows);
            }
            glyphs.push_back(g);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (!ok) return false;
    std::sort(glyphs.begin(), glyphs.end(),
              [](const Glyph& a, const Glyph& b) { return a.CodePoint < b.CodePoint; });
    if (glyphs.size() < 0x2000 || glyphs.size() > 0xFFFF) {
        error = "the fonts of " + folder + " hold " + std::to_string(glyphs.size()) +
                " glyphs one cell wide, not the fonts-unifont package's";
        return false;
    }

    for (Glyph& g : glyphs) {
        const uint8_t none[Lines] = {};
        if (Distance(g.Rows, none) == 0) {
            g.Fallback = ' ';
        } else if (g.Joins) {
            // Lines from the code page's lines, blocks from its blocks and shades.
            static constexpr uint8_t Lines437[] = {
                0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0,
                0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE,
                0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA};
            static constexpr uint8_t Blocks437[] = {0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xB0, 0xB1, 0xB2};
            int best = Lines * Dots + 1;
            auto nearest = [&](const uint8_t* from, const uint8_t* to) {
                for (; from != to; from++)
                    if (int d = Distance(g.Rows, cp437[*from]); d < best) {
                        best = d;
                        g.Fallback = *from;
                    }
            };
            if (IsBlockElement(g.CodePoint))
                nearest(std::begin(Blocks437), std::end(Blocks437));
            else
                nearest(std::begin(Lines437), std::end(Lines437));
        }
    }

    std::string text =
        "// The glyphs beyond code page 437, rasterised by tools/unifont: do not edit.\n"
        "#include \"platform/unicode_glyphs.h\"\n\n"
        "const UnicodeGlyph UnicodeGlyphs[] = {\n";
    char line[160];
    for (const Glyph& g : glyphs) {
        int n = std::snprintf(line, sizeof line, "    {0x%05X, 0x%02X, %s, {", g.CodePoint,
                              g.Fallback, g.Joins ? "true" : "false");
        for (int l = 0; l < Lines; l++)
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%s0x%02x",
                               l ? ", " : "", g.Rows[l]);
        text += line;
        text += "}},\n";
    }
    text += "};\nconst int UnicodeGlyphCount = " + std::to_string(glyphs.size()) + ";\n";
    return WriteGeneratedFile(output, text, error);
}

}  // namespace

int main(int argc, char** argv) {
    return RunConverter(argc, argv, "unifont", "FONT-FOLDER", Convert);
}
