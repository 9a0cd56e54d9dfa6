// The browser front end: the PC's picture on the page's <canvas>, keys from
// the page's keydown events, the speaker through WebAudio. The program runs
// as one long call from the page; its waits sleep through emscripten_sleep,
// which gives the browser its event loop back (the build uses Asyncify), so
// that the page paints, plays and takes keys between two waits.
//
// The page (page.js) owns the canvas, the audio context and the files; the
// few functions below hand it a frame or samples and ask it what it holds.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/render.h"
#include "platform/machine/cp437.h"
#include "platform/machine/pckeys.h"
#include "platform/machine/synth.h"

namespace {

// Shows an image of 3 bytes a pixel on the canvas.
EM_JS(void, PageShowFrame, (const uint8_t* rgb, int width, int height),
      { Module["showFrame"](HEAPU8.subarray(rgb, rgb + width * height * 3), width, height); });

// Seconds of sound the page has queued ahead of its audio clock, or -1 while
// it has no running audio context (sound starts with the first key or click).
EM_JS(double, PageSoundQueued, (), { return Module["soundQueued"](); });

// Queues 16-bit samples at 44.1 kHz after what is queued.
EM_JS(void, PageQueueSound, (const int16_t* samples, int count),
      { Module["queueSound"](HEAP16.subarray(samples >> 1, (samples >> 1) + count)); });

// Whether the page wants the program to end (another pack was chosen).
EM_JS(int, PageStopWanted, (), { return Module["stopWanted"]() ? 1 : 0; });

// Whether no one is at the page (display=headless): the run ends as a
// headless run does, while the canvas still shows it.
EM_JS(int, PageUnattended, (), { return Module["unattended"] ? 1 : 0; });

// Opens a link in a new tab that has no hold on this page.
EM_JS(void, PageOpenLink, (const char* uri),
      { window.open(UTF8ToString(uri), "_blank", "noopener"); });

// The pointer over the canvas is a hand, with the URI as the canvas's
// title, while it is over a link (uri), or as before (nullptr).
EM_JS(void, PagePointAtLink, (const char* uri),
      { Module["pointAtLink"](uri ? UTF8ToString(uri) : ""); });

constexpr int KeyQueuePlaces = 64;
constexpr int64_t YieldEveryNs = 15000000;  // a busy program still lets the page paint
constexpr int64_t SleepSliceNs = 10000000;  // a key or a stop is seen within this

// Sound: synthesis runs this far ahead of the page's audio clock.
constexpr double SoundLatency = 0.060 * SynthRate;
constexpr double SoundLowWater = 0.010 * SynthRate;
constexpr double SoundSlack = 0.020 * SynthRate;
constexpr double SoundFollowStep = 0.0005 * SynthRate;
constexpr int64_t SoundRestNs = 1000000000;  // how long after a tone it is still fed

struct QueuedKey {
    uint8_t Char = 0;
    uint8_t Scan = 0;
    bool Break = false;
};

struct WebState {
    QueuedKey Keys[KeyQueuePlaces];
    int KeyHead = 0;
    int KeyCount = 0;
    bool KeyArrived = false;  // since the wait began
    int64_t LastYieldNs = 0;
    ScreenImage Image;
    uint64_t ShownRetrace = UINT64_MAX;  // the retrace of the frame on the canvas
    bool Held = false;                   // a newer frame waits for the next retrace
    bool Sound = false;                  // the speaker plays (real clock, sound on)
    SynthUnit Synth;
    double Lead = 0;  // synthesis time minus machine time, in samples
    bool SpeakerOn = false;
    int64_t SpeakerChangedNs = 0;
    std::vector<int16_t> Samples;
    const VideoUnit* Video = nullptr;  // the screen last shown, for a click on a link
    // Where the pointer last stood on the canvas (CSS pixels), and the URI
    // of the link there, empty for none.
    bool PointerIn = false;
    long PointerX = 0, PointerY = 0;
    std::string PointedLink;
};

WebState Web;

void QueueKey(QueuedKey key) {
    if (Web.KeyCount == KeyQueuePlaces) return;
    Web.Keys[(Web.KeyHead + Web.KeyCount) % KeyQueuePlaces] = key;
    Web.KeyCount++;
    Web.KeyArrived = true;
}

// The browser's names of the PC's extended keys, whose codes are the PC's
// table.
struct BrowserExtendedKey {
    const char* Browser;
    PcExtendedKey Key;
};
constexpr BrowserExtendedKey BrowserExtendedKeys[] = {
    {"ArrowUp", KeyUp}, {"ArrowDown", KeyDown}, {"ArrowLeft", KeyLeft}, {"ArrowRight", KeyRight},
    {"Home", KeyHome},  {"End", KeyEnd},        {"PageUp", KeyPgUp},    {"PageDown", KeyPgDn},
    {"Insert", KeyIns}, {"Delete", KeyDel},     {"F1", KeyF1},          {"F2", KeyF2},
    {"F3", KeyF3},      {"F4", KeyF4},          {"F5", KeyF5},          {"F6", KeyF6},
    {"F7", KeyF7},      {"F8", KeyF8},          {"F9", KeyF9},          {"F10", KeyF10},
    {"F11", KeyF11},    {"F12", KeyF12},
};

// The browser's names of the keys that type a control character, and the
// PC's codes of them.
struct BrowserKey {
    const char* Browser;
    uint8_t Char, Scan;
};
constexpr BrowserKey ControlKeys[] = {
    {"Enter", 0x0D, 0x1C}, {"Escape", 0x1B, 0x01}, {"Backspace", 0x08, 0x0E}, {"Tab", 0x09, 0x0F}};

// The code point of a key that types one character, else 0.
uint32_t SingleCodePoint(const char* s) {
    auto u = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[i])); };
    uint32_t c = u(0);
    int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    for (int i = 1; i < length; i++)
        if ((u(i) & 0xC0) != 0x80) return 0;
    if (s[length]) return 0;
    if (length == 2) c = (c & 0x1F) << 6 | (u(1) & 0x3F);
    if (length == 3) c = (c & 0x0F) << 12 | (u(1) & 0x3F) << 6 | (u(2) & 0x3F);
    if (length == 4)
        c = (c & 0x07) << 18 | (u(1) & 0x3F) << 12 | (u(2) & 0x3F) << 6 | (u(3) & 0x3F);
    return c;
}

