// The terminal's key decoder in-process, as scripts of input steps: bytes
// that arrive (or the escape timeout passing), the room in the keyboard
// buffer, and the keys, Ctrl-Breaks and waiting bytes each step gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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
        {"an unfinished UTF-8 letter waits", {{"\xc3", false, 15, "", 0, "\xc3"},
                                              {"\xa9", false, 15, "82:00 ", 0, ""}}},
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
