// The terminal's key decoder on any input bytes, with the key strings of an
// xterm. The input arrives in pieces, each ending after a Ctrl-C; the keys of
// each piece are taken into an empty keyboard buffer as the program would read them,
// and what waits for more input is given the escape timeout when no input
// follows. Every byte is decoded in the end, each key is a character or an
// extended key with its scan code, no byte makes more than one key, and
// every Ctrl-C byte is one Ctrl-Break (no sequence may swallow it). The
// same bytes arriving one at a time (with no timeout between them) give the
// same keys and as many Ctrl-Breaks: how a read splits the input must not
// change what was typed. (Only where the Ctrl-Breaks fall among the keys may
// differ: a Ctrl-Break passes keys that wait for room in a full buffer.)
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "platform/host/terminal/terminal.h"
#include "platform/machine/machine.h"

namespace {

struct Typed {
    std::vector<uint16_t> Keys;
    int Breaks = 0;
    bool operator==(const Typed&) const = default;
};

// Decodes with room for a whole keyboard buffer and takes what came.
std::string DecodeInto(const std::string& bytes, bool timedOut, Typed& typed) {
    HostInput input;
    input.Room = KeyboardPlaces;
    std::string waiting = TerminalDecode(bytes, timedOut, input);
    for (int i = 0; i < input.KeyCount; i++) {
        uint16_t key = static_cast<uint16_t>(input.Keys[i].Scan << 8 | input.Keys[i].Char);
        FUZZ_CHECK(key != 0);  // (0, 0) is no key at all
        typed.Keys.push_back(key);
    }
    typed.Breaks += input.Breaks;
    return waiting;
}

// Decodes what waits until it needs more input.
void DecodeAll(std::string& waiting, Typed& keys) {
    for (;;) {
        std::string before = waiting;
        waiting = DecodeInto(waiting, false, keys);
        FUZZ_CHECK(waiting.size() <= before.size());
        if (waiting.empty() || waiting == before) return;
    }
}

// The bytes arriving in pieces of at most `piece` bytes, with the timeout
// after the last.
Typed Decode(const uint8_t* data, size_t size, size_t piece) {
    Typed keys;
    std::string waiting;
    size_t at = 0;
    while (at < size || !waiting.empty()) {
        size_t end = at;
        while (end < size && end - at < piece && data[end++] != 3) {
        }
        waiting.append(reinterpret_cast<const char*>(data + at), end - at);
        at = end;
        DecodeAll(waiting, keys);
        if (at == size && !waiting.empty()) {
            std::string before = waiting;
            waiting = DecodeInto(waiting, true, keys);
            FUZZ_CHECK(waiting.size() < before.size());
        }
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TERM", "xterm-256color", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Typed whole = Decode(data, size, size);
    FUZZ_CHECK(whole.Keys.size() + whole.Breaks <= size);
    FUZZ_CHECK(whole.Breaks == std::count(data, data + size, 3));
    FUZZ_CHECK(Decode(data, size, 1) == whole);
    return 0;
}
