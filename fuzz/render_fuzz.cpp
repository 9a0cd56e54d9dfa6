// The card's picture drawn from any video state: every adapter, text modes
// in 25, 43 and 50 rows and mode 0x13, with any text memory, row order,
// cursor place and shape, DAC, CRTC registers, true colours and glyphs
// beyond code page 437, frame buffer and snow dashes at any machine time. The first bytes choose
// the adapter, the mode and the rows, the machine time (8 bytes) and the cursor; the rest fills the
// unit's memories in turn, starting again from the top when it runs out. The picture always has the
// size of its mode and adapter, and nothing is drawn outside it (the sanitizers watch every write).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "platform/host/render.h"
#include "platform/machine/machine.h"

namespace {

// Reads the input from the front, over and over.
struct Source {
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;
    uint8_t Next() {
        uint8_t b = Data[At];
        At = (At + 1) % Size;
        return b;
    }
    uint64_t Wide(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; i++) v = v << 8 | Next();
        return v;
    }
};

struct Expected {
    int Width, Height;
};

Expected SizeOf(const VideoUnit& v) {
    if (v.Mode == 0x13) return {320, 200};
    switch (v.Kind) {
        case Adapter::Vga: return {720, v.Rows > 25 ? std::max(400, v.Rows * 8) : 400};
        case Adapter::Ega: return {640, v.Rows > 25 ? std::max(350, v.Rows * 8) : 350};
        case Adapter::Cga: return {640, std::max(200, v.Rows * 8)};
    }
    return {0, 0};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PowerOnForFuzz();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    Source in{data, size};
    VideoUnit& v = CurrentMachine().Video;
    uint8_t setup = in.Next();
    constexpr Adapter Adapters[3] = {Adapter::Vga, Adapter::Ega, Adapter::Cga};
    constexpr int Rows[3] = {25, 43, 50};
    v.Kind = Adapters[setup % 3];
    v.Mode = setup & 0x80 ? 0x13 : 3;
    v.Rows = Rows[setup / 3 % 3];
    CurrentMachine().Clock.Now = in.Wide(8);
    // Cursors off the screen on either side, negative ones too.
    v.CursorX = static_cast<int8_t>(in.Next());  // NOLINT(bugprone-signed-char-misuse)
    v.CursorY = static_cast<int8_t>(in.Next());  // NOLINT(bugprone-signed-char-misuse)
    v.CursorStart = in.Next();
    v.CursorEnd = in.Next();

    for (TextCell& cell : v.Text) cell = TextCell{in.Next(), in.Next()};
    for (uint8_t& row : v.RowOf) row = in.Next() % MaxTextRows;
    for (auto& entry : v.Dac)
        for (uint8_t& level : entry) level = in.Next();
    for (uint8_t& r : v.Crtc) r = in.Next();
    // The true-colour text extension: any colours, links and glyph numbers
    // (past the table's too) on the rows that have it.
    for (bool& has : v.RowHasColours) has = in.Next() & 1;
    for (CellColours& c : v.Colours)
        c = CellColours{static_cast<uint32_t>(in.Wide(4)), static_cast<uint32_t>(in.Wide(4)),
                        static_cast<uint16_t>(in.Wide(2)), static_cast<uint16_t>(in.Wide(2))};
    // Snow dashes of the last frame and a little before it, as the writes left them.
    uint64_t now = CurrentMachine().Clock.Now;
    for (SnowDash& dash : v.Snow) {
        uint64_t back = in.Wide(3) % (2 * TicksPerRetrace);
        dash = SnowDash{back <= now ? now - back : 0, in.Next(), in.Next()};
    }
    // The frame buffer repeats the input rather than costing a byte of it per pixel.
    for (size_t i = 0; i < sizeof v.Frame.Bytes; i++) v.Frame.Bytes[i] = data[i % size];

    ScreenImage image;
    RenderScreen(CurrentMachine().Video, ClockNow(CurrentMachine().Clock), image);
    Expected want = SizeOf(v);
    FUZZ_CHECK(image.Width == want.Width && image.Height == want.Height);
    FUZZ_CHECK(image.Rgb.size() == static_cast<size_t>(image.Width) * image.Height * 3);
    return 0;
}
