// The emulated PC as one record. The programs never see this header: they use
// console.h and pc.h. The units below (clock, keyboard, video, speaker, DOS
// drive, key script) and the front ends work on the one Machine record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/machine/synth.h"
#include "platform/record/outputfile.h"
#include "platform/services.h"

// ---- Machine time ------------------------------------------------------------
// Machine time counts ticks of 1/7,000,000 s, so that milliseconds and the
// 70 Hz vertical retrace both fall on whole ticks.
inline constexpr uint64_t TicksPerSecond = 7000000;
inline constexpr uint64_t TicksPerMs = 7000;
inline constexpr uint64_t TicksPerRetrace = 100000;  // 70 frames a second
inline constexpr uint64_t RetraceLengthTicks = 445;  // the 2-line retrace pulse, about 64 us
inline constexpr uint64_t TicksPerScanLine = 222;    // 31.5 kHz horizontal rate
inline constexpr uint64_t TicksPerPortAccess = 7;    // one I/O cycle, about 1 us
inline constexpr uint64_t NoDeadline = UINT64_MAX;

enum class Adapter { Vga, Ega, Cga };
enum class Display { Auto, Headless, Terminal, Window };
enum class ClockKind { Virtual, Real };

struct TextCell {
    uint8_t Char = ' ';
    uint8_t Attr = 0x07;
};

inline constexpr int TextColumns = 80;
inline constexpr int MaxTextRows = 50;

struct Options {
    std::string Program;
    Display DisplayKind = Display::Auto;
    Adapter AdapterKind = Adapter::Vga;
    ClockKind Clock = ClockKind::Virtual;
    bool ClockGiven = false;
    std::string Drive;       // --drive: this folder is C:\ .
    std::string Keys;        // --keys: the key script
    std::string Dump;        // --dump: final screen as JSON
    std::string SpeakerLog;  // --speaker-log
    std::string Wav;         // --wav
    std::string Screenshot;  // --screenshot: PNG at exit

    // The viewer's own.
    ArtDialect Dialect = ArtDialect::Auto;  // --dialect
    std::string Path;                       // the PATH argument: a folder, or a file in one

    uint64_t MaxTimeMs = 3600 * 1000;
    bool MaxTimeGiven = false;
    uint16_t StartMode = 3;  // --start-mode: 3, 259 or 19
    bool SoundOn = true;     // --sound: the speaker through the host's sound device
};

struct ClockUnit {
    ClockKind Kind = ClockKind::Virtual;
    uint64_t Now = 0;        // machine ticks since power-on
    int64_t RealBaseNs = 0;  // host monotonic time at power-on (real clock)
};

// The BIOS keyboard buffer: (character, scan code) pairs, 15 places.
inline constexpr int KeyboardPlaces = 15;
struct KeyboardUnit {
    uint16_t Keys[KeyboardPlaces] = {};  // scan code << 8 | character
    int Head = 0;
    int Count = 0;
    bool BreakPending = false;  // Ctrl-Break seen, not yet acted on
    int BreakCount = 0;         // Ctrl-Breaks since the last one was acted on
};

// CGA snow: a write to text memory while the card reads it for the display
// puts the written byte on the screen for that moment, a dash where the beam
// was. The last writes are kept with their machine times.
struct SnowDash {
    uint64_t Time = 0;
    uint8_t Char = 0;
    uint8_t Attr = 0;
};
inline constexpr int SnowDashes = 256;

