// The video encoder lives in a module of its own, loaded only when a run
// records, so that FFmpeg's libraries cost a run nothing otherwise. The
// module hands the program this table of its operations.
#pragma once

#include "platform/record/video_file.h"

struct VideoFileOps {
    bool (*Open)(VideoFile& file, const std::string& path, std::string& error);
    void (*CommonColours)(VideoFile& file, const uint8_t (*colours)[3], int count);
    bool (*Frame)(VideoFile& file, const uint8_t* rgb, int width, int height, uint64_t ticks);
    bool (*Samples)(VideoFile& file, const int16_t* samples, size_t count);
    bool (*Finish)(VideoFile& file, uint64_t ticks, std::string& error);
    void (*Abort)(VideoFile& file);
};

// The name of the module's entry, a function returning its VideoFileOps.
inline constexpr const char* VideoFileOpsEntry = "MorvikVideoFileOps";
