// Screenshots in the browser: the page cannot write the host's files, so the
// picture is handed to the page, which offers it as a PNG download under the
// file's own name.
#include "platform/record/screenshot.h"

#include <emscripten.h>

#include "platform/host/render.h"
#include "platform/machine/machine.h"

namespace {

EM_JS(void, PageSavePicture, (const char* name, const uint8_t* rgb, int width, int height), {
    Module["savePicture"](UTF8ToString(name), HEAPU8.slice(rgb, rgb + width * height * 3), width,
                          height);
});

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool WritePng(const std::string& path, const ScreenImage& image, std::string&) {
    PageSavePicture(BaseName(path).c_str(), image.Rgb.data(), image.Width, image.Height);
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

bool WriteNewScreenshot(const std::string& path, std::string& error) {
    return WriteScreenshot(path, error);
}

void SaveNumberedScreenshot() {
    std::string error;
    if (!WriteScreenshot(TheMachine.Opts.Program + "-001.png", error)) ReportOutputFailure(error);
}
