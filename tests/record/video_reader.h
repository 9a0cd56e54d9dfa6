// Reads a recorded video back with libavformat and libavcodec, the way a
// player would: every frame as RGB at the video's size with its time, and
// the sound track as mono samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReadFrame {
    double Time = 0;      // seconds
    double Duration = 0;  // seconds, as the container gives it
    std::vector<uint8_t> Rgb;
};

struct ReadVideo {
    std::string Error;  // empty when the file was read
    std::string Container;
    std::string VideoCodec;
    std::string AudioCodec;  // empty without a sound track
    int Width = 0, Height = 0;
    double FrameRate = 0;     // the stream's frame rate
    double Duration = 0;      // the video stream's duration, seconds
    double FileDuration = 0;  // the container's duration, seconds
    std::vector<ReadFrame> Frames;
    int SampleRate = 0;
    double SoundStart = 0;  // seconds: the time of the first sample played
    std::vector<float> Samples;
};

ReadVideo ReadVideoFile(const std::string& path);
