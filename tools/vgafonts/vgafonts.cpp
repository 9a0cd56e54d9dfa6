// vgafonts FOLDER OUTPUT.cpp: rasterises the fonts-pc package's 9x16, 8x14
// and 8x8 pixel fonts from FOLDER at the size where their grid is one pixel,
// without anti-aliasing, and writes every code page 437 glyph's scan lines as
// the constants of platform/host/fonts.h. A missing or wrong font stops the
// build with one line naming the package to install; the output is written
// to a temporary file and renamed into place, so a failed run leaves none.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/machine/cp437.h"
#include "tools/generated_file.h"

namespace {

struct FontFile {
    const char* File;
    const char* Name;  // the constant in fonts.h
    int EmPixels;      // the size at which one step of the font's grid is one pixel
    int Dots;
    int Lines;
};

constexpr FontFile Fonts[] = {
    {"Px_IBM_VGA9.ttf", "FontVga16", 16, 9, 16},
    {"Px_IBM_EGA8.ttf", "FontEga14", 16, 8, 14},
    {"Px_IBM_CGA.ttf", "Font8x8", 8, 8, 8},
};

using Glyphs = uint16_t[256][16];

bool Rasterise(FT_Library library, const std::string& folder, const FontFile& font, Glyphs rows,
               std::string& error) {
    std::string path = folder + "/" + font.File;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        error = "cannot read the font " + path +
                ": install the fonts-pc package (sudo apt-get install fonts-pc)";
        return false;
    }
    bool ok = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.EmPixels)) == 0;
    int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    int lines = ascent - static_cast<int>(face->size->metrics.descender >> 6);
    if (!ok || lines != font.Lines || (face->size->metrics.max_advance >> 6) != font.Dots) {
        error = path + " is not the " + std::to_string(font.Dots) + "x" +
                std::to_string(font.Lines) + " font of the fonts-pc package";
        FT_Done_Face(face);
        return false;
    }
    for (int b = 0; b < 256; b++) {
        std::memset(rows[b], 0, sizeof rows[b]);
        FT_UInt index =
            FT_Get_Char_Index(face, DecodeUtf8(Cp437ToUtf8(static_cast<uint8_t>(b))).CodePoint);
        if (b == 0 || index == 0) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) !=
            0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) continue;
        for (unsigned y = 0; y < bitmap.rows; y++) {
            int line = ascent - face->glyph->bitmap_top + static_cast<int>(y);
            if (line < 0 || line >= font.Lines) continue;
            for (unsigned x = 0; x < bitmap.width; x++) {
                int dot = face->glyph->bitmap_left + static_cast<int>(x);
                if (dot < 0 || dot >= font.Dots) continue;
                if (bitmap.buffer[y * bitmap.pitch + x / 8] & (0x80 >> (x % 8)))
                    rows[b][line] = static_cast<uint16_t>(rows[b][line] | 0x100 >> dot);
            }
        }
    }
    FT_Done_Face(face);
    return true;
}

std::string FontSource(const FontFile& font, const Glyphs rows) {
    std::string text = "\nconst CardFont " + std::string(font.Name) + " = {" +
                       std::to_string(font.Dots) + ", " + std::to_string(font.Lines) + ", {\n";
    char line[8];
    for (int b = 0; b < 256; b++) {
        text += "    {";
        for (int l = 0; l < 16; l++) {
            std::snprintf(line, sizeof line, "0x%03x", rows[b][l]);
            text += (l ? ", " : "") + std::string(line);
        }
        text += "},\n";
    }
    return text + "}};\n";
}

bool Convert(const std::string& folder, const std::string& output, std::string& error) {
    static Glyphs rows[3];
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "cannot start the font rasteriser";
        return false;
    }
    bool ok = true;
    for (int f = 0; f < 3 && ok; f++) ok = Rasterise(library, folder, Fonts[f], rows[f], error);
    FT_Done_FreeType(library);
    if (!ok) return false;

    std::string text =
        "// The card's fonts, rasterised by tools/vgafonts: do not edit.\n"
        "#include \"platform/host/fonts.h\"\n";
    for (int f = 0; f < 3; f++) text += FontSource(Fonts[f], rows[f]);
    return WriteGeneratedFile(output, text, error);
}

}  // namespace

int main(int argc, char** argv) {
    return RunConverter(argc, argv, "vgafonts", "FONT-FOLDER", Convert);
}
