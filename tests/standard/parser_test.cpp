// The standard dialect's parser on its own: bytes in, events out, whole or
// split across writes at any place.
#include "viewer/standard/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes each event as a line of text, so that a case reads as a script.
template <bool Strings>
struct RecordingSink {
    // Indexed by the byte. Bytes marked here arrive through Control and other C0 bytes stay in the
    // text, as the case with 0x01 and 0x07 expects. The end mark has to be among them, or Control
    // would never get to stop the parser.
    static constexpr std::array<bool, 32> Controls = [] {
        std::array<bool, 32> t{};
        for (uint8_t b : {Backspace, Tab, LineFeed, CarriageReturn, EndOfFileMark}) t[b] = true;
        return t;
    }();
    // Chosen at compile time. With false, an OSC comes out as an escape followed by text; with
    // true, it reaches String as one event.
    static constexpr bool ControlStrings = Strings;

    std::vector<std::string> Events;

    static std::string Bytes(const uint8_t* bytes, int count) {
        return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    }
    // Without the merge, "AB" cut after the A would record two events and differ from the whole
    // parse. Only a text event directly before is extended, so a control between two runs keeps
    // them apart.
    void Text(const uint8_t* bytes, int count) {
        // Runs split by the writes are one run.
        if (!Events.empty() && Events.back().rfind("text ", 0) == 0)
            Events.back() += Bytes(bytes, count);
        else
            Events.push_back("text " + Bytes(bytes, count));
    }
    bool Control(uint8_t b) {
        Events.push_back("control " + std::to_string(b));
        // False tells the parser to stop. The event is recorded first, so "control 26" is the last
        // one in a script that ends this way.
        return b != EndOfFileMark;
    }
    // The plus says that there was an intermediate, not which one: ESC ( B gives "escape + B" and
    // ESC # 8 gives "escape + 8".
    void Escape(uint8_t final, bool intermediate) {
        Events.push_back(std::string("escape ") + (intermediate ? "+ " : "") +
                         static_cast<char>(final));
    }
    void Sequence(ControlSequence c) {
        const SequenceParameters& p = c.Parameters();
        std::string e = "sequence ";
        if (c.Private) e += static_cast<char>(c.Private);
        // Count goes on past the values that are kept: eighteen parameters leave sixteen in Values
        // and a Count of 18. The smaller of the two keeps the loop inside the array.
        for (int i = 0; i < std::min(p.Count, MaxParameters); i++) {
            // Bit i tells whether a colon stood before value i; the shift binds tighter than the
            // mask. For "38:2:1:2:3" bits 1 to 4 are set, and for ";;3:" only bit 3 is, which
            // gives "0,0,3:0".
            if (i > 0) e += p.Colons >> i & 1 ? ":" : ",";
            e += std::to_string(p.Values[i]);
        }
        if (p.Count > MaxParameters) e += " (" + std::to_string(p.Count) + ")";
        if (c.Intermediate) e += " +";
        // Written even when there are no parameters, which is why the script for a bare CSI m has
        // two spaces before the m.
        e += ' ';
        e += static_cast<char>(c.Final);
        Events.push_back(e);
    }
    void Music(const uint8_t* text, int count) { Events.push_back("music " + Bytes(text, count)); }
    // Only a font block, kind '{', has its slot written, as in "string { 44 " and then the glyph
    // bytes.
    void String(const ControlString& s) {
        Events.push_back(std::string("string ") + static_cast<char>(s.Kind) + " " +
                         (s.Kind == '{' ? std::to_string(s.Slot) + " " : "") +
                         Bytes(s.Bytes, s.Count) + (s.Cut ? " (cut)" : ""));
    }
};

