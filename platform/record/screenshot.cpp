// Screenshots: the picture the window shows, as a PNG file.
#include "platform/record/screenshot.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/machine/machine.h"

namespace {

bool Screenshot(const VideoUnit& video, uint64_t ticks, const std::string& path, bool newName,
                std::string& error) {
    ScreenImage image;
    std::string why;
    if (!RenderScreen(video, ticks, image, why)) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    return WritePng(path, image, newName, error);
}

}  // namespace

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
