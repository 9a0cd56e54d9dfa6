// The PC services beside the console: power-on and exit, speaker, cursor
// shape, text screen memory, the VGA palette and registers, video modes,
// retrace, the DOS drive with its directory search and files, and Ctrl-Break
// checking.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/shortstring.h"

// ---- Power-on and exit -------------------------------------------------------

// One of a program's own command-line options: a row of its --help, listed
// after the emulator's own in the order the program gives (its manual
// page's).
struct ProgramOption {
    const char* Name;   // the long name, without the dashes
    const char* Value;  // how its value looks in --help; nullptr when it takes none
    const char* Help;   // what it does; "\n" starts another line of help
    // Takes the value; false when it is not one the option takes.
    std::function<bool(const std::string& value)> Set;
    // Set for an option with which the run draws the file its path names and
    // shows nothing: the run is headless, and without a file as its path it
    // does not start, saying "--NAME " and this.
    const char* NeedsFile = nullptr;
    bool ValueOptional = false;  // the value may be left out (Set is then given "")
    // The value is a file the run writes: checked before the run with the
    // emulator's own outputs.
    bool WritesFile = false;
};

// What a program tells the machine about itself.
struct ProgramInfo {
    explicit ProgramInfo(const char* name, const char* pathArgument = nullptr)
        : Name(name), PathArgument(pathArgument) {}
    const char* Name;                    // the program's name where it is not called by one
    const char* PathArgument = nullptr;  // "PATH" for a program that takes a folder or a file
    std::vector<ProgramOption> Options;  // its own options
    // Called once the command line is read: why the options given cannot go
    // together (the run then does not start), or "".
    std::function<std::string()> Check;
};

// For a program's Set functions: a decimal number of at most 12 digits; the
// value that text names among the choices. False, out untouched, when text is
// not one.
bool ParseNumber(const std::string& text, uint64_t& out);
template <typename T>
bool Choose(const std::string& text, std::initializer_list<std::pair<const char*, T>> choices,
            T& out) {
    for (const auto& [name, value] : choices)
        if (text == name) {
            out = value;
            return true;
        }
    return false;
}

// Reads the emulator's own options (--display, --adapter, --drive, ...; see
// --help) and the program's, plans the run from them and from what the host
// has, and starts the machine and the console. False when the program is to
// end at once with status: 0 after --help or --version (printed on stdout),
// 2 when an option, the path or an output cannot be used (one line on
// stderr), before the machine starts.
bool StartMachine(int argc, char** argv, const ProgramInfo& program, int& status);

// The DOS name, in the current directory, of the file the PATH argument
// names; empty when it names a folder or is not given.
String255 StartFileName();
// True when the PATH argument was given: the viewer then browses it as a
// collection (folders and archives as entries).
bool PathGiven();
// The folder or archive the PATH names, or the folder of the file it names,
// made absolute (for the settings); empty when none was given.
std::string StartPathName();
// The last name of the PATH (the folder's or the archive's) in code page 437;
// empty when none was given.
String255 StartPlaceName();

// ---- Settings kept between runs --------------------------------------------------

// The viewer's settings file ($XDG_CONFIG_HOME/morvik/viewer.ini, or
// ~/.config/morvik/viewer.ini): true with its text. False when there is none
// to read (no file, or a run driven by --keys where XDG_CONFIG_HOME names no
// folder); a file that cannot be read is told to the user in one line at the
// end of the run. where names the file for messages.
bool ReadSettingsText(std::string& text, std::string& where);
// Writes the settings file safely (a new file renamed into place); in a run
// driven by --keys without XDG_CONFIG_HOME nothing is written. A failure is
// told to the user in one line at the end of the run and changes nothing
// else.
void WriteSettingsText(const std::string& text);
// A line for the user, told when the program ends (after the screen is given
// back), like the drive's notes.
void TellAtExit(const std::string& message);
// Shows where the program is (code page 437 text) in the host's title of
// what shows the PC (a window's or a terminal's), after the program's name;
// empty gives back the program's own title.
void SetHostTitle(const String255& where);

// Writes a picture of mode 0x10 (its colours through the palette registers
// given, each an EGA colour 0-63) as one 640x350 PNG under path, as every
// other output is written. False with a message.
struct EgaPicture;
bool WriteEgaPicture(const std::string& path, const EgaPicture& picture,
                     const uint8_t paletteRegisters[16], std::string& error);

// Ends the program with the exit code. Every end goes through here: the host
// terminal or window is restored and the final text screen is left behind.
[[noreturn]] void Halt(int exitCode);

// Ends the program after a runtime error with a one-line message on stderr
// and a non-zero exit code.
[[noreturn]] void RuntimeError(int code, const char* message);

// ---- Speaker --------------------------------------------------------------------

// Starts or retunes the speaker at hz (timer divisor 1193181 div hz); hz <= 18
// leaves the speaker as it is.
void Sound(uint16_t hz);
void NoSound();

// ---- Text screen ---------------------------------------------------------------

