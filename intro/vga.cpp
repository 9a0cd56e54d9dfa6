// The VGA registers the intro programs itself:
//   0x3C7  DAC read index: the entry the next data reads come from
//   0x3C8  DAC write index: the entry the next data writes go to
//   0x3C9  DAC data: red, green, blue of one entry, then on to the next entry
//   0x3D4  CRTC index; register 0x13 (Offset) is the row stride
//   0x3D5  CRTC data
#include "intro/vga.h"

#include "intro/picture.h"
#include "platform/services.h"

namespace {

constexpr uint16_t DacReadIndexPort = 0x3C7;
constexpr uint16_t DacWriteIndexPort = 0x3C8;
constexpr uint16_t DacDataPort = 0x3C9;
constexpr uint16_t CrtcIndexPort = 0x3D4;
constexpr uint16_t CrtcDataPort = 0x3D5;
constexpr uint8_t CrtcOffsetRegister = 0x13;

}  // namespace

void LoadIntroPalette() {
    WaitRetrace();
    PortOut(DacWriteIndexPort, 0);
    for (uint8_t component : IntroPalette.Components) PortOut(DacDataPort, component);
}

DacColour ReadDacEntry(uint8_t i) {
    PortOut(DacReadIndexPort, i);
    DacColour colour;
    colour.Red = PortIn(DacDataPort);
    colour.Green = PortIn(DacDataPort);
    colour.Blue = PortIn(DacDataPort);
    return colour;
}

void WriteDacEntry(uint8_t i, uint8_t red, uint8_t green, uint8_t blue) {
    PortOut(DacWriteIndexPort, i);
    PortOut(DacDataPort, red);
    PortOut(DacDataPort, green);
    PortOut(DacDataPort, blue);
}

void SetCrtcOffset(uint8_t v) {
    WaitRetrace();
    PortOut(CrtcIndexPort, CrtcOffsetRegister);
    PortOut(CrtcDataPort, v);
}

void PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
    auto offset = static_cast<uint16_t>(x + static_cast<uint16_t>(320 * y));
    VideoMemory().Bytes[offset] = colour;
}

void HorizontalLine(uint16_t x1, uint16_t x2, uint16_t y, uint8_t colour) {
    WaitRetraceEnd();
    // Counted wider than 16 bits so that a line ending at x 65,535 ends.
    for (uint32_t x = x1; x <= x2; x++) PutPixel(static_cast<uint16_t>(x), y, colour);
}
