// Screenshots: the card's picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/render.h"
#include "platform/machine/video.h"

bool WritePng(const std::string& path, const ScreenImage& image, std::string& error);
// The screen as it looks at machine time ticks. False with a message.
bool WriteScreenshot(const VideoUnit& video, uint64_t ticks, const std::string& path,
                     std::string& error);