// A key the page did not keep for itself (Alt+Enter, full screen) becomes a
// PC key. Returning true keeps the browser from acting on it (Tab, F5,
// Backspace); keys the PC has no use for stay the browser's.
EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    if (e->altKey && std::strcmp(e->key, "Enter") == 0) return EM_FALSE;
    if (e->ctrlKey && (std::strcmp(e->key, "Pause") == 0 || std::strcmp(e->code, "KeyC") == 0)) {
        QueueKey({0, 0, true});
        return EM_TRUE;
    }
    for (const BrowserExtendedKey& k : BrowserExtendedKeys) {
        if (std::strcmp(e->key, k.Browser) != 0) continue;
        const PcExtendedKeyInfo& pc = ExtendedKeys[k.Key];
        QueueKey({0, e->altKey     ? pc.Alt
                     : e->ctrlKey  ? pc.Ctrl
                     : e->shiftKey ? pc.Shift
                                   : pc.Plain});
        return EM_TRUE;
    }
    for (const BrowserKey& k : ControlKeys) {
        if (std::strcmp(e->key, k.Browser) != 0) continue;
        QueueKey({k.Char, k.Scan});
        return EM_TRUE;
    }
    if (e->metaKey) return EM_FALSE;
    uint32_t c = SingleCodePoint(e->key);
    if (!c) return EM_FALSE;
    uint32_t lower = c | 0x20;
    if ((e->ctrlKey || e->altKey) && lower >= 'a' && lower <= 'z') {
        uint8_t scan = LetterScans[lower - 'a'];
        QueueKey(e->altKey ? QueuedKey{0, scan}
                           : QueuedKey{static_cast<uint8_t>(lower - 'a' + 1), scan});
        return EM_TRUE;
    }
    if (e->ctrlKey || e->altKey) return EM_FALSE;
    int b = UnicodeToCp437(c);
    if (b <= 0) return EM_FALSE;
    QueueKey({static_cast<uint8_t>(b), ScanOfChar(static_cast<uint8_t>(b))});
    return EM_TRUE;
}

