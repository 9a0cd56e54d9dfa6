// Screenshots: the picture the window shows, written as a PNG file.
#include "platform/record/screenshot.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/machine/machine.h"
#include "platform/record/outputfile.h"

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

bool Screenshot(const VideoUnit& video, uint64_t ticks, const std::string& path, bool newName,
                std::string& error) {
    ScreenImage image;
    std::string bytes, why;
    if (!RenderScreen(video, ticks, image, why) || !EncodePng(image, bytes, why)) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    OutputFile out;
    if (!(newName ? OutputOpenNew(out, path, error) : OutputOpen(out, path, error))) return false;
    OutputWrite(out, bytes.data(), bytes.size());
    return OutputFinish(out, error);
}

}  // namespace

bool WritePng(const std::string& path, const ScreenImage& image, std::string& error) {
    std::string bytes;
    if (!EncodePng(image, bytes, error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    return WriteOutputFile(path, bytes, error);
}

bool WriteScreenshot(const VideoUnit& video, uint64_t ticks, const std::string& path,
                     std::string& error) {
    return Screenshot(video, ticks, path, false, error);
}

bool WriteScreenshot(const std::string& path, std::string& error) {
    return Screenshot(TheMachine.Video, MachineNow(), path, false, error);
}

bool WriteNewScreenshot(const std::string& path, std::string& error) {
    return Screenshot(TheMachine.Video, MachineNow(), path, true, error);
}

void SaveNumberedScreenshot() {
    for (int n = 1; n < 1000; n++) {
        char name[64];
        std::snprintf(name, sizeof name, "%s-%03d.png", TheMachine.Opts.Program.c_str(), n);
        struct stat st {};
        if (lstat(name, &st) == 0) continue;
        std::string error;
        if (!WriteNewScreenshot(name, error)) ReportOutputFailure(error);
        return;
    }
}
