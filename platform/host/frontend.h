// A front end shows the machine and feeds it input. The machine draws
// nothing itself: it asks the active front end to present the text screen or
// the frame buffer (at each retrace in graphics mode, at most 70 times a
// second in text mode and always before it blocks), to wait for input until
// a machine time, and to follow the speaker.
//
// Each front end lives in one file (frontend_headless.cpp, frontend_terminal.cpp,
// frontend_window.cpp); frontend.cpp picks one and forwards to it.
#pragma once

#include <cstdint>

#include "platform/machine/machine.h"

// Opens the front end chosen by the options (auto picks the window when a
// graphical display exists, else the terminal when stdin and stdout are one,
// else headless). Returns false with a message when it cannot start.
bool FrontEndOpen(std::string& error);
// Shows the current screen.
void FrontEndPresent();
// Blocks until the host deadline (real clock, in host monotonic nanoseconds)
// or until input arrives, putting keys into the keyboard buffer. A deadline
// of 0 only polls.
void FrontEndWait(int64_t hostDeadlineNs);
// The speaker changed (on/off or frequency) at the current machine time.
void FrontEndSpeaker();
// Restores the host: terminal modes, window closed, audio stopped.
void FrontEndClose();
// Whether this build has the window front end.
bool WindowFrontEndBuilt();

// The individual front ends.
bool HeadlessOpen(std::string& error);
void HeadlessPresent();
void HeadlessWait(int64_t hostDeadlineNs);
void HeadlessClose();

bool TerminalOpen(std::string& error);
void TerminalPresent();
void TerminalWait(int64_t hostDeadlineNs);
void TerminalSpeaker();
void TerminalClose();
// The terminal's key decoding without a terminal (the fuzz target drives it):
// the bytes go through the decoder as if they had just arrived, with the key
// strings that terminfo gives for $TERM, into the keyboard buffer and the
// Ctrl-Break flag. With timedOut an unfinished sequence at the front is taken
// the way the escape timeout takes it. Returns the bytes still waiting (for
// more input, or for room in the keyboard buffer); the next call takes them
// back with any new bytes after them.
std::string TerminalDecode(const std::string& bytes, bool timedOut);

bool WindowOpen(std::string& error);
void WindowPresent();
void WindowWait(int64_t hostDeadlineNs);
void WindowSpeaker();
void WindowClose();

// Host monotonic time in nanoseconds.
int64_t HostNowNs();
