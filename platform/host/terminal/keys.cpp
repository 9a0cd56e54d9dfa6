// The terminal's key decoder: bytes in, the PC's (character, scan code)
// pairs and Ctrl-Breaks out. The terminal's own key strings (from terminfo)
// come first, then the sequences of xterm, VT220, rxvt and the Linux console.
// Ctrl-C is the PC's Ctrl-Break. A lone Esc is told from the start of a
// sequence by a pause: an unfinished sequence waits until the escape timeout
// has passed since it was first seen.
#include "platform/host/terminal/keys.h"

#include <cctype>
#include <string_view>

#include "platform/machine/cp437.h"
#include "platform/machine/pckeys.h"

namespace {

struct KeyPair {
    uint8_t Char;
    uint8_t Scan;
};

// The number before "~" in the VT220 style of keys (xterm, rxvt, Linux).
struct TildeKey {
    int Number;
    int Key;
};
constexpr TildeKey TildeKeys[] = {
    {1, KeyHome}, {2, KeyIns}, {3, KeyDel}, {4, KeyEnd},  {5, KeyPgUp}, {6, KeyPgDn}, {7, KeyHome},
    {8, KeyEnd},  {11, KeyF1}, {12, KeyF2}, {13, KeyF3},  {14, KeyF4},  {15, KeyF5},  {17, KeyF6},
    {18, KeyF7},  {19, KeyF8}, {20, KeyF9}, {21, KeyF10}, {23, KeyF11}, {24, KeyF12},
};

// The key of a final letter after CSI or SS3 (xterm, VT220, rxvt).
int LetterKey(char final) {
    switch (final) {
        case 'A': return KeyUp;
        case 'B': return KeyDown;
        case 'C': return KeyRight;
        case 'D': return KeyLeft;
        case 'H': return KeyHome;
        case 'F': return KeyEnd;
        case 'P': return KeyF1;
        case 'Q': return KeyF2;
        case 'R': return KeyF3;
        case 'S': return KeyF4;
        default: return -1;
    }
}

// Modifier bits: 1 Shift, 2 Alt, 4 Ctrl, as xterm numbers them less one.
KeyPair Extended(int key, int modifiers) {
    const PcExtendedKeyInfo& k = ExtendedKeys[key];
    return KeyPair{0, modifiers & 2   ? k.Alt
                      : modifiers & 4 ? k.Ctrl
                      : modifiers & 1 ? k.Shift
                                      : k.Plain};
}

enum class Decoded { Key, Ignored, Break, Unfinished };
struct DecodeResult {
    Decoded What;
    size_t Length;
    KeyPair Key{0, 0};
};

DecodeResult Key(size_t length, uint8_t c, uint8_t scan) {
    return DecodeResult{Decoded::Key, length, KeyPair{c, scan}};
}

// A control sequence after ESC [ or ESC O, starting at in[2].
DecodeResult DecodeSequence(std::string_view in, bool timedOut) {
    char intro = in[1];
    if (intro == '[' && in.size() >= 3 && in[2] == '[') {
        // The Linux console's F1 to F5: ESC [ [ A to E.
        if (in.size() < 4)
            return DecodeResult{timedOut ? Decoded::Ignored : Decoded::Unfinished, 3};
        char f = in[3];
        if (f >= 'A' && f <= 'E')
            return DecodeResult{Decoded::Key, 4, Extended(KeyF1 + f - 'A', 0)};
        // A control byte is no part of it: it is decoded on its own (Ctrl-C too).
        return DecodeResult{Decoded::Ignored, f >= 0x20 && f <= 0x7E ? 4u : 3u};
    }
    size_t i = 2;
    int params[2] = {0, 0}, count = 0;
    bool digits = false;
    while (i < in.size() && ((in[i] >= '0' && in[i] <= '9') || in[i] == ';')) {
        if (in[i] == ';') {
            if (count < 2) count++;
            digits = false;
        } else if (count < 2 && params[count] < 1000) {
            params[count] = params[count] * 10 + (in[i] - '0');
            digits = true;
        }
        i++;
    }
    if (digits && count < 2) count++;
    while (i < in.size() && static_cast<uint8_t>(in[i]) >= 0x3C &&
           static_cast<uint8_t>(in[i]) <= 0x3F)
        i++;  // private markers: no key has them
    if (i == in.size()) return DecodeResult{timedOut ? Decoded::Ignored : Decoded::Unfinished, i};
    auto final = static_cast<uint8_t>(in[i]);
    size_t length = i + 1;
    if (final < 0x20 || final > 0x7E) return DecodeResult{Decoded::Ignored, i};
    if (final >= 0x20 && final < 0x40 && final != '$') {
        // Intermediate bytes: skip to the final byte of a sequence we do not know.
        while (length < in.size() && static_cast<uint8_t>(in[length]) >= 0x20 &&
               static_cast<uint8_t>(in[length]) < 0x40)
            length++;
        if (length == in.size())
            return DecodeResult{timedOut ? Decoded::Ignored : Decoded::Unfinished, length};
        auto last = static_cast<uint8_t>(in[length]);
        return DecodeResult{Decoded::Ignored, last >= 0x20 && last <= 0x7E ? length + 1 : length};
    }
    int modifiers = count >= 2 && params[1] > 1 ? params[1] - 1 : 0;
    if (intro == 'O' && count >= 1 && params[0] > 1) modifiers = params[0] - 1;  // ESC O 2 P
    switch (final) {
        case '~':
        case '$':  // rxvt: with Shift
        case '^':  // rxvt: with Ctrl
        case '@':  // rxvt: with Ctrl and Shift
            if (final == '$') modifiers |= 1;
            if (final == '^') modifiers |= 4;
            if (final == '@') modifiers |= 5;
            for (const auto& k : TildeKeys)
                if (k.Number == params[0])
                    return DecodeResult{Decoded::Key, length, Extended(k.Key, modifiers)};
            return DecodeResult{Decoded::Ignored, length};
        case 'Z': return Key(length, 0, 0x0F);  // Shift-Tab
        case 'M':
            if (intro == 'O') return Key(length, 13, 0x1C);  // keypad Enter
            break;
        case 'a':
        case 'b':
        case 'c':
        case 'd':
            // rxvt: ESC [ a is Shift-Up, ESC O a Ctrl-Up.
            return DecodeResult{
                Decoded::Key, length,
                Extended(LetterKey(static_cast<char>(final - 'a' + 'A')), intro == 'O' ? 4 : 1)};
        default: {
            int key = LetterKey(static_cast<char>(final));
            if (key >= 0) return DecodeResult{Decoded::Key, length, Extended(key, modifiers)};
            break;
        }
    }
    return DecodeResult{Decoded::Ignored, length};
}

DecodeResult DecodeOne(const KeyDecoder& d, std::string_view in, bool timedOut) {
    // The terminal's own key strings, longest match first.
    const TerminalKeyString* match = nullptr;
    bool longer = false;
    for (const auto& k : d.KeyStrings) {
        if (in.size() >= k.Bytes.size() && in.substr(0, k.Bytes.size()) == k.Bytes) {
            if (!match || k.Bytes.size() > match->Bytes.size()) match = &k;
        } else if (in.size() < k.Bytes.size() &&
                   std::string_view(k.Bytes).substr(0, in.size()) == in) {
            longer = true;
        }
    }
    if (longer && !timedOut) return DecodeResult{Decoded::Unfinished, 0};
    if (match) return Key(match->Bytes.size(), match->Char, match->Scan);

    auto b = static_cast<uint8_t>(in[0]);
    if (b == 27) {
        if (in.size() == 1)
            return timedOut ? Key(1, 27, 0x01) : DecodeResult{Decoded::Unfinished, 0};
        char c = in[1];
        if (c == '[' || c == 'O') {
            DecodeResult r = DecodeSequence(in, timedOut);
            // An unfinished sequence that never ended was an Esc after all.
            if (r.What == Decoded::Ignored && r.Length == in.size() && timedOut)
                return Key(1, 27, 0x01);
            return r;
        }
        // Alt with a letter or digit; anything else is an Esc of its own.
        if (std::isalpha(static_cast<unsigned char>(c)))
            return Key(2, 0, ScanOfChar(static_cast<uint8_t>(std::tolower(c))));
        if (c >= '1' && c <= '9') return Key(2, 0, static_cast<uint8_t>(0x78 + c - '1'));
        if (c == '0') return Key(2, 0, 0x81);
        return Key(1, 27, 0x01);
    }
    switch (b) {
        case 3: return DecodeResult{Decoded::Break, 1};
        case 0: return Key(1, 0, 0x03);  // Ctrl-@
        case 8:
        case 0x7F: return Key(1, 8, 0x0E);
        case 9: return Key(1, 9, 0x0F);
        case 10: return Key(1, 10, 0x24);  // Ctrl-J
        case 13: return Key(1, 13, 0x1C);
        default: break;
    }
    if (b < 27) return Key(1, b, ScanOfChar(static_cast<uint8_t>('a' + b - 1)));
    if (b < 32) {
        constexpr uint8_t Scans[4] = {0x2B, 0x1B, 0x07, 0x0C};  // Ctrl-\ ] ^ _
        return Key(1, b, Scans[b - 28]);
    }
    if (b < 0x80) return Key(1, b, ScanOfChar(b));
    // UTF-8: letters that exist in code page 437 come as their byte.
    Utf8Char u = DecodeUtf8(in);
    if (u.What == Utf8Char::Short)
        return DecodeResult{timedOut ? Decoded::Ignored : Decoded::Unfinished, u.Length};
    if (u.What == Utf8Char::Invalid) return DecodeResult{Decoded::Ignored, u.Length};
    int glyph = u.CodePoint >= 0x80 ? UnicodeToCp437(u.CodePoint) : -1;
    if (glyph < 0) return DecodeResult{Decoded::Ignored, u.Length};
    return Key(u.Length, static_cast<uint8_t>(glyph), 0);
}

}  // namespace

