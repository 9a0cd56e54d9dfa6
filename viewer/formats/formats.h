// The formats a file can be read in, and ChooseFormat, the one place that
// decides which of them reads a file. Each format is one file in this
// folder that defines its row (FormatRow); Formats lists the rows. A file is
// known by its clues (FormatClues): the user's --dialect, the pack's "+"
// marker, its SAUCE data and file type, its first bytes and its extension.
// Each row says how strongly the clues name it (a Claim); the strongest
// claim reads the file, and of equal claims the earlier row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "platform/shortstring.h"
#include "viewer/artfile.h"
#include "viewer/canvas/canvas.h"
#include "viewer/formats/piece.h"
#include "viewer/options.h"

struct ViewerStateRecord;

enum class ArtFormat : uint8_t {
    Pack,
    Standard,
    RipScrip,
    BinaryText,
    XBin,
    ArtWorx,
    IceDraw,
    Tundra,
    PcBoard,
    Avatar,
    PipeCodes,
    PlainText
};

// How many of a file's first bytes the clues hold.
inline constexpr int FormatHeadBytes = 16;

struct FormatClues {
    ArtDialect Asked = ArtDialect::Auto;  // --dialect
    bool Marked = false;                  // the text starts with the pack's "+"
    const SauceRecord* Sauce = nullptr;   // Present false in a file without one
    uint8_t Head[FormatHeadBytes] = {};   // the file's first bytes, as they stand
    int HeadBytes = 0;
    ShortString<16> Extension;  // upper-cased, without the dot; empty without one
    // Started on a PATH (not the pack's way): a file neither marked nor
    // described by SAUCE is read by what it holds, not in the pack's dialect.
    bool PathGiven = false;
    bool Escapes = false;  // an ESC stands early in the text (see EscapeReach)
    // A file neither marked nor described by SAUCE whose text shows a
    // terminal's own forms (control strings, 256 and 24-bit colours, the
    // bright colours 90-97 and 100-107, UTF-8): art made for today's
    // terminals, never one of the pack's own, so it is read by what it holds
    // as when started on a PATH.
    bool TerminalArt = false;
};

// How far into a file the clues look for an ESC.
inline constexpr int EscapeReach = 65536;

// How strongly the clues name a format, weakest first.
enum Claim : int {
    ClaimNone = 0,
    ClaimFallback = 1,    // read this way when nothing names another format
    ClaimEscapes = 5,     // the text holds escape sequences
    ClaimSauce = 10,      // the file has SAUCE (of any type)
    ClaimExtension = 20,  // the extension is the format's
    ClaimHead = 30,       // the first bytes are the format's signature
    ClaimSauceType = 40,  // SAUCE's data type and file type name the format
    ClaimMarker = 50,     // the pack's "+" marker
    ClaimAsked = 100,     // the user asked for it (--dialect)
};

struct FormatRow {
    ArtFormat Format;
    const char* Name;
    // The mask of the format's files in the pack's list ("*.LIT"), or nullptr.
    const char* ListMask;
    // The extensions of the format's files, upper-cased and each followed by
    // a blank ("BIN ", "ASC NFO DIZ TXT "), or nullptr.
    const char* Extensions;
    Claim (*Claims)(const FormatClues& clues);
    // Shows an open file, nothing of it read yet, on the whole screen until
    // the user is done with it; the file is closed afterwards.
    void (*Show)(ViewerStateRecord& viewer, ArtFile& file);
    // Reads an open file, nothing of it read yet, into a piece; nullptr
    // when the format is pictured through another's reading.
    void (*Load)(ArtFile& file, LoadedPiece& piece);
    // Writes an open file, nothing of it read yet, as one picture under path
    // (false with a message), and closes it; nullptr when the piece is
    // pictured as rows of text through Load.
    bool (*Picture)(ArtFile& file, const std::string& path, std::string& error) = nullptr;
};

// The formats, in the order that breaks ties between equal claims.
std::span<const FormatRow* const> Formats();
const FormatRow& FindFormat(ArtFormat format);
const FormatRow& ChooseFormat(const FormatClues& clues);

// The list mask of a format's files in folder ("C:\\ART\\*.LIT").
ShortString<80> ListMaskIn(const String255& folder, const FormatRow& format);

// True when the clues' extension is one of the row's.
bool HasExtensionOf(const FormatClues& clues, const FormatRow& format);
// True when a file of this name belongs in a collection's list: its
// extension is one of a format's.
bool ListsAsArt(const ShortString<12>& name);

// The clues of an open file, nothing of it read yet, opened as path.
FormatClues ReadFormatClues(ArtFile& file, const String255& path, ArtDialect asked);

// The rows, one in each format's file.
extern const FormatRow PackFormat;
extern const FormatRow StandardFormat;
extern const FormatRow RipFormat;
extern const FormatRow BinaryTextFormat;
extern const FormatRow XBinFormat;
extern const FormatRow ArtWorxFormat;
extern const FormatRow IceDrawFormat;
extern const FormatRow TundraFormat;
extern const FormatRow PcBoardFormat;
extern const FormatRow AvatarFormat;
extern const FormatRow PipeCodesFormat;
extern const FormatRow PlainTextFormat;