// Cursor shape by scan lines; bit 0x20 in start hides the cursor.
void SetCursorShape(uint8_t start, uint8_t end);
uint8_t CursorStartLine();

// 4000 bytes: 80x25 cells of (character, attribute), straight into text memory.
void CopyToTextScreen(const uint8_t* cells);
// The text screen's rows: 25, 43 or 50.
int ScreenRows();
// The VGA's letter width in text modes: 8 or 9 dots (the sequencer's
// clocking mode); the other adapters' letters are 8 dots anyway. A mode set
// makes it 9.
void SetLetterWidth(int dots);
// The video BIOS's blink toggle: on, attribute bit 7 blinks the character;
// off, it gives the background the bright half of the colours. A mode set
// turns it on.
void SetBlinking(bool on);
// 160 bytes: the 80 cells of screen row (1-based), straight into text memory;
// ignored for a row the screen does not have.
void CopyToTextRow(int row, const uint8_t* cells);
// Moves screen rows first..last (1-based) up by count whole rows, with their
// true colours, by trading text memory's rows (no cell is copied). The count
// rows this brings in at the bottom show what left at the top until the
// caller writes them. False, and nothing moved, unless 1 <= first <= last <=
// the screen's rows and 0 < count <= last - first.
bool ScrollTextRows(int first, int last, int count);

// The card's true-colour text extension (this machine's own, no PC had it):
// beside each cell's attribute an RGB foreground and background, each either
// TrueColourSet | 0xRRGGBB or 0 for the attribute's colour through the DAC.
// A row gets them only from CopyToTextRowColours; any other write to the row
// (or clearing it) leaves the whole row in its attributes' colours again.
// Link: 0, or the number (from 1) of the hyperlink the cell belongs to in
// its piece's table of links (Canvas::Links, at most 4096).
// Glyph: 0, the cell shows its code page 437 byte; or the number (from 1) of
// the glyph in UnicodeGlyphs (platform/unicode_glyphs.h) it shows instead,
// for a character of UTF-8 art that code page 437 lacks (the cell's byte
// then holds the nearest code page 437 glyph, for readers of bytes alone).
// The window, the browser, screenshots, recordings and pictures draw that
// glyph in the cell's colours, a loaded font or not; the terminal is sent
// its character.
inline constexpr uint32_t TrueColourSet = 0x01000000;
struct CellColours {
    uint32_t Foreground = 0, Background = 0;
    uint16_t Link = 0;
    uint16_t Glyph = 0;
    bool operator==(const CellColours&) const = default;
};
static_assert(sizeof(CellColours) == 12);
// As CopyToTextRow, with the 80 cells' true colours.
void CopyToTextRowColours(int row, const uint8_t* cells, const CellColours* colours);
// The URIs the cells' links name (CellColours::Link n is links[n - 1]), for
// a front end that passes links on.
void SetTextLinks(const std::vector<std::string>& links);

// ---- Font memory ----------------------------------------------------------------

// The BIOS font service: loads characters glyphs (256, or 512 for two sets
// that attribute bit 3 chooses between) of height scan lines (1..32), one
// byte a line with bit 7 the leftmost dot, into the card's font memory; the
// text screen draws them from then on, its rows unchanged. False, with
// nothing loaded, for a count or height the card cannot take or on a card
// that has no font memory (the CGA). A front end that cannot show fonts (the
// terminal) shows the ROM font's glyphs and tells the user once, at the end.
bool LoadTextFont(const uint8_t* glyphs, int characters, int height);
// The ROM font of the mode again, as after a mode set.
void RestoreTextFont();

// ---- VGA palette, modes and retrace ----------------------------------------------

// 256 DAC entries of red, green, blue (0..63), entry 0 first.
struct Palette {
    uint8_t Components[768];
};
void ReadPalette(Palette& palette);
void WritePalette(const Palette& palette);

// The BIOS video modes.
inline constexpr uint8_t TextMode = 3;            // 80x25 colour text
inline constexpr uint8_t GraphicsMode = 0x13;     // 320x200 with 256 colours
inline constexpr uint8_t EgaGraphicsMode = 0x10;  // 640x350 with 16 of 64 colours
// Whether a mode shows pixels rather than text cells.
inline constexpr bool IsGraphicsMode(uint8_t mode) {
    return mode == GraphicsMode || mode == EgaGraphicsMode;
}
// GraphicsMode, EgaGraphicsMode or TextMode. The CGA has no EGA mode: that
// mode set leaves it as it is.
void SetVideoMode(uint8_t mode);
// The BIOS video mode the card is in.
uint8_t VideoMode();

// Waits for the end of a vertical retrace in progress, then for the next start.
void WaitRetrace();
// Returns at once unless a vertical retrace is in progress, else when it ends.
void WaitRetraceEnd();

// The 65,536 bytes of mode 0x13 video memory; the first 64,000 are shown,
// pixel (x, y) at byte x + 320 * y.
struct FrameBuffer {
    uint8_t Bytes[65536];
};
FrameBuffer& VideoMemory();