// Hands over the keys the PC's buffer has room for; the rest wait.
void TakeKeys(HostInput& input) {
    while (Web.KeyCount > 0) {
        const QueuedKey& key = Web.Keys[Web.KeyHead];
        if (key.Break)
            input.Breaks++;
        else if (!input.Add(key.Char, key.Scan))
            return;
        Web.KeyHead = (Web.KeyHead + 1) % KeyQueuePlaces;
        Web.KeyCount--;
    }
}

// Keeps the page's queue about SoundLatency ahead; how far synthesis runs
// ahead of machine time is set afresh when sound starts after silence and
// then follows the audio clock gently, so that notes stay evenly spaced.
void FeedSound(uint64_t ticks) {
    // Fed through the rests of a tune too, so that every note keeps its place.
    if (!Web.Sound || (!Web.SpeakerOn && HostNowNs() - Web.SpeakerChangedNs >= SoundRestNs)) return;
    double seconds = PageSoundQueued();
    if (seconds < 0) return;
    double queued = seconds * SynthRate;
    double now = SynthTimeOf(ticks);
    double shortBy = SoundLatency - queued;
    if (queued <= 0 && SynthSilent(Web.Synth))
        Web.Lead = Web.Synth.Time + SoundLatency - now;
    else if (queued < SoundLowWater)
        Web.Lead += shortBy;
    else if (std::fabs(shortBy) > SoundSlack)
        Web.Lead += std::clamp(shortBy, -SoundFollowStep, SoundFollowStep);
    double to = now + Web.Lead;
    if (to <= Web.Synth.Time) return;
    Web.Samples.clear();
    SynthRender(Web.Synth, to, Web.Samples);
    if (!Web.Samples.empty())
        PageQueueSound(Web.Samples.data(), static_cast<int>(Web.Samples.size()));
}

void Sleep(int64_t ns) {
    emscripten_sleep(static_cast<unsigned>((ns + 999999) / 1000000));
    Web.LastYieldNs = HostNowNs();
}

// The link on the cell at a point of the canvas (CSS pixels from its top
// left corner), or nullptr; only a link that may be opened counts.
const std::string* LinkUnder(long x, long y) {
    if (Web.Video == nullptr) return nullptr;
    double width = 0, height = 0;
    if (emscripten_get_element_css_size("#screen", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS ||
        width <= 0 || height <= 0 || x < 0 || y < 0)
        return nullptr;
    const int column = static_cast<int>(x * TextColumns / width);
    const int row = static_cast<int>(y * Web.Video->Rows / height);
    const std::string* uri = LinkAt(*Web.Video, column, row);
    return uri != nullptr && OpenableLink(*uri) ? uri : nullptr;
}

// A Ctrl+click (Cmd+click) on a linked cell of the canvas opens the link;
// a click alone does nothing.
EM_BOOL OnClick(int, const EmscriptenMouseEvent* e, void*) {
    if (!(e->ctrlKey || e->metaKey) || e->button != 0) return EM_FALSE;
    const std::string* uri = LinkUnder(e->targetX, e->targetY);
    if (uri == nullptr) return EM_FALSE;
    PageOpenLink(uri->c_str());
    return EM_TRUE;
}

// Over a linked cell the pointer is a hand, as over a link of the page, so
// that a link can be told from the art around it; the page is told only
// when the link under the pointer changes.
void PointAt(const std::string* uri) {
    if (uri == nullptr ? Web.PointedLink.empty() : *uri == Web.PointedLink) return;
    Web.PointedLink = uri == nullptr ? std::string() : *uri;
    PagePointAtLink(uri == nullptr ? nullptr : uri->c_str());
}

EM_BOOL OnPointerMove(int type, const EmscriptenMouseEvent* e, void*) {
    Web.PointerIn = type != EMSCRIPTEN_EVENT_MOUSELEAVE;
    Web.PointerX = e->targetX;
    Web.PointerY = e->targetY;
    PointAt(Web.PointerIn ? LinkUnder(Web.PointerX, Web.PointerY) : nullptr);
    return EM_FALSE;
}

bool Open(const HostSetup& setup, std::string&) {
    Web = WebState{};
    Web.LastYieldNs = HostNowNs();
    Web.Sound = setup.Sound;
    SynthReset(Web.Synth);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnKeyDown);
    emscripten_set_click_callback("#screen", nullptr, EM_FALSE, OnClick);
    emscripten_set_mousemove_callback("#screen", nullptr, EM_FALSE, OnPointerMove);
    emscripten_set_mouseleave_callback("#screen", nullptr, EM_FALSE, OnPointerMove);
    return true;
}

