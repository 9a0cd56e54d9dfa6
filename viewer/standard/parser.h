// The standard dialect's parser: bytes in, events out, nothing drawn. It
// tokenises runs of text, the C0 controls, escape sequences, control
// sequences (ESC "[": parameters, a private marker, intermediates and the
// final byte), the music texts of ESC "[M", ESC "[N" and ESC "[|" (up to
// 0x0E), control strings (OSC, DCS, APC, PM, SOS up to ST or BEL) and the
// font blocks that follow ESC "[=" slot ";" size "{", and calls a sink
// for each. The sink is a template parameter, so each event is a direct
// call the compiler inlines.
//
// A sink provides:
//   static constexpr std::array<bool, 32> Controls   which C0 bytes act (the
//                                                    rest are text, ESC aside)
//   static constexpr bool ControlStrings             OSC, DCS, APC, PM and SOS
//                                                    are strings (else ESC "]"
//                                                    and the others are plain
//                                                    escape sequences)
//   void Text(const uint8_t* bytes, int count)       a run of text bytes
//   bool Control(uint8_t byte)                       a C0 control; false ends
//                                                    the text: nothing more is
//                                                    parsed
//   void Escape(uint8_t final, bool intermediate)    ESC, intermediates, final
//   void Sequence(ControlSequence sequence)          ESC "[" ... final
//   void Music(const uint8_t* text, int count)       after ESC "[M" up to 0x0E
//   void String(const ControlString& string)         a whole control string
//                                                    (or font block)
//
// Four states and three for strings: Ground (text), Escape (after ESC),
// Sequence (after ESC "["), Music, String, StringEscape (an ESC inside a
// string) and Block (a font block's bytes, counted); and Ended, once the
// sink has ended the text. A sequence may be split anywhere across
// writes: the parser keeps its place. A sequence that lies whole in one write, its parameter bytes
// together, is handed over as those bytes (its lexeme), and its parameters
// are read from them when the sink first asks: a sink can recognise a
// sequence it has met before by its lexeme alone.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "viewer/controls.h"

// Most parameters a sequence keeps; later ones are counted and dropped.
inline constexpr int MaxParameters = 16;
// A parameter's largest value; more digits keep it there.
inline constexpr int LargestParameter = 9999;
// Most bytes a music text or control string keeps; the rest are dropped. A
// font upload of 256 glyphs of 16 lines takes 5,480.
inline constexpr int ControlStringLimit = 8192;
// The longest lexeme read as words (LexemeWord), and the longest
// handed over at all (longer sequences go byte by byte).
inline constexpr int LexemeBytes = 15;
inline constexpr int LongestLexeme = 64;

enum class ParseState : uint8_t {
    Ground,
    Escape,
    Sequence,
    Music,
    String,
    StringEscape,
    Block,
    Ended
};

struct SequenceParameters {
    int Values[MaxParameters + 1] = {};  // the last place takes those past MaxParameters
    int Count = 0;  // parameters begun, a trailing empty one included (may exceed MaxParameters)
    uint16_t Colons = 0;  // bit i: parameter i came after a ":" rather than a ";"
    // Parameter i, or otherwise where the sequence has none.
    int At(int i, int otherwise) const {
        return i < Count && i < MaxParameters ? Values[i] : otherwise;
    }
};

// One parameter byte (a digit, ";" or ":") added to the parameters.
inline void FoldParameterByte(SequenceParameters& p, uint8_t b) {
    if (p.Count == 0) p.Count = 1;
    if (b >= '0' && b <= '9') {
        int& v = p.Values[std::min(p.Count - 1, MaxParameters)];
        v = std::min(v * 10 + (b - '0'), LargestParameter);
        return;
    }
    if (b == ':' && p.Count < MaxParameters) p.Colons |= static_cast<uint16_t>(1u << p.Count);
    if (p.Count <= LargestParameter) p.Count++;
    p.Values[std::min(p.Count - 1, MaxParameters)] = 0;
}

