// A build without FFmpeg's libraries records no videos: every request is
// refused before the run starts.
#include "platform/record/video_file.h"

bool VideoFormatOfPath(const std::string& path, VideoFormat& format, std::string& error) {
    (void)format;
    error = "cannot record " + path + ": this build has no video recording (FFmpeg's libraries)";
    return false;
}

bool VideoFormatHasSound(VideoFormat format) {
    return format == VideoFormat::Mp4 || format == VideoFormat::WebM;
}

void VideoFrameSize(int width, int height, int& outWidth, int& outHeight) {
    (void)height;
    outWidth = width;
    outHeight = width * 3 / 4;
}

bool VideoFileOpen(VideoFile& file, const std::string& path, std::string& error) {
    file = VideoFile{};
    return VideoFormatOfPath(path, file.Format, error);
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
