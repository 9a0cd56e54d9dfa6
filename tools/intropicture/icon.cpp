// The programs' icon: the first letter of the picture's logo, with the night
// sky around it, doubled to 128x128 pixels so that the pixel art stays sharp.
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "tools/intropicture/picturefile.h"

namespace {

constexpr int CutLeft = 28, CutTop = 3, CutSize = 64;  // the square around the "M"
constexpr int LetterRight = 87;                        // columns right of this hold the next letter
constexpr int Scale = 2;
constexpr int IconSize = CutSize * Scale;

}  // namespace

bool WriteIconPng(const std::string& path, const IndexedPicture& picture, std::string& error) {
    // The sky's colour is the picture's top-left pixel, left of the logo.
    uint8_t sky = picture.Pixels[0];
    std::vector<png_byte> pixels(IconSize * IconSize * 3);
    for (int y = 0; y < IconSize; y++)
        for (int x = 0; x < IconSize; x++) {
            int px = CutLeft + x / Scale, py = CutTop + y / Scale;
            uint8_t index =
                px > LetterRight ? sky : picture.Pixels[py * IndexedPicture::Width + px];
            for (int k = 0; k < 3; k++) {
                uint8_t v = picture.Palette[index][k];
                pixels[(y * IconSize + x) * 3 + k] = static_cast<png_byte>(v << 2 | v >> 4);
            }
        }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        error = "cannot write " + path;
        return false;
    }
    std::vector<png_bytep> rows(IconSize);
    for (int y = 0; y < IconSize; y++) rows[y] = pixels.data() + y * IconSize * 3;
    png_init_io(png, file);
    png_set_IHDR(png, info, IconSize, IconSize, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