// Each cut is the offset where one write ends and the next begins, so the cuts must rise and stay
// within the bytes. No cuts means a single write.
template <bool Strings>
std::vector<std::string> Parse(const std::string& bytes, const std::vector<size_t>& cuts) {
    // State and sink outlive the single writes; that is how a sequence begun in one write is
    // finished in the next.
    ParserState state;
    RecordingSink<Strings> sink;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(bytes.size());
    // Later writes are still handed over after Control has returned false, so the cut cases pass
    // only if the state remembers the stop.
    for (size_t end : ends) {
        ParseBytes(state, sink, reinterpret_cast<const uint8_t*>(bytes.data()) + from,
                   static_cast<int>(end - from));
        from = end;
    }
    return sink.Events;
}

struct ParserCase {
    const char* Name;
    // A literal turned into a string ends at its first zero byte, so the zero-filled font block is
    // joined on as a string of given length.
    std::string Bytes;
    std::vector<std::string> Events;
};

// Each case is parsed whole with text after it (so that its sequences lie
// whole in the write), at every single cut, and one byte at a time: the
// events are the same.
template <bool Strings>
void Check(const ParserCase& c) {
    SCOPED_TRACE(c.Name);
    const std::string padding(20, '.');
    std::vector<std::string> expected = c.Events;
    // After the end mark nothing more may be reported, so here the padding must leave no event.
    const bool stops = !expected.empty() && expected.back() == "control 26";
    if (!stops) {
        // The sink joins the padding to a text run that ends the case: "text X" becomes "text X"
        // with twenty dots. After another kind of event the padding is a run of its own.
        if (!expected.empty() && expected.back().rfind("text ", 0) == 0)
            expected.back() += padding;
        else
            expected.push_back("text " + padding);
    }
    const std::string bytes = c.Bytes + padding;
    EXPECT_EQ(Parse<Strings>(bytes, {}), expected);
    // Cuts fall only inside the case's own bytes. The work grows with the square of their length:
    // the block of 16 lines, 4100 bytes with its introducer, is parsed 4099 times here.
    for (size_t cut = 1; cut < c.Bytes.size(); cut++)
        EXPECT_EQ(Parse<Strings>(bytes, {cut}), expected) << "cut at " << cut;
    std::vector<size_t> everyByte;
    // These cuts run through the padding as well, so that each write holds exactly one byte.
    for (size_t cut = 1; cut < bytes.size(); cut++) everyByte.push_back(cut);
    EXPECT_EQ(Parse<Strings>(bytes, everyByte), expected) << "byte by byte";
}

