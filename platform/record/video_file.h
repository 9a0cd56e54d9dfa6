// A video file of the screen and the speaker, encoded with FFmpeg's
// libraries. The format follows the file name: .mp4 (H.264 and AAC), .webm
// (VP9 and Opus), .gif and .png (an animated PNG), the last two without sound.
//
// Frames are handed in as the card's picture at machine times; the file
// shows each one until the next, so a picture that did not change is not
// encoded again. The picture is stretched to the monitor's 4:3 shape, as the
// window shows it: 720x400 becomes 720x540, 640x350 and 640x200 become
// 640x480, 320x200 becomes 320x240. The size of the first frame is the size
// of the video; later pictures of another size are stretched to it.
//
// The file is written under a temporary name beside the target and takes its
// name only once it is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class VideoFormat { Mp4, WebM, Gif, Apng };

struct VideoFileCodec;  // the FFmpeg contexts of an open file

struct VideoFile {
    VideoFormat Format = VideoFormat::Mp4;
    std::string Path;  // the name given
    VideoFileCodec* Codec = nullptr;
    std::string Error;  // what went wrong, once something did
};

// The format of a file name's extension; false with a message for any other.
bool VideoFormatOfPath(const std::string& path, VideoFormat& format, std::string& error);
// Whether the format has a sound track.
bool VideoFormatHasSound(VideoFormat format);
// The 4:3 size a picture of width x height is recorded at.
void VideoFrameSize(int width, int height, int& outWidth, int& outHeight);

// Checks that the format's encoders exist and creates the temporary file.
// False with a one-line message when the file cannot be recorded.
bool VideoFileOpen(VideoFile& file, const std::string& path, std::string& error);
// The colours most pictures are drawn in (the card's palette at power-on):
// a GIF lists them once for the whole file. Before the first frame.
void VideoFileCommonColours(VideoFile& file, const uint8_t (*colours)[3], int count);
// The picture (3 bytes a pixel, red, green, blue, rows from the top) shown
// from machine time ticks on. Times must not go back.
bool VideoFileFrame(VideoFile& file, const uint8_t* rgb, int width, int height, uint64_t ticks);
// The speaker's next samples: 44.1 kHz mono, the first one at machine time 0.
bool VideoFileSamples(VideoFile& file, const int16_t* samples, size_t count);
// Ends the video at machine time ticks, completes the file and gives it its
// name. False with the message when anything failed; the target is then
// left as it was.
bool VideoFileFinish(VideoFile& file, uint64_t ticks, std::string& error);
// Drops an unfinished file.
void VideoFileAbort(VideoFile& file);
