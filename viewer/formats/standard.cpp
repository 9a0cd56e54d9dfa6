// Standard ANSI art: the standard dialect into a canvas of the piece, shown
// on the screen as it arrives at the speed level's modem rate, then the
// whole-piece view.
#include "viewer/standard/standard.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/services.h"
#include "viewer/ansi/ansi.h"
#include "viewer/colours.h"
#include "viewer/display.h"
#include "viewer/fade/fade.h"
#include "viewer/formats/formats.h"
#include "viewer/options.h"
#include "viewer/standard/conventions.h"
#include "viewer/state.h"

namespace {

// An unmarked file with SAUCE is standard art; so is, started on a PATH or
// made for a terminal, an unmarked .ANS file or one that holds escape
// sequences.
Claim StandardClaims(const FormatClues& clues) {
    switch (clues.Asked) {
        case ArtDialect::Standard:
        case ArtDialect::Terminal: return ClaimAsked;
        case ArtDialect::Pack: return ClaimNone;
        case ArtDialect::Auto: break;
    }
    if (clues.Sauce->Present) return ClaimSauce;
    // Started on a PATH or made for a terminal: an .ANS file, or any that
    // holds escape sequences.
    if (!clues.PathGiven && !clues.TerminalArt) return ClaimNone;
    if (HasExtensionOf(clues, StandardFormat)) return ClaimExtension;
    return clues.Escapes ? ClaimEscapes : ClaimNone;
}

// A standard piece is read in blocks of this many bytes.
constexpr int BlockBytes = 4096;

// A modem sends 10 bits a byte: a start bit, 8 data bits and a stop bit.
constexpr uint32_t BitsPerByte = 10;

// The piece's bytes from the file into the dialect, count of them (or all
// that are left); false once the text has ended.
struct PieceReader {
    StandardStateRecord& Piece;
    ArtFile& File;
    uint8_t Block[BlockBytes];
    int Count = 0, Position = 0;
};

bool FeedBytes(PieceReader& r, uint64_t count) {
    while (count > 0 && !r.Piece.Ended) {
        if (r.Position == r.Count) {
            r.Count = ReadArtBytes(r.File, r.Block, BlockBytes);
            r.Position = 0;
            if (r.Count == 0) return false;
        }
        int n = static_cast<int>(std::min<uint64_t>(count, r.Count - r.Position));
        WriteStandard(r.Piece, r.Block + r.Position, n);
        r.Position += n;
        count -= n;
    }
    return !r.Piece.Ended;
}

// The screen as the piece has drawn it so far; the cursor shows only when
// the piece turned it on.
void ShowPiece(StandardStateRecord& s) {
    ShowStandard(s);
    if (s.CursorVisible)
        ShowCursor();
    else
        HideCursor();
}

// Plays the piece at the speed level's modem rate: byte k is shown k * 10 /
// rate seconds after the first, so a line builds up as the bytes arrive. At
// full speed a block at a time. A key stops it and stays waiting.
void PlayStandard(ViewerStateRecord& v, PieceReader& reader) {
    const uint32_t bytesPerSecond = SpeedBitsPerSecond[v.SpeedLevel] / BitsPerByte;
    if (bytesPerSecond == 0) {
        while (FeedBytes(reader, BlockBytes)) {
            ShowPiece(reader.Piece);
            if (KeyPressed()) break;
        }
        ShowPiece(reader.Piece);
        return;
    }
    uint64_t sent = 0, nowMs = 0;
    for (;;) {
        uint64_t due = nowMs * bytesPerSecond / 1000 + 1;
        bool more = FeedBytes(reader, due - sent);
        sent = due;
        ShowPiece(reader.Piece);
        if (!more || KeyPressed()) return;
        uint64_t nextMs = (sent * 1000 + bytesPerSecond - 1) / bytesPerSecond;
        Delay(static_cast<uint16_t>(nextMs - nowMs));
        nowMs = nextMs;
    }
}

// How the piece is read: by DOS's conventions in code page 437 when
// --dialect=standard asks or the file has SAUCE (unless --dialect=terminal
// asks for the terminal's); else by what the text shows.
StandardReading ReadingOf(ArtFile& file) {
    const bool terminal = ChosenDialect() == ArtDialect::Terminal;
    if (ChosenDialect() == ArtDialect::Standard || (file.Sauce.Present && !terminal)) return {};
    std::vector<uint8_t> text(ConventionsReach);
    const int n = PeekArtText(file, text.data(), ConventionsReach);
    return ReadingOfText(text.data(), n, terminal);
}

// The two header lines are skipped only in a marked file.
void SkipMarkedHeader(ArtFile& file) {
    if (StartsWithMarker(file)) {
        ReadArtLine(file);
        ReadArtLine(file);
    }
}

// The standard dialect on a screen of the mode in force: 24 rows in 25-line
// mode (row 25 keeps what it showed), else all of them.
void ShowStandardFile(ViewerStateRecord& v, ArtFile& file) {
    const StandardReading reading = ReadingOf(file);
    SkipMarkedHeader(file);
    FadeOut(5);
    SetWindow(1, 1, 80, 24);
    if (!v.Use25Lines) SwitchTo50Lines(v);
    auto s = std::make_unique<StandardStateRecord>();
    StartStandard(*s, v.Use25Lines ? 24 : ScreenRows(),
                  file.Sauce.IceColours || reading.BrightBackgrounds, &AnsiMusic(v.Ansi),
                  reading.Conventions, reading.Utf8);
    SetLetterWidth(file.Sauce.LetterSpacing == 8 ? 8 : 9);
    ShowPiece(*s);
    FadeIn(1);
    // Braces: the browser build's library cannot make an aggregate from parentheses.
    auto reader = std::unique_ptr<PieceReader>(new PieceReader{*s, file, {}, 0, 0});
    PlayStandard(v, *reader);
    CloseArtFile(file);
    // The prompt stands below the piece, as after the pack's last line: on
    // the first row from the cursor's on that holds no art.
    MoveBelowArt(*s);
    ShowPiece(*s);
    HideCursor();
    WriteAnsi(v.Ansi, "\x1b[1;37m");
    BrowsePiece(v, s->Piece, StandardRows(*s), s->ScreenRows - 1);
    RestoreStandardPalette(*s);
    RestoreStandardFont(*s);
}

// The screen the piece is drawn on for a picture: cursor moves are held to
// it, as when the piece is shown.
constexpr int PictureScreenRows = 25;

void LoadStandard(ArtFile& file, LoadedPiece& piece) {
    const StandardReading reading = ReadingOf(file);
    SkipMarkedHeader(file);
    auto s = std::make_unique<StandardStateRecord>();
    StartStandard(*s, PictureScreenRows, file.Sauce.IceColours || reading.BrightBackgrounds,
                  nullptr, reading.Conventions, reading.Utf8);
    s->Drawing = true;
    uint8_t block[BlockBytes];
    for (int n; !s->Ended && (n = ReadArtBytes(file, block, sizeof block)) > 0;)
        WriteStandard(*s, block, n);
    // Every row drawn: a picture is not held to the screen's canvas limit.
    TakeStandardPiece(*s, file.Sauce, std::numeric_limits<int>::max(), piece);
    if (s->Cut) {
        piece.Note =
            "the picture holds the piece's first " + std::to_string(piece.Cells.Rows) + " rows";
        TellAtExit(piece.Note);
    }
}

}  // namespace

const FormatRow StandardFormat = {ArtFormat::Standard, "standard",     "*.ANS",
                                  "ANS ICE DRK CIA ",  StandardClaims, ShowStandardFile,
                                  LoadStandard};
