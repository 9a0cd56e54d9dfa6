// Turns the picture into intro/picture.cpp after checking what the intro
// relies on: entry 0 black, entries 1 to 3 the star greys and used by no
// pixel, and no pixel beyond the palette.
#include <cstdio>
#include <string>

#include "tools/intropicture/picturefile.h"

namespace {

constexpr uint8_t StarGreys[4] = {0, 17, 30, 43};

bool Check(const IndexedPicture& picture, std::string& error) {
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++)
            if (picture.PaletteEntries <= i || picture.Palette[i][k] != StarGreys[i]) {
                error = "palette entry " + std::to_string(i) + " must be (" +
                        std::to_string(StarGreys[i]) + ", " + std::to_string(StarGreys[i]) + ", " +
                        std::to_string(StarGreys[i]) + ")";
                return false;
            }
    for (size_t i = 0; i < picture.Pixels.size(); i++) {
        int p = picture.Pixels[i];
        int x = static_cast<int>(i % IndexedPicture::Width),
            y = static_cast<int>(i / IndexedPicture::Width);
        std::string where = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        if (p >= 1 && p <= 3) {
            error = where + " uses star colour " + std::to_string(p);
            return false;
        }
        if (p >= picture.PaletteEntries) {
            error = where + " uses colour " + std::to_string(p) + " beyond the palette";
            return false;
        }
    }
    return true;
}

}  // namespace

bool EmbedPicture(const IndexedPicture& picture, const std::string& cppPath, std::string& error) {
    if (!Check(picture, error)) return false;
    std::string out =
        "// Made by the build from intro/picture.png.\n"
        "#include \"intro/picture.h\"\n\n"
        "const uint8_t IntroPicture[PictureBytes] = {\n";
    char buf[8];
    for (size_t i = 0; i < picture.Pixels.size(); i++) {
        std::snprintf(buf, sizeof buf, "%d,", picture.Pixels[i]);
        out += buf;
        if (i % 32 == 31) out += '\n';
    }
    out += "};\n\nconst Palette IntroPalette = {{\n";
    for (int i = 0; i < 256; i++) {
        for (int k = 0; k < 3; k++) {
            std::snprintf(buf, sizeof buf, "%d,", picture.Palette[i][k]);
            out += buf;
        }
        if (i % 8 == 7) out += '\n';
    }
    out += "}};\n";
    FILE* f = std::fopen(cppPath.c_str(), "w");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) error = "cannot write " + cppPath;
    return ok;
}