bool DecodeKeys(KeyDecoder& d, int64_t now, HostInput& input) {
    bool any = false;
    while (!d.In.empty()) {
        if (input.Full()) {
            // The keyboard buffer is full: keys wait here, but Ctrl-C goes on.
            // Its byte stays where it is, so that the bytes around it decode
            // as they would have, and is passed over when its turn comes.
            size_t at = std::string::npos;
            for (int k = 0, from = 0; k <= d.BreaksAhead; k++, from = static_cast<int>(at) + 1)
                if ((at = d.In.find('\x03', from)) == std::string::npos) break;
            if (at == std::string::npos) break;
            d.BreaksAhead++;
            input.Breaks++;
            any = true;
            continue;
        }
        bool timedOut = d.PendingSinceNs && now - d.PendingSinceNs >= EscapeTimeoutNs;
        DecodeResult r = DecodeOne(d, d.In, timedOut);
        if (r.What == Decoded::Unfinished) {
            if (!d.PendingSinceNs) d.PendingSinceNs = now;
            break;
        }
        d.PendingSinceNs = 0;
        d.In.erase(0, r.Length ? r.Length : 1);
        if (r.What == Decoded::Break && d.BreaksAhead > 0) {
            d.BreaksAhead--;
        } else if (r.What == Decoded::Break) {
            input.Breaks++;
            any = true;
        } else if (r.What == Decoded::Key) {
            input.Add(r.Key.Char, r.Key.Scan);
            any = true;
        }
    }
    return any;
}
