#include "viewer/statusbar.h"

#include "platform/console.h"
#include "viewer/ansi/ansi.h"
#include "viewer/state.h"

namespace {

constexpr uint8_t HorizontalLine = 0xC4;
constexpr uint8_t VerticalLine = 0xB3;
constexpr uint8_t TopRightCorner = 0xBF;
constexpr uint8_t BottomRightCorner = 0xD9;
constexpr uint8_t EscapeKey = 27;

// The inside of the help box is 61 columns wide.
void WriteBoxEdge(uint8_t rightCorner) {
    for (int i = 0; i < 61; i++) WriteChar(HorizontalLine);
    WriteChar(rightCorner);
}

}  // namespace

void DrawStatusBar() {
    const ViewerStateRecord& s = ViewerState;
    SetWindow(2, 23, 80, 24);
    ClearWindow();

    String255 keys =
        "  \x1b[1;30mF1 \x1b[0;370m\xf9 \x1b[1;30mHelp   F2 \x1b[0;370m\xf9\x1b[1;30m ";
    keys.Append(s.Use25Lines ? "24-line" : "50-line");
    keys.Append("  F3 \x1b[0;37m\xf9 \x1b[1;30m");
    if (s.SpeedLevel >= 1 && s.SpeedLevel <= 7) keys.Append(SpeedLabels[s.SpeedLevel]);
    keys.Append("  F4 \x1b[0;37m\xf9\x1b[1;30m ");
    keys.Append("Direct");
    keys.Append("  F5 \x1b[0;37m\xf9\x1b[1;30m ");
    keys.Append(CheckSnow() ? "Snow   " : "No Snow");
    keys.Append("  F6 \x1b[0;370m\xf9 \x1b[1;30mMask");
    WriteAnsi(keys);
    WriteAnsi("\r");
    WriteAnsi("\n");

    WriteAnsi("  \x1b[0;37mC\x1b[1;30murrent \x1b[0;37mM\x1b[1;30mask: ");
    WriteAnsi(s.AnsMask);
    WriteAnsi(" \x1b[0;37m/\x1b[1;30m ");
    WriteAnsi(s.LitMask);
    SetWindow(1, 1, 80, 24);
}

void ShowHelp() {
    SetWindow(1, 1, 80, 24);
    GotoXY(9, 4);
    WriteAnsi("\x1b[37m\xda");
    WriteBoxEdge(TopRightCorner);
    GotoXY(9, 15);
    WriteAnsi("\x1b[37m\xc0");
    WriteBoxEdge(BottomRightCorner);
    for (int row = 5; row <= 14; row++) {
        GotoXY(9, row);
        WriteChar(VerticalLine);
        GotoXY(71, row);
        WriteChar(VerticalLine);
    }

    SetWindow(10, 5, 70, 14);
    ClearWindow();
    GotoXY(19, 1);
    WriteAnsi(
        "\x1b[1;30m\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\x1b[0;37m\xc4\xc4\x1b[1;37mHelp"
        "\x1b[0;37m\xc4\xc4\x1b[1;30m\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\r\n");
    WriteAnsi("\r\n \x1b[0;37mF1 \x1b[1;37mThis help screen\r\n");
    WriteAnsi(" \x1b[0;37mF2 \x1b[1;37mToggle 24-line / 43- or 50-line Mode\r\n");
    WriteAnsi(" \x1b[0;37mF3 \x1b[1;37mSelect Viewing Speed\r\n");
    WriteAnsi(" \x1b[0;37mF4 \x1b[1;37m[Not Implemented]\r\n");
    WriteAnsi(" \x1b[0;37mF5 \x1b[1;37mToggle Snow Checking (for CGA) On / Off\r\n");
    WriteAnsi(" \x1b[0;37mF6 \x1b[1;37mChange File mask\r\n");
    WriteAnsi("\r\n \x1b[0;37mEscape \x1b[1;37mQuit");

    while (ReadKey() != EscapeKey) {
    }
}
