// The rows of the formats read whole into a piece (their loaders are the
// files beside this one): which clues name each, and its extensions. SAUCE's
// data type and file type decide first, then the first bytes, then the
// extension. The text formats are also known by what they hold, but only
// when the viewer was started on a PATH: browsed the pack's way, an unmarked
// file without SAUCE stays the pack's own.
#include <algorithm>
#include <span>

#include "viewer/formats/formats.h"
#include "viewer/formats/loaded.h"

namespace {

// SAUCE's file types of character files.
constexpr uint8_t SauceAsciiFile = 0, SaucePcBoardFile = 4, SauceAvatarFile = 5,
                  SauceTundraFile = 8;

std::span<const uint8_t> Head(const FormatClues& clues) {
    return {clues.Head, static_cast<size_t>(clues.HeadBytes)};
}

bool SauceSays(const FormatClues& clues, uint8_t dataType, int fileType = -1) {
    const SauceRecord& s = *clues.Sauce;
    return s.Present && s.DataType == dataType && (fileType < 0 || s.FileType == fileType);
}

// The claim of a row by SAUCE, the first bytes and the extension, strongest first.
Claim ClaimBy(const FormatClues& clues, const FormatRow& row, bool sauce, bool head) {
    if (clues.Asked != ArtDialect::Auto) return ClaimNone;
    if (sauce) return ClaimSauceType;
    if (head) return ClaimHead;
    return HasExtensionOf(clues, row) ? ClaimExtension : ClaimNone;
}

Claim BinaryTextClaims(const FormatClues& clues) {
    return ClaimBy(clues, BinaryTextFormat, SauceSays(clues, SauceBinaryTextData), false);
}

Claim XBinClaims(const FormatClues& clues) {
    return ClaimBy(clues, XBinFormat, SauceSays(clues, SauceXBinData), IsXBin(Head(clues)));
}

Claim ArtWorxClaims(const FormatClues& clues) {
    return ClaimBy(clues, ArtWorxFormat, false, false);
}

Claim IceDrawClaims(const FormatClues& clues) {
    return ClaimBy(clues, IceDrawFormat, false, IsIceDraw(Head(clues)));
}

Claim TundraClaims(const FormatClues& clues) {
    return ClaimBy(clues, TundraFormat, SauceSays(clues, SauceCharacterData, SauceTundraFile),
                   IsTundra(Head(clues)));
}

Claim PcBoardClaims(const FormatClues& clues) {
    bool head = clues.PathGiven && HasPcBoardCodes(Head(clues).first(std::min(clues.HeadBytes, 4)));
    return ClaimBy(clues, PcBoardFormat, SauceSays(clues, SauceCharacterData, SaucePcBoardFile),
                   head);
}

Claim AvatarClaims(const FormatClues& clues) {
    return ClaimBy(clues, AvatarFormat, SauceSays(clues, SauceCharacterData, SauceAvatarFile),
                   false);
}

// Files named .AN1 and on that hold escape sequences are ANSI art in parts.
Claim PipeCodesClaims(const FormatClues& clues) {
    if (clues.Escapes) return ClaimNone;
    bool head = clues.PathGiven && HasPipeCodes(Head(clues).first(std::min(clues.HeadBytes, 3)));
    return ClaimBy(clues, PipeCodesFormat, false, head);
}

// Text that holds escape sequences is ANSI art, whatever its name says.
Claim PlainTextClaims(const FormatClues& clues) {
    if (clues.Escapes) return ClaimNone;
    Claim claim = ClaimBy(clues, PlainTextFormat,
                          SauceSays(clues, SauceCharacterData, SauceAsciiFile), false);
    if (claim == ClaimNone && clues.Asked == ArtDialect::Auto &&
        (clues.PathGiven || clues.TerminalArt))
        return ClaimFallback;
    return claim;
}

template <PieceLoader Load>
void Show(ViewerStateRecord& v, ArtFile& file) {
    ShowFilePiece(v, file, Load);
}

template <PieceLoader Load>
void LoadInto(ArtFile& file, LoadedPiece& piece) {
    LoadFilePiece(file, Load, piece);
}

template <PieceLoader Load>
constexpr FormatRow Row(ArtFormat format, const char* name, const char* extensions,
                        Claim (*claims)(const FormatClues&)) {
    return {format, name, nullptr, extensions, claims, Show<Load>, LoadInto<Load>};
}

}  // namespace

const FormatRow BinaryTextFormat =
    Row<LoadBinaryText>(ArtFormat::BinaryText, "binarytext", "BIN ", BinaryTextClaims);
const FormatRow XBinFormat = Row<LoadXBin>(ArtFormat::XBin, "xbin", "XB ", XBinClaims);
const FormatRow ArtWorxFormat =
    Row<LoadArtWorx>(ArtFormat::ArtWorx, "artworx", "ADF ", ArtWorxClaims);
const FormatRow IceDrawFormat =
    Row<LoadIceDraw>(ArtFormat::IceDraw, "icedraw", "IDF ", IceDrawClaims);
const FormatRow TundraFormat = Row<LoadTundra>(ArtFormat::Tundra, "tundra", "TND ", TundraClaims);
const FormatRow PcBoardFormat =
    Row<LoadPcBoard>(ArtFormat::PcBoard, "pcboard", "PCB ", PcBoardClaims);
const FormatRow AvatarFormat = Row<LoadAvatar>(ArtFormat::Avatar, "avatar", "AVT ", AvatarClaims);
const FormatRow PipeCodesFormat = Row<LoadPipeCodes>(
    ArtFormat::PipeCodes, "pipecodes", "AN1 AN2 AN3 AN4 AN5 AN6 AN7 AN8 AN9 ", PipeCodesClaims);
const FormatRow PlainTextFormat =
    Row<LoadPlainText>(ArtFormat::PlainText, "plaintext", "ASC NFO DIZ TXT ", PlainTextClaims);
