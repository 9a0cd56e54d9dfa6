// The formats a video file may have, by the extension of its name, and the
// size a picture is recorded at.
#include <algorithm>
#include <cctype>

#include "platform/record/video_file.h"

namespace {

struct FormatName {
    const char* Extension;
    VideoFormat Format;
    bool Sound;
};

constexpr FormatName FormatNames[] = {
    {".mp4", VideoFormat::Mp4, true},
    {".webm", VideoFormat::WebM, true},
    {".gif", VideoFormat::Gif, false},
    {".png", VideoFormat::Apng, false},
};

}  // namespace

bool VideoFormatOfPath(const std::string& path, VideoFormat& format, std::string& error) {
    size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos || path.find('/', dot) != std::string::npos
                                ? ""
                                : path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    for (const FormatName& name : FormatNames)
        if (extension == name.Extension) {
            format = name.Format;
            return true;
        }
    error = "cannot record " + path + ": the name must end in .mp4, .webm, .gif or .png";
    return false;
}

bool VideoFormatHasSound(VideoFormat format) {
    for (const FormatName& name : FormatNames)
        if (name.Format == format) return name.Sound;
    return false;
}

void VideoFrameSize(int width, int height, int& outWidth, int& outHeight) {
    // The monitor's 4:3 screen at the picture's width, as the window shows it.
    (void)height;
    outWidth = width;
    outHeight = width * 3 / 4;
}
