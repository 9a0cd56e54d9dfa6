// Showing one art file the way it would arrive over a modem: fade to black,
// clear, fade in, then line after line through the ANSI stream with the
// speed level's pause, and an animated "PRESS KEY" prompt at the end.
#pragma once

#include "platform/shortstring.h"

void DisplayFile(const String255& path);
// Animates the prompt on the cursor's row until a key is pressed, and takes
// that key's first byte.
void PressKeyPrompt();
