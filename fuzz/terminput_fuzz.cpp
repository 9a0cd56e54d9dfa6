// The terminal's key decoder on any input bytes, with the key strings of an
// xterm. The input arrives in pieces, each ending after a Ctrl-C (so that no
// piece holds two Ctrl-Breaks, which would end the program); the keys of each
// piece are taken from the keyboard buffer as the program would read them,
// and what waits for more input is given the escape timeout when no input
// follows. Every byte is decoded in the end, each key is a character or an
// extended key with its scan code, and no byte makes more than one key.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/check.h"
#include "platform/frontend.h"
#include "platform/machine.h"

namespace {

size_t TakeKeys() {
    size_t keys = 0;
    while (!KeyboardEmpty()) {
        uint16_t key = KeyboardPop();
        FUZZ_CHECK(key != 0);  // (0, 0) is no key at all
        keys++;
    }
    TheMachine.Keyboard.BreakPending = false;
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TERM", "xterm-256color", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TheMachine.Keyboard = KeyboardUnit{};
    std::string waiting;
    size_t keys = 0, at = 0;
    while (at < size || !waiting.empty()) {
        size_t end = at;
        while (end < size && data[end++] != 3) {
        }
        waiting.append(reinterpret_cast<const char*>(data + at), end - at);
        at = end;
        for (;;) {
            std::string before = waiting;
            waiting = TerminalDecode(waiting, false);
            keys += TakeKeys();
            FUZZ_CHECK(waiting.size() <= before.size());
            if (waiting.empty() || waiting == before) break;
        }
        // Nothing more arrives for a while: the timeout decides the rest.
        if (at == size && !waiting.empty()) {
            std::string before = waiting;
            waiting = TerminalDecode(waiting, true);
            keys += TakeKeys();
            FUZZ_CHECK(waiting.size() < before.size());
        }
    }
    FUZZ_CHECK(keys <= size);
    return 0;
}
