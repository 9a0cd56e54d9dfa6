// Helpers of the viewer's scenario tests: art files in the pack's format, a
// run of the real viewer on a folder as drive C:, and the list line that the
// catalogue builds for a header.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

// An art file: "+" and the artist, the description, then the body.
inline std::string ArtFile(const std::string& artist, const std::string& description,
                           const std::string& body = "") {
    return "+" + artist + "\r\n" + description + "\r\n" + body;
}

// Runs the viewer with folder as drive C: (the current directory is its root).
inline RunResult RunViewer(const TempFolder& folder, const std::string& keys,
                           std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--drive=" + folder.Path, "--keys=" + keys};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram("viewer", args);
}

// A snap: file written by the key script.
inline nlohmann::json ReadSnap(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str());
}

inline std::string PadRight(std::string s, size_t width) {
    s.resize(std::max(s.size(), width), ' ');
    return s;
}
inline std::string PadLeft(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The 68 columns of a list line: name in 23, artist in 20, description
// right-aligned in 25.
inline std::string ListLine(const std::string& name, const std::string& artist,
                            const std::string& description) {
    return PadRight(name, 23) + PadRight(artist, 20) + PadLeft(description, 25);
}

// The glyphs of the prompt's frames, which differ only in their colours.
inline const std::string PromptGlyphs = "\xc4\xc4\xcd\xcd** PRESS KEY **\xcd\xcd\xc4\xc4";

// Machine time at which a file's lines begin when Enter is the first key:
// the first title fade-in makes one 3 ms step, the fade-out 63 steps of
// 5 ms and the fade-in 63 steps of 1 ms.
inline constexpr int MenuReadyMs = 3;
inline constexpr int LinesStartMs = MenuReadyMs + 63 * 5 + 63 * 1;
