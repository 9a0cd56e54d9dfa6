// The conventions a piece was made for: the standard parser runs over the
// text with a sink that only looks for the terminal's forms.
#include "viewer/standard/conventions.h"

#include <array>

#include "viewer/standard/parser.h"

namespace {

struct TerminalSigns {
    bool Found = false;  // a control string or one of the terminal's colours
    // UTF-8: continuation bytes still due and the range the next one must
    // lie in; whether a character beyond ASCII was met, or a byte no UTF-8
    // text holds.
    int Due = 0;
    uint8_t Low = 0x80, High = 0xBF;
    bool Beyond = false;
    bool Invalid = false;
    bool Blinks = false;  // SGR 5 or 6

    static constexpr std::array<bool, 32> Controls = [] {
        std::array<bool, 32> t{};
        t[EndOfFileMark] = true;
        return t;
    }();
    static constexpr bool ControlStrings = true;

    void Text(const uint8_t* bytes, int count) {
        for (int i = 0; i < count && !Invalid; i++) Utf8Byte(bytes[i]);
    }

    void Utf8Byte(uint8_t b) {
        if (Due > 0) {
            if (b < Low || b > High) {
                Invalid = true;
                return;
            }
            Due--;
            Low = 0x80;
            High = 0xBF;
            return;
        }
        if (b < 0x80) return;
        Beyond = true;
        // The lead byte: how many follow, and the range of the first of them
        // (no overlong forms, no surrogates, nothing past U+10FFFF).
        if (b >= 0xC2 && b <= 0xDF) {
            Due = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            Due = 2;
            if (b == 0xE0) Low = 0xA0;
            if (b == 0xED) High = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            Due = 3;
            if (b == 0xF0) Low = 0x90;
            if (b == 0xF4) High = 0x8F;
        } else {
            Invalid = true;
        }
    }

    bool Control(uint8_t b) { return b != EndOfFileMark; }
    void Escape(uint8_t, bool) {}
    void Music(const uint8_t*, int) {}

    void String(const ControlString& string) {
        if (string.Kind == ']' || string.Kind == 'P') Found = true;
    }

    void Sequence(ControlSequence& sequence) {
        if (sequence.Final != 'm' || sequence.Private != 0 || sequence.Intermediate) return;
        const SequenceParameters& c = sequence.Parameters();
        for (int i = 0; i < std::min(c.Count, MaxParameters); i++) {
            const int v = c.Values[i];
            const int kind = c.At(i + 1, -1);
            if (((v == 38 || v == 48) && (kind == 5 || kind == 2)) || (v >= 90 && v <= 97) ||
                (v >= 100 && v <= 107))
                Found = true;
            if (v == 5 || v == 6) Blinks = true;
            // A 5 or 2 that says which kind of colour follows is no blink,
            // nor are the colour's own numbers.
            if ((v == 38 || v == 48) && kind == 5) i += 2;
            if ((v == 38 || v == 48) && kind == 2) i += 4;
        }
    }
};

}  // namespace

bool IsUtf8Text(const uint8_t* text, int length) {
    return ReadingOfText(text, length, false).Utf8;
}

StandardConventions ConventionsOfText(const uint8_t* text, int length) {
    return ReadingOfText(text, length, false).Conventions;
}

StandardReading ReadingOfText(const uint8_t* text, int length, bool terminal) {
    ParserState parser;
    TerminalSigns signs;
    ParseBytes(parser, signs, text, length);
    StandardReading reading;
    reading.Utf8 = signs.Beyond && !signs.Invalid;
    if (terminal || signs.Found || reading.Utf8)
        reading.Conventions = StandardConventions::Terminal;
    reading.BrightBackgrounds =
        reading.Conventions == StandardConventions::Terminal && !signs.Blinks;
    return reading;
}