TEST(StandardParser, BytesToEvents) {
    // Empty parameters read as 0 and large ones are held at 9999: "123456;00042" gives 9999,42. A
    // separator at the end opens one more parameter, so ";5;" makes three.
    const ParserCase cases[] = {
        {"text", "AB", {"text AB"}},
        {"controls between text",
         "A\r\nB\tC\bD",
         {"text A", "control 13", "control 10", "text B", "control 9", "text C", "control 8",
          "text D"}},
        {"other C0 bytes are text", "\x01\x07\x7f", {"text \x01\x07\x7f"}},
        {"the end of text stops the parser",
         "A\x1a"
         "B\x1b[1m",
         {"text A", "control 26"}},
        {"colours", "\x1b[1;31mX", {"sequence 1,31 m", "text X"}},
        {"no parameters", "\x1b[m", {"sequence  m"}},
        {"empty parameters", "\x1b[;5;H", {"sequence 0,5,0 H"}},
        {"sub-parameters", "\x1b[38:2:1:2:3m", {"sequence 38:2:1:2:3 m"}},
        {"empty parameters around separators", "\x1b[;;3:m", {"sequence 0,0,3:0 m"}},
        {"private marker", "\x1b[?25l", {"sequence ?25 l"}},
        {"late marker is an intermediate", "\x1b[1?h", {"sequence 1 + h"}},
        {"intermediate", "\x1b[1 q", {"sequence 1 + q"}},
        {"largest value", "\x1b[123456;00042m", {"sequence 9999,42 m"}},
        {"more than sixteen parameters",
         "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18m",
         {"sequence 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16 (18) m"}},
        {"a long lexeme",
         "\x1b[38;2;170;170;170;48;2;0;0;0m",
         {"sequence 38,2,170,170,170,48,2,0,0,0 m"}},
        {"a lexeme longer than is handed over whole",
         "\x1b[" + std::string(70, '0') + "1;2H",
         {"sequence 1,2 H"}},
        {"a control inside a sequence acts", "\x1b[3\r1m", {"control 13", "sequence 31 m"}},
        {"a byte no sequence holds ends it as text", "\x1b[3\xb2", {"text \xb2"}},
        {"an escape drops the sequence", "\x1b[1\x1b[2m", {"sequence 2 m"}},
        {"escape sequences",
         "\x1b"
         "7\x1b(B\x1b#8",
         {"escape 7", "escape + B", "escape + 8"}},
        {"an escape starts again",
         "\x1b\x1b"
         "8",
         {"escape 8"}},
        {"music", "\x1b[MFT120C\x0eX", {"music FT120C", "text X"}},
        {"music by N, controls kept",
         "\x1b[NL4\r\x1b"
         "C\x0e",
         {"music L4\r\x1b"
          "C"}},
        {"M with parameters is a sequence", "\x1b[2M", {"sequence 2 M"}},
        {"music by |", "\x1b[|T120C\x0eX", {"music T120C", "text X"}},
        {"a font block is a sequence without strings", "\x1b[=44;2{", {"sequence =44,2 {"}},
        {"the end of text inside music",
         "\x1b[MC\x1a"
         "D\x0e",
         {"control 26"}},
        {"OSC without strings: an escape, then text",
         "\x1b]0;t\x07X",
         {"escape ]", "text 0;t\x07X"}},
    };
    for (const ParserCase& c : cases) Check<false>(c);
}

// The same parser with strings switched on.
TEST(StandardParser, ControlStrings) {
    // A font block's bytes are glyphs, whatever they are: an escape, the end
    // of text, a bell.
    std::string block(2048, 'g');
    block[0] = '\x1b';
    block[1] = '[';
    block[100] = '\x1a';
    // The bell is the block's last byte, 256 glyphs of 8 lines being 2048 bytes, so the X after it
    // shows that the block ends by its count.
    block[2047] = '\x07';
    // The size after the slot decides the length: 2 takes 2048 bytes and no size takes 4096. Size
    // 3 names no block, so that sequence is reported as an ordinary one.
    const ParserCase cases[] = {
        {"a font block of 8 lines",
         "\x1b[=44;2{" + block + "X",
         {"string { 44 " + block, "text X"}},
        {"a font block of 16 lines, slot 255 unless named",
         "\x1b[={" + std::string(4096, '\0'),
         {"string { 255 " + std::string(4096, '\0')}},
        {"a font block of another size is a sequence", "\x1b[=44;3{", {"sequence =44,3 {"}},
        {"OSC to BEL", "\x1b]0;title\x07X", {"string ] 0;title", "text X"}},
        {"DCS to ST", "\x1bPq#1\x1b\\X", {"string P q#1", "text X"}},
        {"APC, PM and SOS",
         "\x1b_a\x1b\\\x1b^b\x1b\\\x1bXc\x1b\\",
         {"string _ a", "string ^ b", "string X c"}},
        {"CAN cancels", "\x1b]x\x18Y", {"text Y"}},
        {"another escape drops the string", "\x1b]x\x1b[1m", {"sequence 1 m"}},
        {"the end of text inside a string", "\x1b]x\x1aY", {"control 26"}},
    };
    for (const ParserCase& c : cases) Check<true>(c);
}

TEST(StandardParser, LongStringsAreCut) {
    const std::string body(ControlStringLimit + 10, 'a');
    std::vector<std::string> events = Parse<true>("\x1b]" + body + "\x07", {});
    // Stops the test before events[0] is read from an empty list. A single event also shows that
    // the ten bytes over the limit did not come out as text.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "string ] " + body.substr(0, ControlStringLimit) + " (cut)");
}

}  // namespace
