// codepagefonts FOLDER OUTPUT.cpp: the fonts of the code pages DOS's display
// driver offers besides 437, drawn from the same fonts-pc pixel fonts as the
// card's ROM fonts (9x16 taken 8 dots wide, 8x14, 8x8): each byte's
// character, found through iconv, rasterised at the size where the font's
// grid is one pixel. A byte that is a control in the code page keeps code
// page 437's glyph there (art uses them as glyphs); a character the font
// lacks, or a byte the code page leaves undefined, is the small square 0xFE,
// as a terminal shows a character its font lacks. Writes the glyphs as the
// constants of platform/machine/codepages.h; a missing font stops the build
// with one line naming the package to install, and a failed run leaves no
// output.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/machine/cp437.h"
#include "tools/generated_file.h"

namespace {

struct FontFile {
    const char* File;
    int EmPixels;  // the size at which one step of the font's grid is one pixel
    int Dots;
    int Lines;
};

constexpr FontFile Fonts[] = {
    {"Px_IBM_VGA9.ttf", 16, 9, 16},
    {"Px_IBM_EGA8.ttf", 16, 8, 14},
    {"Px_IBM_CGA.ttf", 8, 8, 8},
};

// The code pages, by their IBM number, and iconv's name for each.
struct CodePage {
    int Number;
    const char* Iconv;
};
constexpr CodePage CodePages[] = {
    {850, "CP850"},      {865, "CP865"},      {866, "CP866"},       {1125, "CP1125"},
    {1251, "CP1251"},    {878, "KOI8-R"},     {1168, "KOI8-U"},     {819, "ISO-8859-1"},
    {912, "ISO-8859-2"}, {914, "ISO-8859-4"}, {915, "ISO-8859-5"},  {813, "ISO-8859-7"},
    {916, "ISO-8859-8"}, {920, "ISO-8859-9"}, {923, "ISO-8859-15"},
};

constexpr int MissingGlyph = 0xFE;

// Byte b of the code page as a code point: -1 for a control or a byte it
// leaves undefined (-2).
long CodePointOf(iconv_t convert, uint8_t b) {
    char in[1] = {static_cast<char>(b)};
    uint32_t out[2] = {};
    char* from = in;
    char* to = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(convert, nullptr, nullptr, nullptr, nullptr);
    if (iconv(convert, &from, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        outLeft != sizeof out - 4)
        return -2;
    const uint32_t c = out[0];
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return -1;
    return c;
}

// One glyph's scan lines, 8 dots each with bit 7 the leftmost; false when
// the font has no such character.
bool Rasterise(FT_Face face, const FontFile& font, int ascent, long codePoint, uint8_t* lines) {
    std::memset(lines, 0, static_cast<size_t>(font.Lines));
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(codePoint));
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
    for (unsigned y = 0; y < bitmap.rows; y++) {
        const int line = ascent - face->glyph->bitmap_top + static_cast<int>(y);
        if (line < 0 || line >= font.Lines) continue;
        for (unsigned x = 0; x < bitmap.width; x++) {
            const int dot = face->glyph->bitmap_left + static_cast<int>(x);
            if (dot < 0 || dot >= 8) continue;  // the 9x16 font's ninth dot is the card's
            if (bitmap.buffer[y * bitmap.pitch + x / 8] & (0x80 >> (x % 8)))
                lines[line] = static_cast<uint8_t>(lines[line] | 0x80 >> dot);
        }
    }
    return true;
}

// A code page's 256 glyphs in one font, as C++ initialisers.
bool GlyphsSource(FT_Face face, const FontFile& font, int ascent, iconv_t convert,
                  std::string& text) {
    uint8_t lines[16];
    char hex[8];
    text += "     {";
    for (int b = 0; b < 256; b++) {
        const long codePoint = CodePointOf(convert, static_cast<uint8_t>(b));
        const long cp437 = DecodeUtf8(Cp437ToUtf8(static_cast<uint8_t>(b))).CodePoint;
        const long missing = DecodeUtf8(Cp437ToUtf8(MissingGlyph)).CodePoint;
        const long drawn = codePoint == -1 ? cp437 : codePoint == -2 ? missing : codePoint;
        if (b != 0 && !Rasterise(face, font, ascent, drawn, lines))
            Rasterise(face, font, ascent, missing, lines);
        if (b == 0) std::memset(lines, 0, sizeof lines);
        text += "{";
        for (int l = 0; l < font.Lines; l++) {
            std::snprintf(hex, sizeof hex, "%s0x%02x", l ? "," : "", lines[l]);
            text += hex;
        }
        text += b % 4 == 3 ? "},\n      " : "},";
    }
    text += "},\n";
    return true;
}

bool Convert(const std::string& folder, const std::string& output, std::string& error) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "cannot start the font rasteriser";
        return false;
    }
    FT_Face faces[3] = {};
    int ascents[3] = {};
    bool ok = true;
    for (int f = 0; f < 3 && ok; f++) {
        const std::string path = folder + "/" + Fonts[f].File;
        if (FT_New_Face(library, path.c_str(), 0, &faces[f]) != 0) {
            error = "cannot read the font " + path +
                    ": install the fonts-pc package (sudo apt-get install fonts-pc)";
            ok = false;
            break;
        }
        ok = FT_Set_Pixel_Sizes(faces[f], 0, static_cast<FT_UInt>(Fonts[f].EmPixels)) == 0;
        ascents[f] = static_cast<int>(faces[f]->size->metrics.ascender >> 6);
        const int lines = ascents[f] - static_cast<int>(faces[f]->size->metrics.descender >> 6);
        if (!ok || lines != Fonts[f].Lines ||
            (faces[f]->size->metrics.max_advance >> 6) != Fonts[f].Dots) {
            error = path + " is not the " + std::to_string(Fonts[f].Dots) + "x" +
                    std::to_string(Fonts[f].Lines) + " font of the fonts-pc package";
            ok = false;
        }
    }
    std::string text =
        "// DOS's code page fonts, rasterised by tools/codepagefonts: do not edit.\n"
        "#include \"platform/machine/codepages.h\"\n\n"
        "const CodePageFontSet CodePageFonts[] = {\n";
    for (const CodePage& page : CodePages) {
        if (!ok) break;
        iconv_t convert = iconv_open("UTF-32LE", page.Iconv);
        // iconv_open's failure is (iconv_t)-1, as its manual says.
        if (convert == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
            error = std::string("the C library's iconv has no ") + page.Iconv;
            ok = false;
            break;
        }
        text += "    {" + std::to_string(page.Number) + ",\n";
        for (int f = 0; f < 3; f++) GlyphsSource(faces[f], Fonts[f], ascents[f], convert, text);
        text += "    },\n";
        iconv_close(convert);
    }
    text += "};\nconst int CodePageFontCount = " + std::to_string(std::size(CodePages)) + ";\n";
    for (FT_Face face : faces)
        if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok && WriteGeneratedFile(output, text, error);
}

}  // namespace

int main(int argc, char** argv) {
    return RunConverter(argc, argv, "codepagefonts", "FONT-FOLDER", Convert);
}
