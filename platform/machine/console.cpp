// The text console: window, cursor and attribute over the adapter's text
// memory, the control bytes of direct output, the line editor and the key
// reads. Ctrl-Break is acted on at the next key read or after a write.
#include <cstring>

#include "platform/host/frontend.h"
#include "platform/machine/machine.h"

namespace {

ConsoleUnit& Con() {
    return TheMachine.Console;
}
VideoUnit& Video() {
    return TheMachine.Video;
}

int WindowWidth() {
    return Con().WindowRight - Con().WindowLeft + 1;
}
int WindowHeight() {
    return Con().WindowBottom - Con().WindowTop + 1;
}

void FillRow(int row, int fromColumn, int toColumn, uint8_t attribute) {
    for (int x = fromColumn; x <= toColumn; x++) CellAt(x, row) = TextCell{' ', attribute};
}

// Scrolls the window up one row; the new bottom row is blank.
void ScrollWindowUp() {
    int left = Con().WindowLeft - 1, top = Con().WindowTop - 1, bottom = Con().WindowBottom - 1;
    if (WindowWidth() == TextColumns) {
        // Whole rows: the rows of text memory trade places, the top one
        // becoming the new bottom row, and no cell moves.
        uint8_t* rowOf = Video().RowOf;
        uint8_t freed = rowOf[top];
        std::memmove(rowOf + top, rowOf + top + 1, bottom - top);
        rowOf[bottom] = freed;
    } else {
        for (int y = top; y < bottom; y++)
            std::memmove(&CellAt(left, y), &CellAt(left, y + 1), sizeof(TextCell) * WindowWidth());
    }
    FillRow(Con().WindowBottom - 1, Con().WindowLeft - 1, Con().WindowRight - 1, Con().Attribute);
}

void LineFeed() {
    if (Video().CursorY + 1 >= Con().WindowBottom)
        ScrollWindowUp();
    else
        Video().CursorY++;
}

// Bulk output is shown now and then, never slowed by a present per byte.
void PresentNowAndThen() {
    if (++Con().WritesSincePresent < 4096) return;
    Con().WritesSincePresent = 0;
    if (TheMachine.SignalSeen) Halt(128 + TheMachine.SignalSeen);
    if (TheMachine.ActiveDisplay == Display::Headless) return;
    uint64_t now = MachineNow();
    if (now - TheMachine.LastPresentTicks >= TicksPerRetrace &&
        TheMachine.PresentedGeneration != Video().Generation) {
        TheMachine.PresentedGeneration = Video().Generation;
        TheMachine.LastPresentTicks = now;
        FrontEndPresent();
        FrontEndWait(0);
    }
}

void PutChar(uint8_t b) {
    switch (b) {
        case 7: SpeakerBell(); break;  // the cursor stays
        case 8:
            if (Video().CursorX + 1 > Con().WindowLeft) Video().CursorX--;
            break;
        case 10: LineFeed(); break;
        case 13: Video().CursorX = Con().WindowLeft - 1; break;
        default:
            if (Con().CheckSnow) {
                // Wait for the horizontal retrace before touching text memory.
                uint64_t now = MachineNow();
                SpendTicks(TicksPerScanLine - now % TicksPerRetrace % TicksPerScanLine);
            } else if (Video().Kind == Adapter::Cga) {
                NoteSnow(b, Con().Attribute);
            }
            CellAt(Video().CursorX, Video().CursorY) = TextCell{b, Con().Attribute};
            if (++Video().CursorX >= Con().WindowRight) {
                Video().CursorX = Con().WindowLeft - 1;
                LineFeed();
            }
            break;
    }
    MarkScreenChanged();
    PresentNowAndThen();
}

}  // namespace

void ConsoleStart() {
    if (Video().Mode == 0x13) SetVideoMode(3);
    Con().LastMode = static_cast<uint16_t>(3 + (Video().Rows > 25 ? ModeFont8x8 : 0));
    Con().StartupAttribute = CellAt(Video().CursorX, Video().CursorY).Attr & 0x7F;
    Con().Attribute = Con().StartupAttribute;
    Con().WindowLeft = Con().WindowTop = 1;
    Con().WindowRight = TextColumns;
    Con().WindowBottom = Video().Rows;
    Con().CheckSnow = Video().Kind == Adapter::Cga;
}

void SetTextMode(uint16_t mode) {
    int rows = 25;
    if (mode & ModeFont8x8)
        rows = Video().Kind == Adapter::Vga ? 50 : Video().Kind == Adapter::Ega ? 43 : 25;
    SetTextScreen(rows);
    Con().LastMode = static_cast<uint16_t>(3 + (rows > 25 ? ModeFont8x8 : 0));
    Con().WindowLeft = Con().WindowTop = 1;
    Con().WindowRight = TextColumns;
    Con().WindowBottom = rows;
    Con().Attribute = Con().StartupAttribute;
    Con().CheckSnow = Video().Kind == Adapter::Cga;
}

uint16_t LastMode() {
    return Con().LastMode;
}

