// Reading and writing the picture as an indexed PNG with libpng. A 6-bit
// component v is stored as (v << 2) | (v >> 4), so 63 becomes 255 and
// reading back takes the top six bits.
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "tools/intropicture/picturefile.h"

namespace {

struct File {
    FILE* F;
    ~File() {
        if (F) std::fclose(F);
    }
};

}  // namespace

bool WritePicturePng(const std::string& path, const IndexedPicture& picture, std::string& error) {
    File file{std::fopen(path.c_str(), "wb")};
    if (!file.F) {
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    png_color colours[256];
    for (int i = 0; i < 256; i++) {
        auto widen = [](uint8_t v) { return static_cast<png_byte>(v << 2 | v >> 4); };
        colours[i] = {widen(picture.Palette[i][0]), widen(picture.Palette[i][1]),
                      widen(picture.Palette[i][2])};
    }
    std::vector<png_bytep> rows(IndexedPicture::Height);
    for (int y = 0; y < IndexedPicture::Height; y++)
        rows[y] = const_cast<png_bytep>(picture.Pixels.data() + y * IndexedPicture::Width);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot write " + path;
        return false;
    }
    png_init_io(png, file.F);
    png_set_IHDR(png, info, IndexedPicture::Width, IndexedPicture::Height, 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ReadPicturePng(const std::string& path, IndexedPicture& picture, std::string& error) {
    File file{std::fopen(path.c_str(), "rb")};
    if (!file.F) {
        error = "cannot read " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows(IndexedPicture::Height);
    for (int y = 0; y < IndexedPicture::Height; y++)
        rows[y] = picture.Pixels.data() + y * IndexedPicture::Width;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + " is not a readable PNG";
        return false;
    }
    png_init_io(png, file.F);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    png_colorp colours = nullptr;
    int entries = 0;
    if (colourType != PNG_COLOR_TYPE_PALETTE || !png_get_PLTE(png, info, &colours, &entries)) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + " is not an indexed (palette) PNG";
        return false;
    }
    if (width != IndexedPicture::Width || height != IndexedPicture::Height) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + " is not 320x200";
        return false;
    }
    if (depth < 8) png_set_packing(png);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    picture.PaletteEntries = entries;
    for (int i = 0; i < 256; i++)
        for (int k = 0; k < 3; k++) picture.Palette[i][k] = 0;
    for (int i = 0; i < entries; i++) {
        picture.Palette[i][0] = colours[i].red >> 2;
        picture.Palette[i][1] = colours[i].green >> 2;
        picture.Palette[i][2] = colours[i].blue >> 2;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
