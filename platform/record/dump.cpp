// Screen dumps: the machine's visible state as JSON, for scripted runs and
// tests. The same format serves --dump at the end and snap: in key scripts.
#include "platform/record/dump.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "platform/machine/console.h"
#include "platform/machine/cp437.h"
#include "platform/record/outputfile.h"
#include "platform/record/recorder.h"
#include "platform/unicode_glyphs.h"

namespace {

const char* const Hex = "0123456789abcdef";

void AppendHex(std::string& out, uint8_t b) {
    out += Hex[b >> 4];
    out += Hex[b & 15];
}

void AppendJsonString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

std::string Base64(const uint8_t* data, size_t n) {
    static const char* const Alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    for (size_t i = 0; i < n; i += 3) {
        uint32_t v =
            data[i] << 16 | (i + 1 < n ? data[i + 1] << 8 : 0) | (i + 2 < n ? data[i + 2] : 0);
        out += Alphabet[v >> 18 & 63];
        out += Alphabet[v >> 12 & 63];
        out += i + 1 < n ? Alphabet[v >> 6 & 63] : '=';
        out += i + 2 < n ? Alphabet[v & 63] : '=';
    }
    return out;
}

const char* AdapterName(Adapter a) {
    return a == Adapter::Vga ? "vga" : a == Adapter::Ega ? "ega" : "cga";
}

int DumpMode(const VideoUnit& v) {
    if (v.Mode == GraphicsMode) return 19;
    if (v.Mode == EgaGraphicsMode) return 16;
    return v.Rows > 25 ? 259 : 3;
}

}  // namespace

std::string ScreenDumpJson(const std::string& program, const VideoUnit& v, const ConsoleUnit& c,
                           uint64_t now) {
    std::string out = "{\"program\":";
    AppendJsonString(out, program);
    char buf[256];
    std::snprintf(buf, sizeof buf, ",\"time_ms\":%.3f", static_cast<double>(now) / TicksPerMs);
    out += buf;
    std::snprintf(buf, sizeof buf,
                  ",\"mode\":%d,\"adapter\":\"%s\",\"cols\":%d,\"rows\":%d,"
                  "\"cursor\":{\"x\":%d,\"y\":%d,\"visible\":%s},\"window\":[%d,%d,%d,%d],"
                  "\"attribute\":%d,\"check_snow\":%s,\"blink\":%s",
                  DumpMode(v), AdapterName(v.Kind), TextColumns, v.Rows, v.CursorX + 1,
                  v.CursorY + 1, (v.CursorStart & 0x20) ? "false" : "true", c.WindowLeft,
                  c.WindowTop, c.WindowRight, c.WindowBottom, c.Attribute,
                  c.CheckSnow ? "true" : "false", v.BlinkEnabled ? "true" : "false");
    out += buf;
    out += ",\"cells\":[";
    for (int y = 0; y < v.Rows; y++) {
        out += y ? ",\"" : "\"";
        for (int x = 0; x < TextColumns; x++) {
            const TextCell& cell = CellAt(v, x, y);
            AppendHex(out, cell.Char);
            AppendHex(out, cell.Attr);
        }
        out += '"';
    }
    out += "],\"text\":[";
    for (int y = 0; y < v.Rows; y++) {
        std::string row;
        // A cell that shows a glyph beyond code page 437 as its character.
        const CellColours* colours = TrueColoursAt(v, y);
        for (int x = 0; x < TextColumns; x++) {
            const UnicodeGlyph* g = colours ? UnicodeGlyphOf(colours[x].Glyph) : nullptr;
            if (g != nullptr)
                AppendUtf8(row, g->CodePoint);
            else
                row += Cp437ToUtf8(CellAt(v, x, y).Char);
        }
        if (y) out += ',';
        AppendJsonString(out, row);
    }
    out += "],\"palette\":\"";
    for (int i = 0; i < 256; i++)
        for (int k = 0; k < 3; k++) AppendHex(out, v.Dac[i][k]);
    out += '"';
    // A font loaded into the card's font memory: the scan lines of its glyphs.
    if (v.Font.Height > 0) out += ",\"font_height\":" + std::to_string(v.Font.Height);
    if (v.Mode == GraphicsMode) {
        std::snprintf(buf, sizeof buf, ",\"crtc_offset\":%d,\"retraces\":%" PRIu64, v.Crtc[0x13],
                      RetracesBegun(now));
        out += buf;
        out += ",\"framebuffer\":\"" + Base64(v.Frame.Bytes, sizeof v.Frame.Bytes) + "\"";
    }
    if (v.Mode == EgaGraphicsMode) {
        out += ",\"palette_registers\":\"";
        for (uint8_t r : v.PaletteRegisters) AppendHex(out, r);
        out += "\",\"ega_pixels\":\"" + Base64(v.Ega.Pixels, sizeof v.Ega.Pixels) + "\"";
    }
    out += "}\n";
    return out;
}

bool WriteScreenDump(const std::string& path, const std::string& program, const VideoUnit& video,
                     const ConsoleUnit& console, uint64_t ticks, std::string& error) {
    return WriteOutputFile(path, ScreenDumpJson(program, video, console, ticks), error);
}

namespace {

class DumpAtEnd : public Recorder {
  public:
    DumpAtEnd(const std::string& path, const std::string& program, const ConsoleUnit& console)
        : Path(path), Program(program), Console(console) {}
    void End(const VideoUnit& video, uint64_t ticks, std::vector<std::string>& failures) override {
        std::string error;
        if (!WriteScreenDump(Path, Program, video, Console, ticks, error))
            failures.push_back(error);
    }

  private:
    std::string Path;
    std::string Program;
    const ConsoleUnit& Console;
};

}  // namespace

std::unique_ptr<Recorder> DumpRecorder(const std::string& path, const std::string& program,
                                       const ConsoleUnit& console) {
    return std::make_unique<DumpAtEnd>(path, program, console);
}