// Mode 0x10's picture: 640x350 pixels, each a colour 0-15 (the four bit
// planes read together), pixel (x, y) at byte x + 640 * y. Colour c shows
// the DAC entry its palette register names. Each call marks the picture
// changed: take it afresh for each piece of drawing.
inline constexpr int EgaWidth = 640;
inline constexpr int EgaHeight = 350;
struct EgaPicture {
    uint8_t Pixels[EgaWidth * EgaHeight];
};
EgaPicture& EgaMemory();
// The attribute controller's palette register for colour 0-15: a colour of
// the EGA's 64 (bits 0-2 blue, green, red; 3-5 their low-intensity halves),
// the entry of the DAC it shows through. Every mode set loads the standard
// sixteen; they are read in the EGA graphics mode.
void SetPaletteRegister(int colour, uint8_t value);
uint8_t PaletteRegister(int colour);

// The video BIOS's character fonts (its graphics modes write with the 8x8
// and 8x14 ones; the 8x16 one is the VGA's text font): 256 glyphs each, one
// byte a row, bit 7 the leftmost dot.
struct CharacterFonts {
    uint8_t Glyphs8x8[256][8];
    uint8_t Glyphs8x14[256][14];
    uint8_t Glyphs8x16[256][16];
};
const CharacterFonts& BiosFonts();

// DOS's code page fonts, which the display driver gives the card for the
// code pages other than 437: 256 glyphs of lines (16, 14 or 8) scan lines,
// one byte a line with bit 7 the leftmost dot, for code page codePage (IBM's
// number: 850, 865, 866, 1125, 1251, 878 KOI8-R, 1168 KOI8-U, 819, 912, 914,
// 915, 813, 916, 920, 923 the ISO 8859 pages 1, 2, 4, 5, 7, 8, 9, 15); nullptr
// for another code page or height.
const uint8_t* CodePageFont(int codePage, int lines);

// VGA registers reached through I/O ports: 0x3C7 (DAC read index), 0x3C8 (DAC
// write index), 0x3C9 (DAC data), 0x3D4/0x3D5 (CRTC index and data), 0x3DA
// (input status: bit 3 during vertical retrace).
uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

// ---- DOS drive --------------------------------------------------------------------

inline constexpr uint8_t AttrReadOnly = 0x01;
inline constexpr uint8_t AttrHidden = 0x02;
inline constexpr uint8_t AttrSystem = 0x04;
inline constexpr uint8_t AttrVolume = 0x08;
inline constexpr uint8_t AttrDirectory = 0x10;
inline constexpr uint8_t AttrArchive = 0x20;
inline constexpr uint8_t AttrAny = 0x3F;

struct SearchRecord {
    ShortString<12> Name;  // NAME.EXT as the drive shows it
    int32_t Size = 0;
    uint8_t Attribute = 0;
    uint32_t Time = 0;     // packed DOS date and time
    String255 LongName;    // the host's name for it, in code page 437 (cut to 255 bytes)
    bool Archive = false;  // a folder that is an archive on the host
    // Where the search goes on, kept by the drive (DOS keeps it in the DTA).
    uint32_t SearchSlot = 0;
    uint64_t SearchId = 0;  // the search whose listing the slot must still hold
    uint32_t NextEntry = 0;
    uint8_t Pattern[11] = {};
    uint8_t SearchAttribute = 0;
};

// Status 0 for a match, else a DOS error code: 2 file not found, 3 path not
// found, 18 no more files. The mask is cut to 79 bytes.
int FindFirst(const String255& mask, uint8_t attributes, SearchRecord& record);
int FindNext(SearchRecord& record);
// How many more entries the search would find (with nonEmptyOnly, of more
// than 0 bytes, by the sizes the folder was listed with); the search ends.
int CountRestOfSearch(SearchRecord& record, bool nonEmptyOnly);

// Makes the folder the path names the current directory: 0, or 3 (path not found).
int SetCurrentDir(const String255& path);

// Drive letter, colon, backslash, path; no trailing backslash except at the root.
String255 GetCurrentDir();

// The system's Ctrl-Break checking during system calls.
void SetBreakCheck(bool on);

// Files by DOS path (relative to the current directory or absolute). DosOpen
// returns a handle >= 0, or -1 when the path names no regular file that can
// be opened (a directory, a device, a FIFO, a missing file); it never blocks.
// DosRead returns the number of bytes read, 0 at the end, or -1 on a read
// error, after which DosErrorText tells what happened.
int DosOpen(const String255& path);
int DosRead(int handle, uint8_t* buffer, int count);
// Moves the file position to offset bytes from the start (origin 0), the
// current position (1) or the end (2) and returns the new position, or -1
// (the position unchanged) for a position before the start or a bad handle.
int32_t DosSeek(int handle, int32_t offset, int origin);
void DosClose(int handle);
const char* DosErrorText();
