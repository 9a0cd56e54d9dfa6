// The two status rows below the list box (function keys with the current
// settings, then the two masks) and the help box.
#pragma once

// Draws rows 23-24; leaves the window at columns 1-80, rows 1-24.
void DrawStatusBar();
// Draws the help box over the menu and waits for Escape.
void ShowHelp();
