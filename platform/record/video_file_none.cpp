// A build without FFmpeg's libraries (or in the browser) records no videos:
// every request is refused before the run starts.
#include "platform/record/video_file.h"

bool VideoFileOpen(VideoFile& file, const std::string& path, std::string& error) {
    file = VideoFile{};
    file.Path = path;
    if (!VideoFormatOfPath(path, file.Format, error)) return false;
    error = "cannot record " + path + ": this build has no video recording (FFmpeg's libraries)";
    return false;
}

void VideoFileCommonColours(VideoFile&, const uint8_t (*)[3], int) {}

bool VideoFileFrame(VideoFile&, const uint8_t*, int, int, uint64_t) {
    return false;
}

bool VideoFileSamples(VideoFile&, const int16_t*, size_t) {
    return false;
}

bool VideoFileFinish(VideoFile& file, uint64_t, std::string& error) {
    error = "cannot record " + file.Path;
    return false;
}

void VideoFileAbort(VideoFile&) {}