struct VideoUnit {
    Adapter Kind = Adapter::Vga;
    uint8_t Mode = 3;  // BIOS video mode: 3 text, 0x13 graphics
    int Rows = 25;     // text rows: 25, 43 or 50
    // The attribute controller's blink bit: when clear, attribute bit 7 is a
    // bright background instead of blinking. Every mode set sets it.
    bool BlinkEnabled = true;
    // Text memory, row by row. RowOf gives the row of Text that each screen
    // row shows, so that scrolling a full-width window moves row numbers
    // instead of the cells; read cells through CellAt.
    TextCell Text[TextColumns * MaxTextRows];
    uint8_t RowOf[MaxTextRows] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                  13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                  26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
                                  39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
    int CursorX = 0;  // screen column, 0-based
    int CursorY = 0;  // screen row, 0-based
    uint8_t CursorStart = 13;
    uint8_t CursorEnd = 14;
    uint8_t Dac[256][3] = {};
    uint8_t DacReadIndex = 0;
    uint8_t DacWriteIndex = 0;
    uint8_t DacComponent = 0;  // 0 red, 1 green, 2 blue within the entry
    bool DacReadMode = false;  // the last index set was the read index
    uint8_t CrtcIndex = 0;
    uint8_t Crtc[0x19] = {};
    FrameBuffer Frame = {};
    uint64_t Generation = 0;  // bumped by every change of what the screen shows
    SnowDash Snow[SnowDashes];
    int SnowNext = 0;
};

struct ConsoleUnit {
    int WindowLeft = 1, WindowTop = 1, WindowRight = 80, WindowBottom = 25;  // screen coordinates
    uint8_t Attribute = 0x07;
    uint8_t StartupAttribute = 0x07;
    bool CheckSnow = false;
    uint16_t LastMode = 3;
    uint8_t PendingScan = 0;  // scan code still to be returned by ReadKey
    bool HasPendingScan = false;
    String255 PreviousLine;  // what ReadLine returned last, for Ctrl-D / Ctrl-F
    uint32_t WritesSincePresent = 0;
};

// A WAV file's sizes are 32-bit counts of bytes after the first 8, so the
// 16-bit mono data may hold this many samples, 13 h 31 min at 44.1 kHz.
inline constexpr uint64_t MaxWavSamples = (UINT32_MAX - 36) / 2;

struct SpeakerUnit {
    bool On = false;
    uint16_t Divisor = 0;
    uint32_t Hz = 0;  // the frequency that sounds: 1193181 div Divisor
    OutputFile Log;
    OutputFile Wav;
    uint64_t WavSamples = 0;            // samples written so far
    uint64_t WavLimit = MaxWavSamples;  // the samples the file may hold
    bool WavFull = false;               // the file holds all it may: no more is written
    SynthUnit WavSynth;                 // the speaker's sound for the WAV file
    uint64_t BellEnd = 0;               // machine time at which the bell's beep stops, 0 when none
};

// The bell's beep: 896 Hz (the timer's divisor 1331) for a tenth of a second.
inline constexpr uint16_t BellDivisor = 1331;
inline constexpr uint64_t BellTicks = 100 * TicksPerMs;

inline constexpr int DosMaxFiles = 16;
inline constexpr int DosSearchSlots = 8;
struct DosDirEntry {
    std::string HostName;  // the name in the host folder
    std::string DosName;   // NAME.EXT as the drive shows it
    uint8_t Attribute = 0;
    int32_t Size = 0;
    uint32_t Time = 0;
};
struct DosSearchSlot {
    uint64_t SearchId = 0;             // the search that holds the slot, 0 when free
    std::vector<DosDirEntry> Entries;  // the folder's listing taken at FindFirst
    uint64_t LastUse = 0;
};
struct DosFile {
    int Descriptor = -1;  // host descriptor, -1 when the handle is free
    std::string DosPath;  // C:\ART\FILE.ANS, for messages
};
struct DosUnit {
    bool Mounted = false;
    std::string RootHost;    // host folder shown as C:\, without a trailing slash (except "/")
    std::string CurrentDir;  // DOS path below the root, "" or "ART" or "ART\NEW"
    std::vector<std::string> CurrentHost;  // host names of the folders of CurrentDir
    std::string StartFile;                 // DOS name of the file the PATH argument names
    bool BreakCheck = true;
    DosFile Files[DosMaxFiles];
    DosSearchSlot Searches[DosSearchSlots];
    uint64_t UseCounter = 0;
    uint64_t LastSearchId = 0;
    std::string LastError;
};

