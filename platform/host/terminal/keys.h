// The terminal's key decoder: the bytes a terminal sends for keys in, the
// PC's keys out. Pure: the time is handed in, nothing is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host.h"

// An unfinished sequence that stays so this long was a lone Esc.
constexpr int64_t EscapeTimeoutNs = 30000000;

// A key string from terminfo and the key it stands for.
struct TerminalKeyString {
    std::string Bytes;
    uint8_t Char = 0;
    uint8_t Scan = 0;
};

struct KeyDecoder {
    std::vector<TerminalKeyString> KeyStrings;  // the terminal's own, matched first
    std::string In;                             // input bytes not yet decoded
    int BreaksAhead = 0;         // Ctrl-Cs in In already acted on while the buffer was full
    int64_t PendingSinceNs = 0;  // when an unfinished sequence was first seen; 0 none
};

// Decodes the bytes waiting in In, at host time nowNs, into the input's keys
// and Ctrl-Breaks; what cannot be decoded yet (an unfinished sequence, or
// keys with no room in the keyboard buffer) stays in In. True when a key or
// a Ctrl-Break came.
bool DecodeKeys(KeyDecoder& decoder, int64_t nowNs, HostInput& input);