// The parameters of a lexeme, folded afresh into p: as FoldParameterByte
// would one byte after another, the parameter being read held in a local.
[[gnu::noinline]] inline void FoldLexeme(SequenceParameters& p, const uint8_t* lexeme, int length) {
    int count = length > 0 ? 1 : 0, value = 0;  // the first byte begins the first parameter
    uint16_t colons = 0;
    for (int i = 0; i < length; i++) {
        const uint8_t b = lexeme[i];
        if (b >= '0' && b <= '9') {
            value = std::min(value * 10 + (b - '0'), LargestParameter);
            continue;
        }
        p.Values[std::min(count - 1, MaxParameters)] = value;
        if (b == ':' && count < MaxParameters) colons |= static_cast<uint16_t>(1u << count);
        if (count <= LargestParameter) count++;
        value = 0;
    }
    p.Values[std::min(std::max(count, 1) - 1, MaxParameters)] = value;
    p.Count = count;
    p.Colons = colons;
}

// The masks of a word's lowest n bytes, n = 0..LongestLexeme (from 8 on, all).
inline constexpr std::array<uint64_t, LongestLexeme + 1> LowByteMasks = [] {
    std::array<uint64_t, LongestLexeme + 1> t{};
    for (int n = 0; n <= LongestLexeme; n++) t[n] = n < 8 ? (uint64_t{1} << (8 * n)) - 1 : ~0ull;
    return t;
}();
// The masks of the second word of a lexeme of n bytes: none up to 8, then
// its lowest n - 8 bytes.
inline constexpr std::array<uint64_t, LongestLexeme + 1> SecondWordMasks = [] {
    std::array<uint64_t, LongestLexeme + 1> t{};
    for (int n = 8; n <= LongestLexeme; n++) t[n] = LowByteMasks[n - 8];
    return t;
}();

struct ControlSequence {
    // The parameter bytes as they stood, when the sequence lay whole in one
    // write and they came together (at most LongestLexeme of them); else
    // nullptr. Words: the 16 bytes from its start as two little-endian
    // words, as they stand in the write (bytes past the lexeme too).
    const uint8_t* Lexeme = nullptr;
    int LexemeLength = 0;
    uint64_t Words[2] = {};
    uint8_t Private = 0;        // "<", "=", ">" or "?" right after the "[", else 0
    bool Intermediate = false;  // a byte 0x20-0x2F (or a late private byte) stood before the final
    uint8_t Final = 0;
    SequenceParameters* Folded = nullptr;
    // Word i (0 or 1) of a lexeme of up to LexemeBytes, zero past its end:
    // masked only when asked for, as only colour sequences need it.
    uint64_t LexemeWord(int i) const {
        return Words[i] & (i == 0 ? LowByteMasks[LexemeLength] : SecondWordMasks[LexemeLength]);
    }
    // The parameters: read from the lexeme the first time they are asked for.
    SequenceParameters& Parameters() {
        if (Lexeme != nullptr) {
            FoldLexeme(*Folded, Lexeme, LexemeLength);
            Lexeme = nullptr;
        }
        return *Folded;
    }
};

struct ControlString {
    // The byte after ESC: "]" OSC, "P" DCS, "_" APC, "^" PM, "X" SOS; or "{"
    // for a font block (its glyphs, raw).
    uint8_t Kind;
    const uint8_t* Bytes;
    int Count;
    bool Cut;      // it held more than ControlStringLimit bytes; the rest were dropped
    int Slot = 0;  // a font block's: the slot its glyphs go into
};

struct ParserState {
    ParseState State = ParseState::Ground;
    // The sequence being collected: its parameters so far, the marker and
    // intermediates.
    SequenceParameters Parameters;
    uint8_t Private = 0;
    bool Intermediate = false;
    // The music text or control string being collected.
    uint8_t StringKind = 0;
    bool StringCut = false;
    int StringLength = 0;
    // A font block: the bytes still to come, and its slot.
    int BlockLeft = 0;
    int BlockSlot = 0;
    uint8_t String[ControlStringLimit];
};

namespace parser_detail {

// The bytes that end a run of text: ESC and the sink's controls.
template <class Sink>
inline constexpr std::array<bool, 256> EndsText = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 32; b++) t[b] = Sink::Controls[b];
    t[Esc] = true;
    return t;
}();

constexpr bool IsStringIntroducer(uint8_t b) {
    return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X';
}