// One token of a key script.
struct KeyToken {
    enum Kind { Key, Wait, Snap, Shot, Break } What = Key;
    uint8_t Char = 0;
    uint8_t Scan = 0;
    uint64_t WaitMs = 0;
    std::string File;
};
struct ScriptUnit {
    std::vector<KeyToken> Tokens;
    size_t Next = 0;
    uint64_t Due = 0;  // machine time at which the next token may be taken
    bool Active = false;
};

struct TerminalState;  // the terminal front end's own state
struct WindowState;    // the window front end's own state
struct AudioState;     // the host's sound device, while one is open

struct Machine {
    Options Opts;
    ClockUnit Clock;
    KeyboardUnit Keyboard;
    VideoUnit Video;
    ConsoleUnit Console;
    SpeakerUnit Speaker;
    DosUnit Dos;
    ScriptUnit Script;
    Display ActiveDisplay = Display::Headless;
    TerminalState* Terminal = nullptr;
    WindowState* Window = nullptr;
    AudioState* Audio = nullptr;
    uint64_t PresentedGeneration = 0;
    uint64_t LastPresentTicks = 0;
    volatile int SignalSeen = 0;  // a host signal that ends the program
    // Outputs that could not be written in full, told once the host's
    // terminal is back; the run then ends with OutputFailedStatus.
    std::vector<std::string> OutputFailures;
    bool Started = false;
    bool Halting = false;
};

extern Machine TheMachine;

// ---- Options and power-on (options.cpp, machine.cpp, exit.cpp) ------------------
// 0: start; 1: --help or --version printed the message; 2: bad option.
int ParseOptions(int argc, char** argv, Options& options, std::string& message);
// What the PATH argument names: a folder to browse (file empty), or a file
// (its host name) in the folder to browse. False with a message when it does
// not exist or cannot be read.
bool ResolveStartPath(const std::string& path, std::string& folder, std::string& file,
                      std::string& message);
void InstallSignalHandlers();

// ---- Clock (clock.cpp) ----------------------------------------------------------
void ClockStart(ClockKind kind);
uint64_t MachineNow();
// Lets machine time pass up to the deadline: presents what changed, takes
// input from the front end and the key script, and on the real clock sleeps.
// Returns early, at the current time, when stopOnKey is set and a key waits.
void WaitUntil(uint64_t deadline, bool stopOnKey = false);
// Work that takes a little machine time without waiting (port accesses).
void SpendTicks(uint64_t ticks);

// ---- Keyboard (keyboard.cpp) ----------------------------------------------------
// False when the buffer is full.
bool KeyboardPush(uint8_t character, uint8_t scan);
bool KeyboardEmpty();
// A key, the scan code of an extended key, or a Ctrl-Break waits for the program.
bool KeyOrBreakWaiting();
uint16_t KeyboardPop();
// Ctrl-Break from the user: acted on at the next key read or console write; a
// second one before that ends the program at once with 255.
void RaiseBreak();
// Acts on a pending Ctrl-Break: writes ^C and a line end and halts with 255.
void CheckBreak();
// Ends a scripted run when the program asks for input and none will come.
void InputRequested();

// ---- Video (video.cpp) --------------------------------------------------------------
void VideoPowerOn(Adapter adapter, uint16_t startMode);
void LoadDefaultPalette();
// Text mode 3 with 25 rows, or 43/50 with the 8x8 font.
void SetTextScreen(int rows);
int TextRows();
// 0-based screen position. Inline: the console touches a cell per byte.
inline TextCell& CellAt(int column, int row) {
    return TheMachine.Video.Text[TheMachine.Video.RowOf[row] * TextColumns + column];
}
inline const TextCell& CellAt(const VideoUnit& video, int column, int row) {
    return video.Text[video.RowOf[row] * TextColumns + column];
}
inline void MarkScreenChanged() {
    TheMachine.Video.Generation++;
}
// The DAC entry that text colour 0-15 reaches through the attribute controller.
int ColourToDacEntry(int colour);
// Whether a vertical retrace is in progress at machine time t, and how many
// have begun up to t.
bool InRetrace(uint64_t t);
uint64_t RetracesBegun(uint64_t t);
uint8_t RowStride();
// A text memory write that did not wait for the horizontal retrace: on the
// CGA it snows if the card was displaying at that moment.
void NoteSnow(uint8_t character, uint8_t attribute);
// Whether the CGA is reading text memory for the display at machine time t.
bool CgaDisplaying(uint64_t t);

