// PNG pictures written as files, like every other output.
#include <png.h>

#include "platform/record/outputfile.h"
#include "platform/record/screenshot.h"

namespace {

// The PNG file's bytes, made in memory so that the file is written like
// every other output.
bool EncodePng(const ScreenImage& image, std::string& bytes, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width);
    png.height = static_cast<png_uint_32>(image.Height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (png_image_write_get_memory_size(png, size, 0, image.Rgb.data(), image.Width * 3, nullptr)) {
        bytes.resize(size);
        if (png_image_write_to_memory(&png, bytes.data(), &size, 0, image.Rgb.data(),
                                      image.Width * 3, nullptr)) {
            bytes.resize(size);
            return true;
        }
    }
    error = png.message;
    png_image_free(&png);
    return false;
}

}  // namespace

bool WritePng(const std::string& path, const ScreenImage& image, bool newName, std::string& error) {
    std::string bytes, why;
    if (!EncodePng(image, bytes, why)) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    OutputFile out;
    if (!(newName ? OutputOpenNew(out, path, error) : OutputOpen(out, path, error))) return false;
    OutputWrite(out, bytes.data(), bytes.size());
    return OutputFinish(out, error);
}