void Show(const HostFrame& f, uint64_t ticks) {
    Web.Held = false;
    Web.ShownRetrace = ticks / TicksPerRetrace;
    RenderScreen(*f.Video, ticks, Web.Image);
    Web.Video = f.Video;
    PageShowFrame(Web.Image.Rgb.data(), Web.Image.Width, Web.Image.Height);
    // What is under a pointer that stands still may have changed.
    if (Web.PointerIn) PointAt(LinkUnder(Web.PointerX, Web.PointerY));
}

// On the real clock the canvas changes at most once a retrace, as the
// monitor would show it: a second frame within one is held back and shown
// by the first wait in the next.
void Present(const HostFrame& f) {
    uint64_t ticks = MachineTicksAt(f.Clock, HostNowNs());
    if (f.Clock.Real && ticks / TicksPerRetrace == Web.ShownRetrace) {
        Web.Held = true;
        return;
    }
    Show(f, ticks);
}

// Frames between two changes of a text screen's blink phases: a visible
// cursor flips every 8, blinking text every 16; 0 when nothing blinks.
uint64_t BlinkPeriodOf(const VideoUnit& v) {
    if (IsGraphicsMode(v.Mode)) return 0;
    if (!(v.CursorStart & 0x20) && v.CursorY < v.Rows) return 8;
    for (int i = 0; i < v.Rows * TextColumns; i++)
        if (CellAt(v, i % TextColumns, i / TextColumns).Attr & 0x80) return 16;
    return 0;
}

void Wait(const HostFrame& f, int64_t hostDeadlineNs, HostInput& input) {
    Web.KeyArrived = false;
    uint64_t blink = BlinkPeriodOf(*f.Video);
    for (;;) {
        uint64_t ticks = MachineTicksAt(f.Clock, HostNowNs());
        uint64_t retrace = ticks / TicksPerRetrace;
        if ((Web.Held && retrace != Web.ShownRetrace) ||
            (blink && retrace / blink != Web.ShownRetrace / blink))
            Show(f, ticks);
        FeedSound(ticks);
        if (Web.KeyArrived || input.Interrupted() || PageStopWanted()) break;
        int64_t now = HostNowNs();
        if (hostDeadlineNs <= now) {
            if (now - Web.LastYieldNs >= YieldEveryNs) Sleep(0);
            break;
        }
        // Short slices, so that a key, a stop or the sound's next feed is not late.
        Sleep(std::min(hostDeadlineNs - now, SleepSliceNs));
    }
    if (PageStopWanted()) input.HangUp = true;
    TakeKeys(input);
}

void Speaker(bool on, uint16_t divisor, uint64_t ticks) {
    if (!Web.Sound) return;
    Web.SpeakerOn = true;  // fed up to this change, even after a long rest
    FeedSound(ticks);
    Web.SpeakerOn = on;
    Web.SpeakerChangedNs = HostNowNs();
    SynthSet(Web.Synth, SynthTimeOf(ticks) + Web.Lead, on, divisor);
}

void Close() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
    emscripten_set_click_callback("#screen", nullptr, EM_FALSE, nullptr);
    emscripten_set_mousemove_callback("#screen", nullptr, EM_FALSE, nullptr);
    emscripten_set_mouseleave_callback("#screen", nullptr, EM_FALSE, nullptr);
    PointAt(nullptr);
    Web.Video = nullptr;
    if (!Web.Sound || PageSoundQueued() < 0) return;
    // The sound up to the end is queued; the page plays it out.
    SynthSet(Web.Synth, Web.Synth.Time, false, 0);
    Web.Samples.clear();
    SynthFinish(Web.Synth, Web.Synth.Filled + 32, Web.Samples);
    if (!Web.Samples.empty())
        PageQueueSound(Web.Samples.data(), static_cast<int>(Web.Samples.size()));
}

constexpr HostFrontEnd Page = {"web", true, Open, Present, Wait, Speaker, Close};
constexpr HostFrontEnd UnattendedPage = {"web", false, Open, Present, Wait, Speaker, Close};

}  // namespace

const HostFrontEnd* WebFrontEnd(std::string&) {
    return PageUnattended() ? &UnattendedPage : &Page;
}
