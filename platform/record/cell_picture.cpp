#include "platform/record/cell_picture.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

#include "platform/host/fonts.h"
#include "platform/record/outputfile.h"
#include "platform/unicode_glyphs.h"

namespace {

// Rows drawn and encoded at a time: a screen's worth.
constexpr int BandRows = 25;

// Text art is long runs of a few colours that repeat from one scan line to
// the next: no filter (a palette's indices have no order a filter could
// use; every filter tried made the files larger) and deflate's level 4,
// which finds the repeats of a row's 16 lines in its window at half the
// time of its default level, for files 14 % larger (docs/performance.md).
constexpr int PictureCompression = 4;

// libpng reports a failure by calling back; the writer jumps out of the step
// it was in, which holds nothing to clean up.
struct PngWriter {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    OutputFile* Out = nullptr;
    char Message[160] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* w = static_cast<PngWriter*>(png_get_error_ptr(png));
    std::snprintf(w->Message, sizeof w->Message, "%s", message);
    std::longjmp(png_jmpbuf(png), 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, size_t size) {
    OutputWrite(*static_cast<PngWriter*>(png_get_io_ptr(png))->Out, data, size);
}

void OnPngFlush(png_structp) {}

bool StartPng(PngWriter& w, OutputFile& out) {
    w.Out = &out;
    w.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, OnPngError, OnPngWarning);
    if (w.Png) w.Info = png_create_info_struct(w.Png);
    if (!w.Info) {
        std::snprintf(w.Message, sizeof w.Message, "out of memory");
        return false;
    }
    png_set_write_fn(w.Png, &w, OnPngWrite, OnPngFlush);
    // Pieces are far taller than the million lines libpng takes by default.
    png_set_user_limits(w.Png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    return true;
}

void EndPng(PngWriter& w) {
    if (w.Png) png_destroy_write_struct(&w.Png, w.Info ? &w.Info : nullptr);
}

// Runs one step of libpng's; false when libpng reported a failure in it.
template <typename Step>
bool PngStep(PngWriter& w, Step step) {
    if (setjmp(png_jmpbuf(w.Png))) return false;
    step();
    return true;
}

// A band's lines packed two pixels a byte, the first in the high half.
void PackNibbles(const uint8_t* pixels, int width, uint8_t* packed) {
    for (int x = 0; x + 1 < width; x += 2)
        *packed++ = static_cast<uint8_t>(pixels[x] << 4 | pixels[x + 1]);
    if (width % 2) *packed = static_cast<uint8_t>(pixels[width - 1] << 4);
}

bool Fail(std::string& error, const std::string& path, const char* why) {
    error = "cannot write " + path + ": " + why;
    return false;
}

// sRGB levels to linear light and back, so that the thumbnail's averages
// keep the brightness of what they average.
float ToLinear(int level) {
    float c = static_cast<float>(level) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

uint8_t FromLinear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return static_cast<uint8_t>(std::lround(s * 255.0f));
}

// The share of each source pixel in each of `to` pixels that cover `from`
// pixels: for target pixel t, the source pixels First[t] .. and their weights.
struct AreaWeights {
    std::vector<int> First;
    std::vector<std::vector<float>> Weights;
};

AreaWeights AreaFilter(int from, int to) {
    AreaWeights a;
    const double scale = static_cast<double>(from) / to;
    for (int t = 0; t < to; t++) {
        const double left = t * scale, right = (t + 1) * scale;
        const int first = static_cast<int>(left);
        std::vector<float> weights;
        for (int s = first; s < from && s < right; s++)
            weights.push_back(static_cast<float>(
                (std::min<double>(s + 1, right) - std::max<double>(s, left)) / scale));
        a.First.push_back(first);
        a.Weights.push_back(std::move(weights));
    }
    return a;
}

}  // namespace

namespace {

// Every dot of rows first .. first + count - 1: paint(pixel, lit, cell,
// column, row) with the dot's place (from the band's first pixel), whether it
// is the glyph's, and the cell with its column and row.
template <class Paint>
void EachDot(const CellPictureSetup& setup, const CellRowSource& rows, int first, int count,
             Paint paint) {
    const CardFont& font = FontVga16;
    const bool own = setup.FontHeight > 0 && setup.Glyphs;
    const int width = CellPictureWidth(setup), dots = setup.LetterWidth;
    const int lines = CellPictureLines(setup);
    for (int r = 0; r < count; r++) {
        const uint16_t* cells = rows(first + r);
        // The cells' colours, for the glyphs of UnicodeGlyphs they name.
        const CellColours* colours = setup.TrueColours ? setup.TrueColours(first + r) : nullptr;
        const size_t rowPixel = static_cast<size_t>(r) * lines * width;
        for (int column = 0; column < setup.Columns; column++) {
            const uint16_t cell = cells[column];
            const uint8_t character = cell & 0xFF, attribute = cell >> 8;
            const bool secondSet = own && setup.TwoSets && (attribute & 8);
            const uint8_t* glyph =
                own ? setup.Glyphs + static_cast<size_t>(secondSet ? 256 + character : character) *
                                         setup.FontHeight
                    : nullptr;
            const UnicodeGlyph* unicode = colours ? UnicodeGlyphOf(colours[column].Glyph) : nullptr;
            // An 8-dot glyph's ninth dot repeats its eighth in the line-drawing characters.
            const bool joins =
                unicode ? unicode->Joins : own && character >= 0xC0 && character <= 0xDF;
            size_t p = rowPixel + static_cast<size_t>(column) * dots;
            for (int line = 0; line < lines; line++, p += width) {
                // Dots from the left: bit 8 is the first, bit 0 the ninth.
                uint32_t dotRow = unicode ? uint32_t{unicode->Rows[line * CellLines / lines]} << 1
                                  : own   ? uint32_t{glyph[line]} << 1
                                          : font.Rows[character][line];
                if (joins) dotRow |= dotRow >> 1 & 1;
                for (int dot = 0; dot < dots; dot++)
                    paint(p + dot, (dotRow & (0x100 >> dot)) != 0, cell, column, first + r);
            }
        }
    }
}

// The foreground and background colours (0-15) of a cell's attribute.
uint8_t ForegroundOf(const CellPictureSetup& setup, uint8_t attribute) {
    const bool own = setup.FontHeight > 0 && setup.Glyphs;
    return attribute & (own && setup.TwoSets ? 7 : 15);
}
uint8_t BackgroundOf(const CellPictureSetup& setup, uint8_t attribute) {
    return attribute >> 4 & (setup.IceColours ? 15 : 7);
}

}  // namespace

void DrawCellRows(const CellPictureSetup& setup, const CellRowSource& rows, int first, int count,
                  std::vector<uint8_t>& pixels) {
    pixels.resize(static_cast<size_t>(CellPictureWidth(setup)) * CellPictureLines(setup) * count);
    EachDot(setup, rows, first, count, [&](size_t p, bool lit, uint16_t cell, int, int) {
        const uint8_t attribute = cell >> 8;
        pixels[p] = lit ? ForegroundOf(setup, attribute) : BackgroundOf(setup, attribute);
    });
}

void DrawCellRowsRgb(const CellPictureSetup& setup, const CellRowSource& rows, int first, int count,
                     std::vector<uint8_t>& pixels) {
    pixels.resize(static_cast<size_t>(CellPictureWidth(setup)) * CellPictureLines(setup) * count *
                  3);
    int colourRow = -1;
    const CellColours* colours = nullptr;
    EachDot(setup, rows, first, count, [&](size_t p, bool lit, uint16_t cell, int column, int row) {
        if (row != colourRow) {
            colourRow = row;
            colours = setup.TrueColours ? setup.TrueColours(row) : nullptr;
        }
        const uint8_t attribute = cell >> 8;
        const uint32_t trueColour =
            colours == nullptr ? 0
                               : (lit ? colours[column].Foreground : colours[column].Background);
        uint8_t* out = pixels.data() + p * 3;
        if (trueColour & TrueColourSet) {
            out[0] = static_cast<uint8_t>(trueColour >> 16);
            out[1] = static_cast<uint8_t>(trueColour >> 8);
            out[2] = static_cast<uint8_t>(trueColour);
        } else {
            const uint8_t* c =
                setup
                    .Colours[lit ? ForegroundOf(setup, attribute) : BackgroundOf(setup, attribute)];
            std::copy_n(c, 3, out);
        }
    });
}

bool WriteCellPicture(const std::string& path, const CellPictureSetup& setup,
                      const CellRowSource& rows, std::string& error) {
    const int width = CellPictureWidth(setup);
    if (setup.Rows <= 0 || width <= 0) return Fail(error, path, "the picture has no rows");
    OutputFile out;
    if (!OutputOpen(out, path, error)) return false;
    PngWriter w;
    const bool trueColour = static_cast<bool>(setup.TrueColours);
    bool ok = StartPng(w, out) && PngStep(w, [&] {
                  png_set_IHDR(
                      w.Png, w.Info, static_cast<png_uint_32>(width),
                      static_cast<png_uint_32>(setup.Rows) * CellPictureLines(setup),
                      trueColour ? 8 : 4, trueColour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
                  png_color palette[16];
                  for (int c = 0; c < 16; c++)
                      palette[c] = {setup.Colours[c][0], setup.Colours[c][1], setup.Colours[c][2]};
                  if (!trueColour) png_set_PLTE(w.Png, w.Info, palette, 16);
                  png_set_filter(w.Png, PNG_FILTER_TYPE_BASE,
                                 trueColour ? PNG_FILTER_PAETH : PNG_FILTER_NONE);
                  png_set_compression_level(w.Png, PictureCompression);
                  png_set_compression_strategy(w.Png, Z_DEFAULT_STRATEGY);
                  png_write_info(w.Png, w.Info);
              });
    std::vector<uint8_t> pixels, packed(static_cast<size_t>(width + 1) / 2);
    for (int first = 0; ok && first < setup.Rows; first += BandRows) {
        const int count = std::min(BandRows, setup.Rows - first);
        if (trueColour) {
            DrawCellRowsRgb(setup, rows, first, count, pixels);
            ok = PngStep(w, [&] {
                for (int line = 0; line < count * CellPictureLines(setup); line++)
                    png_write_row(w.Png, pixels.data() + static_cast<size_t>(line) * width * 3);
            });
            continue;
        }
        DrawCellRows(setup, rows, first, count, pixels);
        ok = PngStep(w, [&] {
            for (int line = 0; line < count * CellPictureLines(setup); line++) {
                PackNibbles(pixels.data() + static_cast<size_t>(line) * width, width,
                            packed.data());
                png_write_row(w.Png, packed.data());
            }
        });
    }
    ok = ok && PngStep(w, [&] { png_write_end(w.Png, w.Info); });
    EndPng(w);
    if (!ok) {
        OutputDiscard(out);
        return Fail(error, path, w.Message);
    }
    return OutputFinish(out, error);
}

void CellThumbnailSize(const CellPictureSetup& setup, int topRows, int width, int& thumbWidth,
                       int& thumbHeight) {
    const int fromWidth = CellPictureWidth(setup),
              fromHeight = std::min(topRows, setup.Rows) * CellPictureLines(setup);
    thumbWidth = std::min(width, fromWidth);
    thumbHeight = std::max(
        1, static_cast<int>(std::lround(static_cast<double>(fromHeight) * thumbWidth / fromWidth)));
}

bool WriteCellThumbnail(const std::string& path, const CellPictureSetup& setup,
                        const CellRowSource& rows, int topRows, int width, std::string& error) {
    const int count = std::min(topRows, setup.Rows);
    const int fromWidth = CellPictureWidth(setup), fromHeight = count * CellPictureLines(setup);
    if (count <= 0 || width <= 0) return Fail(error, path, "the picture has no rows");
    int height = 0;
    CellThumbnailSize(setup, topRows, width, width, height);
    // The dots as red, green and blue (true colours and all).
    std::vector<uint8_t> pixels;
    DrawCellRowsRgb(setup, rows, 0, count, pixels);

    float linear[256];
    for (int level = 0; level < 256; level++) linear[level] = ToLinear(level);
    // Across first (each source line to `width` pixels), then down.
    const AreaWeights across = AreaFilter(fromWidth, width), down = AreaFilter(fromHeight, height);
    std::vector<float> lines(static_cast<size_t>(fromHeight) * width * 3, 0.0f);
    for (int y = 0; y < fromHeight; y++) {
        const uint8_t* source = pixels.data() + static_cast<size_t>(y) * fromWidth * 3;
        float* target = lines.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; x++) {
            const std::vector<float>& weights = across.Weights[x];
            for (size_t i = 0; i < weights.size(); i++) {
                const uint8_t* c = source + (across.First[x] + static_cast<int>(i)) * 3;
                for (int k = 0; k < 3; k++) target[x * 3 + k] += linear[c[k]] * weights[i];
            }
        }
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; y++) {
        const std::vector<float>& weights = down.Weights[y];
        for (int x = 0; x < width * 3; x++) {
            float sum = 0;
            for (size_t i = 0; i < weights.size(); i++)
                sum += lines[(static_cast<size_t>(down.First[y]) + i) * width * 3 + x] * weights[i];
            rgb[static_cast<size_t>(y) * width * 3 + x] = FromLinear(sum);
        }
    }

    OutputFile out;
    if (!OutputOpen(out, path, error)) return false;
    PngWriter w;
    bool ok =
        StartPng(w, out) && PngStep(w, [&] {
            png_set_IHDR(w.Png, w.Info, static_cast<png_uint_32>(width),
                         static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            // Averaged colours vary smoothly: the Paeth filter predicts them best.
            png_set_filter(w.Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
            png_write_info(w.Png, w.Info);
            for (int y = 0; y < height; y++)
                png_write_row(w.Png, rgb.data() + static_cast<size_t>(y) * width * 3);
            png_write_end(w.Png, w.Info);
        });
    EndPng(w);
    if (!ok) {
        OutputDiscard(out);
        return Fail(error, path, w.Message);
    }
    return OutputFinish(out, error);
}