constexpr bool IsFinal(uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}

inline void Collect(ParserState& p, uint8_t b) {
    if (p.StringLength < ControlStringLimit)
        p.String[p.StringLength++] = b;
    else
        p.StringCut = true;
}

// How many of the 8 bytes of a word, from its lowest, are parameter bytes
// (0x30-0x3B): all lanes at once.
inline int ParameterBytesIn(uint64_t x) {
    constexpr uint64_t High = 0x8080808080808080ull;
    const uint64_t y = x ^ 0x3030303030303030ull;
    // A parameter byte's lane, 0x00-0x0B here, stays below 0x80 with 0x74
    // added and carries nothing into the lane above; the lowest lane of any
    // other byte gets its high bit set, by the sum or by itself. Lanes above
    // that one may take its carry, but only the lowest set lane is counted.
    const uint64_t other = ((y + 0x7474747474747474ull) | y) & High;
    return other == 0 ? 8 : std::countr_zero(other) / 8;
}

// The bytes of one write still to be parsed; when the sink ends the text,
// none are left.
struct Input {
    const uint8_t* At;
    const uint8_t* End;
    bool Ended = false;
    bool Done() const { return At == End; }
    void Stop() {
        End = At;
        Ended = true;
    }
};

// A C0 control met in any state but Ground and the strings: it acts if the
// sink takes it, and the state goes on.
template <class Sink>
[[gnu::always_inline]] inline void ControlInside(Sink& sink, Input& in, uint8_t b) {
    if (Sink::Controls[b] && !sink.Control(b)) in.Stop();
}

// The final bytes (0x40-0x7E) that may begin more than a sequence, as bits
// from 0x40: "M", "N" and "|" a music text, "{" a font block.
inline constexpr uint64_t SpecialFinals =
    1ull << ('M' - 0x40) | 1ull << ('N' - 0x40) | 1ull << ('|' - 0x40) | 1ull << ('{' - 0x40);

// ESC "[=" slot ";" size "{": a font block of 4,096 bytes (size 0: 16
// lines a glyph), 3,584 (1: 14) or 2,048 (2: 8) follows, read as bytes
// whatever they are; a sequence of another size is the sink's.
template <class Sink>
[[gnu::noinline]] ParseState StartFontBlock(ParserState& p, Sink& sink, ControlSequence c) {
    const SequenceParameters& q = c.Parameters();
    const int size = q.At(1, 0);
    const int bytes = size == 0 ? 4096 : size == 1 ? 3584 : size == 2 ? 2048 : 0;
    if (bytes == 0) {
        sink.Sequence(c);
        return ParseState::Ground;
    }
    p.StringKind = '{';
    p.StringLength = 0;
    p.StringCut = false;
    p.BlockLeft = bytes;
    p.BlockSlot = q.At(0, 255);
    return ParseState::Block;
}

// A sequence's final byte: its music text begins (ESC "[M", ESC "[N" or
// ESC "[|", bare: with no parameter, marker or intermediate), a font block
// begins, or the sink has it.
template <class Sink>
[[gnu::always_inline]] inline ParseState EndSequence(ParserState& p, Sink& sink, ControlSequence c,
                                                     bool bare) {
    // One test of the final byte keeps both off the path of every other sequence.
    if (SpecialFinals >> (c.Final - 0x40) & 1) [[unlikely]] {
        if (c.Final != '{' && bare) {
            p.StringLength = 0;
            p.StringCut = false;
            return ParseState::Music;
        }
        if (Sink::ControlStrings && c.Final == '{' && c.Private == '=')
            return StartFontBlock(p, sink, c);
    }
    sink.Sequence(c);
    return ParseState::Ground;
}

