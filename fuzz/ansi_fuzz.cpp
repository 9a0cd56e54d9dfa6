// The ANSI renderer on any bytes, on the headless machine with its virtual
// clock: the stream, the sequence executor, the music player and the console
// together. Music takes no host time (every Delay moves the clock at once).
// The first byte picks the screen (bit 0: the 43/50-line mode; bit 1: the
// 24-row window of a file display; bit 2: CGA snow checking); the rest is
// written in pieces the way the viewer writes an art file's lines, each
// ending at a CR or after 255 bytes. After every piece the cursor is inside
// the window and the speaker is silent.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "platform/machine.h"
#include "viewer/ansi/ansi.h"
#include "viewer/ansi/music.h"
#include "viewer/ansi/state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The clock starts at 0 for every input, and no input of the longest
    // length can play music for 10^11 ms, so the time limit is never met.
    std::vector<std::string> args = {"fuzz", "--display=headless", "--clock=virtual",
                                     "--max-time=100000000000"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    StartMachine(static_cast<int>(args.size()), argv.data(), "fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Each input starts on a fresh screen, renderer and clock, so that its
    // run does not depend on the inputs before it.
    TheMachine.Clock.Now = 0;
    NoSound();
    AnsiState = AnsiStateRecord{};
    MusicState = MusicStateRecord{};
    StartAnsi();
    SetTextMode(data[0] & 1 ? ModeColor80 + ModeFont8x8 : ModeColor80);
    if (data[0] & 2) SetWindow(1, 1, 80, 24);
    SetCheckSnow(data[0] & 4);
    const int width = TheMachine.Console.WindowRight - TheMachine.Console.WindowLeft + 1;
    const int height = TheMachine.Console.WindowBottom - TheMachine.Console.WindowTop + 1;

    for (size_t at = 1; at < size;) {
        size_t end = at;
        while (end < size && end - at < 255 && data[end++] != '\r') {
        }
        WriteAnsi(String255::FromBytes(data + at, end - at));
        at = end;
        FUZZ_CHECK(WhereX() >= 1 && WhereX() <= width);
        FUZZ_CHECK(WhereY() >= 1 && WhereY() <= height);
        FUZZ_CHECK(!TheMachine.Speaker.On);
    }
    return 0;
}
