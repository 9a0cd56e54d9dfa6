#include "viewer/artfile.h"

#include "platform/services.h"

namespace {

constexpr uint8_t CarriageReturn = 0x0D;
constexpr uint8_t LineFeed = 0x0A;
constexpr uint8_t EndOfFileMark = 0x1A;

// A read failure on an open file ends the program; the message names the file.
constexpr int ReadErrorExitCode = 1;

// The next byte, without taking it; false at the end of the text.
bool Peek(ArtFile& file, uint8_t& b) {
    if (file.Ended) return false;
    if (file.Position == file.Count) {
        int want = sizeof file.Buffer;
        if (file.Left >= 0 && file.Left < want) want = static_cast<int>(file.Left);
        int n = want > 0 ? DosRead(file.Handle, file.Buffer, want) : 0;
        if (n < 0) RuntimeError(ReadErrorExitCode, DosErrorText());
        if (file.Left >= 0) file.Left -= n;
        file.Count = n;
        file.Position = 0;
        if (n == 0) {
            file.Ended = true;
            return false;
        }
    }
    b = file.Buffer[file.Position];
    if (b == EndOfFileMark) {
        file.Ended = true;
        return false;
    }
    return true;
}

}  // namespace

bool OpenArtFile(ArtFile& file, const String255& path) {
    file = ArtFile{};
    file.Handle = DosOpen(path);
    return file.Handle >= 0;
}

bool EndOfText(ArtFile& file) {
    uint8_t b;
    return !Peek(file, b);
}

String255 ReadArtLine(ArtFile& file) {
    String255 line;
    uint8_t b;
    while (Peek(file, b)) {
        file.Position++;
        if (b == CarriageReturn) {
            if (Peek(file, b) && b == LineFeed) file.Position++;
            break;
        }
        // Beyond 255 bytes the line is cut: Append drops the rest.
        line.Append(b);
    }
    return line;
}

void CloseArtFile(ArtFile& file) {
    DosClose(file.Handle);
    file.Handle = -1;
}
