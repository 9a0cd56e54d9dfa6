// The picture export: the art file the path argument names, read through the
// standard dialect into its canvas at once and written as one picture of the
// whole piece, 9 pixels a letter (8 where its SAUCE asks for 8).
#pragma once

// Writes the picture and ends the program: status 0, or 1 with a message.
[[noreturn]] void WritePicture();