// Sequence: parameters, a private marker and intermediates up to the final
// byte, one byte at a time.
template <class Sink>
[[gnu::always_inline]] inline ParseState InSequence(ParserState& p, Sink& sink, Input& in) {
    while (!in.Done()) {
        const uint8_t b = *in.At++;
        if (b >= 0x30 && b <= 0x3B) {
            FoldParameterByte(p.Parameters, b);
        } else if (IsFinal(b)) {
            ControlSequence c{nullptr, 0, {0, 0}, p.Private, p.Intermediate, b, &p.Parameters};
            return EndSequence(p, sink, c,
                               p.Parameters.Count == 0 && p.Private == 0 && !p.Intermediate);
        } else if (b >= 0x3C && b <= 0x3F) {
            // A private marker counts only as the sequence's first byte.
            if (p.Parameters.Count == 0 && p.Private == 0 && !p.Intermediate)
                p.Private = b;
            else
                p.Intermediate = true;
        } else if (b >= 0x20 && b <= 0x2F) {
            p.Intermediate = true;
        } else if (b == Esc) {
            p.Intermediate = false;
            return ParseState::Escape;  // the sequence is dropped
        } else if (b < 0x20) {
            ControlInside(sink, in, b);  // controls act inside a sequence, which goes on
        } else {
            // A byte no sequence holds: the sequence is dropped, the byte is text.
            sink.Text(in.At - 1, 1);
            return ParseState::Ground;
        }
    }
    return ParseState::Sequence;
}

// Right after ESC "[": a sequence whose parameter bytes lie together in the
// write, up to its final byte, is handed over as its lexeme; any other goes
// on byte by byte.
template <class Sink>
[[gnu::always_inline]] inline ParseState StartSequence(ParserState& p, Sink& sink, Input& in) {
    const uint8_t* q = in.At;
    if (in.End - q >= 17) {
        const uint8_t marker = (*q & 0xFC) == 0x3C ? *q : 0;
        q += marker != 0;
        uint64_t low, high;
        std::memcpy(&low, q, sizeof low);
        std::memcpy(&high, q + 8, sizeof high);
        int n = ParameterBytesIn(low);
        bool more = n == 8;  // the word held only parameter bytes
        if (more) {
            const int k = ParameterBytesIn(high);
            n += k;
            more = k == 8;
        }
        // Longer lexemes (24-bit colours) are scanned on, a word at a time.
        while (more && n < LongestLexeme && in.End - (q + n) >= 9) {
            uint64_t word;
            std::memcpy(&word, q + n, sizeof word);
            const int k = ParameterBytesIn(word);
            n += k;
            more = k == 8;
        }
        if (!more && IsFinal(q[n])) {
            ControlSequence c{q, n, {low, high}, marker, false, q[n], &p.Parameters};
            in.At = q + n + 1;
            return EndSequence(p, sink, c, n == 0 && marker == 0);
        }
    }
    p.Parameters.Count = 0;
    p.Parameters.Values[0] = 0;
    p.Parameters.Colons = 0;
    p.Private = 0;
    p.Intermediate = false;
    return InSequence(p, sink, in);
}

// Escape: the byte after ESC (and its intermediates).
template <class Sink>
[[gnu::always_inline]] inline ParseState InEscape(ParserState& p, Sink& sink, Input& in) {
    while (!in.Done()) {
        const uint8_t b = *in.At++;
        if (b == '[') return StartSequence(p, sink, in);
        if (Sink::ControlStrings && IsStringIntroducer(b)) {
            p.StringKind = b;
            p.StringLength = 0;
            p.StringCut = false;
            return ParseState::String;
        }
        if (b >= 0x20 && b <= 0x2F) {
            p.Intermediate = true;
        } else if (b >= 0x30 && b <= 0x7E) {
            sink.Escape(b, p.Intermediate);
            return ParseState::Ground;
        } else if (b == Esc) {
            p.Intermediate = false;  // starts again
        } else if (b < 0x20) {
            ControlInside(sink, in, b);
        } else {
            sink.Text(in.At - 1, 1);
            return ParseState::Ground;
        }
    }
    return ParseState::Escape;
}

