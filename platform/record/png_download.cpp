// PNG pictures in the browser: the page cannot write the host's files, so the
// picture is handed to the page, which encodes it and offers it as a download
// under the file's own name.
#include <emscripten.h>

#include "platform/record/screenshot.h"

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

bool WritePng(const std::string& path, const ScreenImage& image, bool, std::string&) {
    PageSavePicture(BaseName(path).c_str(), image.Rgb.data(), image.Width, image.Height);
    return true;
}
