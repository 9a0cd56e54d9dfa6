// The ANSI character stream: a small state machine over AnsiState. Plain
// bytes go to the console at the cursor, form feed and TAB act at once, and
// an ESC starts collecting a control sequence that one of eleven terminator
// bytes hands to the executor.
//
// States (Collecting, EscPending, buffer):
//   Idle         false  false  empty
//   After ESC    true   true   ends with ESC
//   In sequence  true   false  starts with ESC "["
//   Abandoned    false  true   empty
#include "platform/console.h"
#include "viewer/ansi/ansi.h"
#include "viewer/ansi/state.h"

AnsiStateRecord AnsiState;

namespace {

constexpr uint8_t Tab = 0x09;
constexpr uint8_t FormFeed = 0x0C;
constexpr uint8_t CarriageReturn = 0x0D;
constexpr uint8_t ShiftOut = 0x0E;
constexpr uint8_t Esc = 0x1B;

// The bytes that end a collection and have it executed; the test is on the
// byte value, so it is case-sensitive.
constexpr bool IsTerminator(uint8_t b) {
    switch (b) {
        case ShiftOut:
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'H':
        case 'J':
        case 'f':
        case 'm':
        case 's':
        case 'u': return true;
        default: return false;
    }
}

// A music sequence (ESC "[" "M" ...) holds note letters that are terminators
// elsewhere, so it runs to its 0x0E.
bool EndsCollection(uint8_t b) {
    if (!IsTerminator(b)) return false;
    return b == ShiftOut || AnsiState.SequenceBuffer.At(3) != 'M';
}

// A TAB writes a blank and goes on until the cursor stands on a window column
// that is a multiple of 8, so it always writes at least one. A window
// narrower than 8 has no such column: there it stops after 8 blanks.
void WriteTab() {
    int blanks = 0;
    bool narrow = false;
    for (;;) {
        int before = WhereX();
        WriteChar(' ');
        blanks++;
        // Wrapping from a column left of 8 means the window's right edge is there.
        if (WhereX() == 1 && before < 8) narrow = true;
        if (WhereX() % 8 == 0 || (narrow && blanks >= 8)) return;
    }
}

// Drops the sequence collected so far; bold and blink go off with it.
void Abandon() {
    AnsiState.Collecting = false;
    AnsiState.SequenceBuffer.Clear();
    AnsiState.Bold = false;
    AnsiState.Blink = false;
}

}  // namespace

void StartAnsi() { AnsiState.Collecting = false; }

void PutAnsiChar(uint8_t b) {
    AnsiStateRecord& s = AnsiState;

    // Idle, a byte other than ESC, TAB and form feed is only shown: the steps
    // below come to just that, and this is the path almost every byte takes.
    if (!(s.Collecting | s.EscPending) && b != Esc && b != Tab && b != FormFeed) {
        WriteChar(b);
        return;
    }

    // 1. A form feed clears the window, also inside a sequence, which goes on.
    if (b == FormFeed) {
        ClearWindow();
        return;
    }
    // 2. A TAB is written at once, also inside a sequence, which it leaves alone.
    if (b == Tab) {
        WriteTab();
        return;
    }
    // 3. After an ESC every byte but "[" abandons the collection; EscPending
    //    stays set, so each further byte abandons again until a "[" comes.
    if (b != '[' && s.EscPending)
        Abandon();
    else
        s.EscPending = false;
    // 4. An ESC (re)starts collecting; inside a sequence it is only appended.
    if (b == Esc) {
        s.Collecting = true;
        s.EscPending = true;
    }
    // 5. Collect or show; a full buffer drops the byte.
    if (s.Collecting)
        s.SequenceBuffer.Append(b);
    else
        WriteChar(b);
    // 6. A CR ends the collection unexecuted; collected, it moved no cursor.
    if (b == CarriageReturn) {
        s.Collecting = false;
        s.SequenceBuffer.Clear();
    }
    // 7. A terminator executes what was collected, whatever its last byte is.
    if (s.Collecting && EndsCollection(b)) {
        s.Collecting = false;
        ExecuteSequence(s.SequenceBuffer);
        s.SequenceBuffer.Clear();
    }
}

void WriteAnsi(const String255& text) {
    for (int i = 0; i < text.Length; i++) PutAnsiChar(text.Bytes[i]);
}
