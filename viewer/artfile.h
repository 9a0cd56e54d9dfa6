// Reading art files as text lines, in constant memory whatever the file's
// size. A line ends at a CR, and a LF right after that CR belongs to the line
// end; a lone LF is an ordinary byte. A byte 0x1A ends the text. A line over
// 255 bytes keeps its first 255 and the rest of it is skipped. Reading past
// the end of the text gives empty lines. A file may be read as a prefix of
// its bytes only (set Left after opening): the text then ends there.
#pragma once

#include <cstdint>

#include "platform/shortstring.h"

struct ArtFile {
    int Handle = -1;
    uint8_t Buffer[512] = {};
    int Count = 0;       // bytes in the buffer
    int Position = 0;    // the next byte in the buffer
    bool Ended = false;  // no byte left, or the next one is 0x1A
    int64_t Left = -1;   // bytes that may still be read, -1 for the whole file
};

// False when the file cannot be opened.
bool OpenArtFile(ArtFile& file, const String255& path);
// True when no byte is left or the next byte is 0x1A.
bool EndOfText(ArtFile& file);
String255 ReadArtLine(ArtFile& file);
void CloseArtFile(ArtFile& file);
