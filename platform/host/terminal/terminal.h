// The terminal front end's key decoding, reachable without a terminal.
#pragma once

#include <string>

#include "platform/host/host.h"

// The bytes go through the decoder as if they had just arrived, with the key
// strings that terminfo gives for $TERM, into the input's keys and
// Ctrl-Breaks. With timedOut an unfinished sequence at the front is taken the
// way the escape timeout takes it. Returns the bytes still waiting (for more
// input, or for room in the keyboard buffer); the next call takes them back
// with any new bytes after them.
std::string TerminalDecode(const std::string& bytes, bool timedOut, HostInput& input);
