// Screenshots: the picture the window shows, written as a PNG file.
#include "platform/record/screenshot.h"

#include <png.h>

#include "platform/machine/machine.h"

bool WritePng(const std::string& path, const ScreenImage& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width);
    png.height = static_cast<png_uint_32>(image.Height);
    png.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.Rgb.data(), image.Width * 3,
                                 nullptr)) {
        error = "cannot write " + path + ": " + png.message;
        return false;
    }
    return true;
}

bool WriteScreenshot(const VideoUnit& video, uint64_t ticks, const std::string& path,
                     std::string& error) {
    ScreenImage image;
    std::string why;
    if (!RenderScreen(video, ticks, image, why)) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    return WritePng(path, image, error);
}

bool WriteScreenshot(const std::string& path, std::string& error) {
    return WriteScreenshot(TheMachine.Video, MachineNow(), path, error);
}