void SetWindow(int x1, int y1, int x2, int y2) {
    if (x1 < 1 || x1 > x2 || x2 > TextColumns || y1 < 1 || y1 > y2 || y2 > Video().Rows) return;
    Con().WindowLeft = x1;
    Con().WindowTop = y1;
    Con().WindowRight = x2;
    Con().WindowBottom = y2;
    Video().CursorX = x1 - 1;
    Video().CursorY = y1 - 1;
    MarkScreenChanged();
}

void ClearWindow() {
    for (int y = Con().WindowTop - 1; y < Con().WindowBottom; y++)
        FillRow(y, Con().WindowLeft - 1, Con().WindowRight - 1, Con().Attribute);
    Video().CursorX = Con().WindowLeft - 1;
    Video().CursorY = Con().WindowTop - 1;
    MarkScreenChanged();
}

void ClearToEndOfLine() {
    FillRow(Video().CursorY, Video().CursorX, Con().WindowRight - 1, Con().Attribute);
    MarkScreenChanged();
}

void GotoXY(int x, int y) {
    if (x < 1 || x > WindowWidth() || y < 1 || y > WindowHeight()) return;
    Video().CursorX = Con().WindowLeft - 1 + x - 1;
    Video().CursorY = Con().WindowTop - 1 + y - 1;
    MarkScreenChanged();
}

int WhereX() {
    return Video().CursorX - (Con().WindowLeft - 1) + 1;
}
int WhereY() {
    return Video().CursorY - (Con().WindowTop - 1) + 1;
}

void SetTextColor(int color) {
    Con().Attribute =
        static_cast<uint8_t>((Con().Attribute & 0x70) | (color & 15) | (color >= 16 ? 0x80 : 0));
}

void SetTextBackground(int color) {
    Con().Attribute = static_cast<uint8_t>((Con().Attribute & 0x8F) | ((color & 7) << 4));
}

TextAttributeByte TextAttribute() {
    return Con().Attribute;
}
void SetTextAttribute(TextAttributeByte attribute) {
    Con().Attribute = attribute;
}

bool CheckSnow() {
    return Con().CheckSnow;
}
void SetCheckSnow(bool on) {
    Con().CheckSnow = on;
}

void WriteChar(uint8_t b) {
    PutChar(b);
    if (TheMachine.Keyboard.BreakPending) CheckBreak();
}

void WriteText(const String255& text) {
    for (int i = 0; i < text.Length; i++) PutChar(text.Bytes[i]);
    CheckBreak();
}

void WriteLine(const String255& text) {
    for (int i = 0; i < text.Length; i++) PutChar(text.Bytes[i]);
    PutChar(13);
    PutChar(10);
    CheckBreak();
}

void WriteLine() {
    WriteLine(String255());
}

String255 ReadLine() {
    // The line editor holds at most 126 bytes.
    constexpr int MaxLine = 126;
    String255 line;
    const String255& previous = Con().PreviousLine;
    auto echo = [](uint8_t b) { PutChar(b); };
    auto eraseLast = [&] {
        if (line.Empty()) return;
        echo(8), echo(' '), echo(8);
        line.Truncate(line.Length - 1);
    };
    auto restoreOne = [&] {
        if (line.Length >= previous.Length || line.Length >= MaxLine) return false;
        uint8_t b = previous.At(line.Length + 1);
        line.Append(b);
        echo(b);
        return true;
    };
    for (;;) {
        uint8_t key = ReadKey();
        switch (key) {
            case 0: ReadKey(); break;  // extended keys do nothing here
            case 13:
                echo(13), echo(10);
                CheckBreak();
                Con().PreviousLine = line;
                return line;
            case 8:
            case 19: eraseLast(); break;
            case 27:
            case 1:
                while (!line.Empty()) eraseLast();
                break;
            case 4: restoreOne(); break;
            case 6:
                while (restoreOne()) {
                }
                break;
            default:
                if (key >= 32 && line.Length < MaxLine) {
                    line.Append(key);
                    echo(key);
                }
                break;
        }
        CheckBreak();
    }
}

bool KeyPressed() {
    if (TheMachine.ActiveDisplay != Display::Headless) FrontEndWait(0);
    if (!KeyOrBreakWaiting()) InputRequested();
    return KeyOrBreakWaiting();
}

uint8_t ReadKey() {
    CheckBreak();
    if (Con().HasPendingScan) {
        Con().HasPendingScan = false;
        return Con().PendingScan;
    }
    while (KeyboardEmpty()) {
        InputRequested();
        WaitUntil(NoDeadline, true);
        CheckBreak();
    }
    uint16_t key = KeyboardPop();
    uint8_t character = key & 0xFF;
    if (character == 0) {
        Con().HasPendingScan = true;
        Con().PendingScan = static_cast<uint8_t>(key >> 8);
    }
    return character;
}

void Delay(uint16_t ms) {
    if (ms == 0) return;
    WaitUntil(MachineNow() + ms * TicksPerMs);
}
