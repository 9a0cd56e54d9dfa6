#include "viewer/formats/formats.h"

#include <array>
#include <string_view>
#include <vector>

#include "viewer/standard/conventions.h"

namespace {

constexpr std::array<const FormatRow*, 12> FormatTable = {
    &PackFormat,    &StandardFormat, &RipFormat,       &BinaryTextFormat,
    &XBinFormat,    &ArtWorxFormat,  &IceDrawFormat,   &TundraFormat,
    &PcBoardFormat, &AvatarFormat,   &PipeCodesFormat, &PlainTextFormat};

// The extension of a DOS path: what follows the last "." of its last part.
ShortString<16> ExtensionOf(const String255& path) {
    int dot = 0;
    for (int i = path.Length; i >= 1 && path.At(i) != '\\' && path.At(i) != ':'; i--) {
        if (path.At(i) == '.') {
            dot = i;
            break;
        }
    }
    ShortString<16> extension;
    if (dot == 0) return extension;
    for (int i = dot + 1; i <= path.Length; i++) {
        uint8_t b = path.At(i);
        extension.Append(b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 32) : b);
    }
    return extension;
}

}  // namespace

std::span<const FormatRow* const> Formats() {
    return FormatTable;
}

const FormatRow& FindFormat(ArtFormat format) {
    for (const FormatRow* row : FormatTable)
        if (row->Format == format) return *row;
    return *FormatTable[0];
}

const FormatRow& ChooseFormat(const FormatClues& clues) {
    const FormatRow* best = FormatTable[0];
    Claim strongest = ClaimNone;
    for (const FormatRow* row : FormatTable) {
        Claim claim = row->Claims(clues);
        if (claim > strongest) {
            best = row;
            strongest = claim;
        }
    }
    return *best;
}

bool HasExtensionOf(const FormatClues& clues, const FormatRow& format) {
    if (!format.Extensions || clues.Extension.Empty()) return false;
    std::string_view list = format.Extensions;
    std::string_view extension(reinterpret_cast<const char*>(clues.Extension.Bytes),
                               static_cast<size_t>(clues.Extension.Length));
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find(' ', at);
        if (list.substr(at, end - at) == extension) return true;
        at = end == std::string_view::npos ? list.size() : end + 1;
    }
    return false;
}

bool ListsAsArt(const ShortString<12>& name) {
    FormatClues clues;
    clues.Extension = ExtensionOf(String255(name));
    for (const FormatRow* row : FormatTable)
        if (HasExtensionOf(clues, *row)) return true;
    return false;
}

ShortString<80> ListMaskIn(const String255& folder, const FormatRow& format) {
    ShortString<80> mask = folder;
    mask.Append('\\');
    if (format.ListMask) mask.Append(format.ListMask);
    return mask;
}

FormatClues ReadFormatClues(ArtFile& file, const String255& path, ArtDialect asked) {
    FormatClues clues;
    clues.Asked = asked;
    clues.Marked = StartsWithMarker(file);
    clues.Sauce = &file.Sauce;
    clues.HeadBytes = PeekArtBytes(file, clues.Head, FormatHeadBytes);
    clues.Extension = ExtensionOf(path);
    clues.PathGiven = PathGiven();
    clues.Escapes = ArtTextHolds(file, 0x1B, EscapeReach);
    if (asked == ArtDialect::Auto && !clues.PathGiven && !clues.Marked && !file.Sauce.Present) {
        std::vector<uint8_t> text(ConventionsReach);
        const int n = PeekArtText(file, text.data(), ConventionsReach);
        clues.TerminalArt = ConventionsOfText(text.data(), n) == StandardConventions::Terminal;
    }
    return clues;
}
