// The terminal's key decoder in-process, as scripts of input steps: bytes
// that arrive (or the escape timeout passing), the room in the keyboard
// buffer, and the keys, Ctrl-Breaks and waiting bytes each step gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/terminal/keys.h"
#include "platform/host/terminal/terminal.h"

namespace {

struct Step {
    std::string Arrives;  // appended to what still waits
    bool TimedOut;
    int Room;
    std::string Keys;  // "cc:ss " per key, hex character and scan code
    int Breaks;
    std::string Waiting;
};

struct Script {
    const char* Name;
    std::vector<Step> Steps;
};

std::string KeysOf(const HostInput& input) {
    std::string out;
    char key[8];
    for (int i = 0; i < input.KeyCount; i++) {
        std::snprintf(key, sizeof key, "%02X:%02X ", input.Keys[i].Char, input.Keys[i].Scan);
        out += key;
    }
    return out;
}

}  // namespace

TEST(TerminalDecoder, ScriptsOfBytesGiveThePcsKeys) {
    setenv("TERM", "xterm-256color", 1);
    const Script scripts[] = {
        {"a sequence split across reads",
         {{"\x1b[1;", false, 15, "", 0, "\x1b[1;"}, {"5A", false, 15, "00:8D ", 0, ""}}},
        {"a lone Esc waits for the timeout",
         {{"\x1b", false, 15, "", 0, "\x1b"}, {"", true, 15, "1B:01 ", 0, ""}}},
        {"Esc and a letter at once is Alt", {{"\x1bx", false, 15, "00:2D ", 0, ""}}},
        {"an unfinished UTF-8 letter waits",
         {{"\xc3", false, 15, "", 0, "\xc3"}, {"\xa9", false, 15, "82:00 ", 0, ""}}},
        {"keys wait for room in the buffer",
         {{"abc", false, 1, "61:1E ", 0, "bc"}, {"", false, 15, "62:30 63:2E ", 0, ""}}},
        {"Ctrl-C passes keys that wait for room, once",
         {{"ab\x03", false, 0, "", 1, "ab\x03"}, {"", false, 15, "61:1E 62:30 ", 0, ""}}},
        {"two Ctrl-Cs are two Ctrl-Breaks", {{"\x03\x03", false, 15, "", 2, ""}}},
        {"an unknown sequence is dropped whole", {{"\x1b[99~q", false, 15, "71:10 ", 0, ""}}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.Name);
        std::string waiting;
        for (const Step& step : s.Steps) {
            HostInput input;
            input.Room = step.Room;
            waiting = TerminalDecode(waiting + step.Arrives, step.TimedOut, input);
            EXPECT_EQ(KeysOf(input), step.Keys);
            EXPECT_EQ(input.Breaks, step.Breaks);
            EXPECT_EQ(waiting, step.Waiting);
        }
    }
}

// The pause that tells a lone Esc from a sequence counts from the Esc's
// arrival, not from the bytes after it.
TEST(TerminalDecoder, TheEscapeTimeoutCountsFromTheFirstByte) {
    struct Arrival {
        int AtMs;
        std::string Bytes;
        std::string Keys;
        std::string Waiting;
    };
    struct Timeline {
        const char* Name;
        std::vector<Arrival> Arrivals;
    };
    const Timeline timelines[] = {
        {"a lone Esc", {{0, "\x1b", "", "\x1b"}, {29, "", "", "\x1b"}, {30, "", "1B:01 ", ""}}},
        {"an Esc and a bracket that never went on",
         {{0, "\x1b", "", "\x1b"}, {20, "[", "", "\x1b["}, {30, "", "1B:01 5B:1A ", ""}}},
        {"a sequence that ends in time", {{0, "\x1b", "", "\x1b"}, {20, "[A", "00:48 ", ""}}},
    };
    for (const Timeline& t : timelines) {
        SCOPED_TRACE(t.Name);
        KeyDecoder decoder;
        for (const Arrival& a : t.Arrivals) {
            SCOPED_TRACE(a.AtMs);
            HostInput input;
            input.Room = 15;
            decoder.In += a.Bytes;
            // Host time starts a little after zero: zero means nothing is pending.
            DecodeKeys(decoder, 1 + int64_t{a.AtMs} * 1000000, input);
            EXPECT_EQ(KeysOf(input), a.Keys);
            EXPECT_EQ(decoder.In, a.Waiting);
        }
    }
}
