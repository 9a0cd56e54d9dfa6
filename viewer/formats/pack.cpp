// The pack's own files: two header lines, then line after line through the
// pack's ANSI stream with the speed level's pause after each.
#include "platform/console.h"
#include "platform/services.h"
#include "viewer/ansi/ansi.h"
#include "viewer/display.h"
#include "viewer/fade/fade.h"
#include "viewer/formats/formats.h"
#include "viewer/state.h"

namespace {

// A marked file, or one without SAUCE when the pack is browsed its own way,
// is one of the pack's own; but not art made for a terminal.
Claim PackClaims(const FormatClues& clues) {
    switch (clues.Asked) {
        case ArtDialect::Pack: return ClaimAsked;
        case ArtDialect::Standard:
        case ArtDialect::Terminal: return ClaimNone;
        case ArtDialect::Auto: break;
    }
    if (clues.Marked) return ClaimMarker;
    // Started on a PATH, an unmarked file is read by what it holds.
    if (clues.PathGiven) return ClaimNone;
    return clues.Sauce->Present || clues.TerminalArt ? ClaimNone : ClaimFallback;
}

void ShowPack(ViewerStateRecord& v, ArtFile& file) {
    // The two header lines are skipped in every file, marker or not.
    ReadArtLine(file);
    ReadArtLine(file);
    FadeOut(5);
    SetWindow(1, 1, 80, 24);
    // In 25-line mode the art has rows 1-24 and row 25 keeps what it showed.
    if (!v.Use25Lines) SwitchTo50Lines(v);
    WriteAnsi(v.Ansi, "\x1b[2J");
    FadeIn(1);

    while (!EndOfText(file)) {
        WriteAnsi(v.Ansi, ReadArtLine(file));
        WriteAnsi(v.Ansi, "\r\n");
        Delay(v.LineDelayMs);
        // The key stays waiting: the prompt sees it and takes it.
        if (KeyPressed()) break;
    }
    CloseArtFile(file);
    WriteAnsi(v.Ansi, "\x1b[1;37m");
    PressKeyPrompt(v);
}

}  // namespace

const FormatRow PackFormat = {ArtFormat::Pack, "pack",   "*.LIT", "LIT ",
                              PackClaims,      ShowPack, nullptr};