// ---- Console (console.cpp) --------------------------------------------------------
// The console's start-up: a graphics mode becomes 80x25 text, the window is
// the whole screen, the attribute is the one under the cursor without blink.
void ConsoleStart();

// ---- Speaker (speaker.cpp) ----------------------------------------------------------
// False with a message when the speaker log or the WAV file cannot be started.
bool SpeakerOpenOutputs(std::string& error);
void SpeakerCloseOutputs();
// The bell: the speaker beeps while the program goes on (a tone the program
// plays itself is left as it is); a bell during the beep lengthens it.
void SpeakerBell();
// Ends the bell's beep when its time has come, at that time.
void SpeakerSettle(uint64_t now);
// Machine time of the next change the speaker makes by itself, or NoDeadline.
uint64_t SpeakerNextChange();
// Renders the speaker as 44.1 kHz mono samples from machine time from to to.
void SpeakerCatchUp(uint64_t to);

// ---- DOS drive (dos.cpp) -------------------------------------------------------------
// Shows the host folder as drive C:. The start folder (the host's current
// folder unless one is given) is the current directory; without a drive
// option C:\ is its parent, with one it must lie on that drive. Returns false
// with a message when a folder cannot be used.
bool DosMount(const std::string& driveOption, std::string& error,
              const std::string& startFolder = "");
// The DOS name of a host file in the current directory, or "" when it is not listed.
std::string DosNameInCurrentDir(const std::string& hostName);
void DosCloseAll();
// DOS name matching and aliasing, also used by the fuzz target.
bool DosValidShortName(const std::string& hostName);
std::string DosMatchPattern(const std::string& pattern);  // 11-byte FCB form
bool DosPatternMatches(const uint8_t pattern[11], const std::string& dosName);
std::vector<DosDirEntry> DosListFolder(const std::string& hostDir, bool isRoot);

// ---- Key script (keyscript.cpp) ----------------------------------------------------
bool ParseKeyScript(const std::string& script, std::vector<KeyToken>& tokens, std::string& error);
// Takes every token that is due now.
void ScriptPump();
// Machine time of the next token, or NoDeadline when none waits on time.
uint64_t ScriptNextDue();
bool ScriptDone();
// The US keyboard's scan code of a typed character, 0 when no key types it.
uint8_t ScanOfChar(uint8_t c);

// ---- Dump, screenshots and exit (dump.cpp, exit.cpp) --------------------------------------
std::string ScreenDumpJson();
// False with a message that gives the system's reason.
bool WriteScreenDump(const std::string& path, std::string& error);
bool WriteScreenshot(const std::string& path, std::string& error);
// A screenshot under a name that must be new (Print Screen's).
bool WriteNewScreenshot(const std::string& path, std::string& error);
// The exit status of a run that would have ended with 0 or 3 when an
// output could not be written.
inline constexpr int OutputFailedStatus = 4;
void ReportOutputFailure(const std::string& message);
// The text with control bytes (C0, DEL, C1) and bytes that are no UTF-8
// shown as \xHH, so that a message cannot drive the terminal.
std::string VisibleText(const std::string& text);
// One line on stderr: the program's name and the message, made visible.
void TellUser(const std::string& message);
// Ends a run whose key script or time limit is used up: dump, status 3.
[[noreturn]] void EndScriptedRun(const char* why);

// ---- Code page 437 (cp437.cpp) ---------------------------------------------------------
// The UTF-8 glyph of every byte, controls included.
const char* Cp437ToUtf8(uint8_t b);
// The byte whose glyph is the code point, or -1.
int UnicodeToCp437(uint32_t codepoint);