// Ground: runs of text and the controls between them; an ESC goes straight
// on into its sequence, and back here when the sequence is done.
template <class Sink>
[[gnu::always_inline]] inline ParseState InGround(ParserState& p, Sink& sink, Input& in) {
    const std::array<bool, 256>& endsText = EndsText<Sink>;
    // The place in the write stays in a register here, the hottest loop.
    const uint8_t* at = in.At;
    const uint8_t* end = in.End;
    while (at != end) {
        const uint8_t* from = at;
        while (at != end && !endsText[*at]) at++;
        if (at != from) sink.Text(from, static_cast<int>(at - from));
        if (at == end) break;
        const uint8_t b = *at++;
        if (b != Esc) {
            if (!sink.Control(b)) {
                in.At = at;
                in.Stop();
                return ParseState::Ground;
            }
            continue;
        }
        in.At = at;
        // Most escapes begin a control sequence.
        ParseState next;
        if (at != end && *at == '[') {
            in.At++;
            next = StartSequence(p, sink, in);
        } else {
            p.Intermediate = false;
            next = InEscape(p, sink, in);
        }
        if (next != ParseState::Ground) return next;
        at = in.At;
        end = in.End;
    }
    in.At = at;
    return ParseState::Ground;
}

// Music: the text after ESC "[M" up to 0x0E; 0x1A still ends the text.
template <class Sink>
[[gnu::always_inline]] inline ParseState InMusic(ParserState& p, Sink& sink, Input& in) {
    while (!in.Done()) {
        const uint8_t b = *in.At++;
        if (b == ShiftOut) {
            sink.Music(p.String, p.StringLength);
            return ParseState::Ground;
        }
        if (b == EndOfFileMark)
            ControlInside(sink, in, b);
        else
            Collect(p, b);
    }
    return ParseState::Music;
}

// Block: a font block's bytes, as many as it has, each of them a glyph's.
template <class Sink>
[[gnu::always_inline]] inline ParseState InBlock(ParserState& p, Sink& sink, Input& in) {
    const int n = static_cast<int>(std::min<std::ptrdiff_t>(p.BlockLeft, in.End - in.At));
    std::memcpy(p.String + p.StringLength, in.At, static_cast<size_t>(n));
    p.StringLength += n;
    p.BlockLeft -= n;
    in.At += n;
    if (p.BlockLeft > 0) return ParseState::Block;
    sink.String(ControlString{'{', p.String, p.StringLength, false, p.BlockSlot});
    return ParseState::Ground;
}

// String: a control string up to ST (ESC "\") or BEL; CAN and SUB cancel it.
template <class Sink>
[[gnu::always_inline]] inline ParseState InString(ParserState& p, Sink& sink, Input& in,
                                                  ParseState state) {
    while (!in.Done()) {
        if (state == ParseState::StringEscape) {
            if (*in.At != '\\') {
                // Any other escape drops the string and starts as its own.
                p.Intermediate = false;
                return ParseState::Escape;
            }
            in.At++;
            sink.String(ControlString{p.StringKind, p.String, p.StringLength, p.StringCut});
            return ParseState::Ground;
        }
        const uint8_t b = *in.At++;
        if (b == Bell) {
            sink.String(ControlString{p.StringKind, p.String, p.StringLength, p.StringCut});
            return ParseState::Ground;
        }
        if (b == Esc) {
            state = ParseState::StringEscape;
        } else if (b == Cancel || b == EndOfFileMark) {
            ControlInside(sink, in, b);
            return ParseState::Ground;
        } else {
            Collect(p, b);
        }
    }
    return state;
}

}  // namespace parser_detail

// Parses the bytes, calling the sink. Once the sink's Control has ended the
// text, no byte is parsed again (until the state is set afresh).
template <class Sink>
[[gnu::always_inline]] inline void ParseBytes(ParserState& p, Sink& sink, const uint8_t* bytes,
                                              int length) {
    using namespace parser_detail;
    Input in{bytes, bytes + length};
    ParseState state = p.State;
    while (!in.Done()) {
        switch (state) {
            case ParseState::Ground: state = InGround(p, sink, in); break;
            case ParseState::Escape: state = InEscape(p, sink, in); break;
            case ParseState::Sequence: state = InSequence(p, sink, in); break;
            case ParseState::Music: state = InMusic(p, sink, in); break;
            case ParseState::String:
            case ParseState::StringEscape: state = InString(p, sink, in, state); break;
            case ParseState::Block: state = InBlock(p, sink, in); break;
            case ParseState::Ended: return;
        }
    }
    p.State = in.Ended ? ParseState::Ended : state;
}
