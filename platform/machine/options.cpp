// The emulator's own command-line options. The programs take no arguments of
// their own; everything here describes the emulated PC around them.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/machine/machine.h"

namespace {

bool ParseNumber(const std::string& text, uint64_t& out) {
    if (text.empty() || text.size() > 12 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoull(text);
    return true;
}

// Sets out to the value named by text among the choices; false when none is.
template <typename T>
bool Choose(const std::string& text, std::initializer_list<std::pair<const char*, T>> choices,
            T& out) {
    for (const auto& [name, value] : choices)
        if (text == name) {
            out = value;
            return true;
        }
    return false;
}

}  // namespace

const char* const OptionsHelp =
    "Options of the emulated PC (the program itself takes no arguments):\n"
    "  --display=auto|window|terminal|headless  where the PC is shown (auto: a window\n"
    "                                  when a graphical display exists, else the terminal)\n"
    "  --adapter=vga|ega|cga           the video adapter (vga)\n"
    "  --drive=DIR                     DIR is drive C:\\ and the current directory\n"
    "                                  (default: C:\\ is the parent of this folder)\n"
    "  --keys=SCRIPT                   type these keys: Enter Esc F1 Up ... text:ABC +500\n"
    "                                  snap:FILE.json shot:FILE.png Break\n"
    "  --dump=FILE                     write the final screen as JSON\n"
    "  --screenshot=FILE.png           write the final screen as a picture\n"
    "  --speaker-log=FILE              write each change of the speaker: <time_ms> <hz>\n"
    "  --wav=FILE                      record the speaker as a WAV file\n"
    "  --record=FILE                   record a video with its sound: FILE.mp4 (H.264, AAC),\n"
    "                                  .webm (VP9, Opus), .gif or .png (animated, silent)\n"
    "  --sound=on|off                  play the speaker on the host's sound device (on)\n"
    "  --clock=virtual|real            machine time (headless: virtual, else real)\n"
    "  --max-time=MS                   end the run after MS of machine time (scripted\n"
    "                                  and headless runs: one hour unless given)\n"
    "  --start-mode=3|259|19           the video mode the PC is in at start\n"
    "  --help, --version\n";

// Returns 0 when the machine may start, 1 after --help or --version, or 2
// with a message for a bad option.
int ParseOptions(int argc, char** argv, Options& o, std::string& message) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--help") {
            message = "Usage: " + o.Program + " [options]\n" + OptionsHelp;
            return 1;
        }
        if (arg == "--version") {
            message = o.Program + " 1.0.0\n";
            return 1;
        }
        size_t eq = arg.find('=');
        if (arg.rfind("--", 0) != 0 || eq == std::string::npos) {
            message = "unknown option '" + arg + "' (try --help)";
            return 2;
        }
        std::string name = arg.substr(0, eq), value = arg.substr(eq + 1);
        auto bad = [&] {
            message = "bad value '" + value + "' for " + name + " (try --help)";
            return 2;
        };
        if (name == "--display") {
            if (!Choose(value,
                        {{"auto", Display::Auto},
                         {"window", Display::Window},
                         {"terminal", Display::Terminal},
                         {"headless", Display::Headless}},
                        o.DisplayKind))
                return bad();
        } else if (name == "--adapter") {
            if (!Choose(value,
                        {{"vga", Adapter::Vga}, {"ega", Adapter::Ega}, {"cga", Adapter::Cga}},
                        o.AdapterKind))
                return bad();
        } else if (name == "--clock") {
            if (!Choose(value, {{"virtual", ClockKind::Virtual}, {"real", ClockKind::Real}},
                        o.Clock))
                return bad();
            o.ClockGiven = true;
        } else if (name == "--sound") {
            if (!Choose(value, {{"on", true}, {"off", false}}, o.SoundOn)) return bad();
        } else if (name == "--max-time") {
            if (!ParseNumber(value, o.MaxTimeMs) || o.MaxTimeMs == 0) return bad();
            o.MaxTimeGiven = true;
        } else if (name == "--start-mode") {
            if (!Choose(value, {{"3", uint16_t{3}}, {"259", uint16_t{259}}, {"19", uint16_t{0x13}}},
                        o.StartMode))
                return bad();
        } else if (name == "--drive" || name == "--keys" || name == "--dump" ||
                   name == "--speaker-log" || name == "--wav" || name == "--screenshot" ||
                   name == "--record") {
            if (value.empty() && name != "--keys") return bad();
            std::string& target = name == "--drive"         ? o.Drive
                                  : name == "--keys"        ? o.Keys
                                  : name == "--dump"        ? o.Dump
                                  : name == "--speaker-log" ? o.SpeakerLog
                                  : name == "--wav"         ? o.Wav
                                  : name == "--record"      ? o.Record
                                                            : o.Screenshot;
            target = value;
        } else {
            message = "unknown option '" + arg + "' (try --help)";
            return 2;
        }
    }
    return 0;
}
