// The command-line options: the emulated PC's, for every program, and the
// viewer's own (the art dialect and the path of a folder or file to show).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// The viewer's own arguments, before the emulated PC's.
const char* const ViewerHelp =
    "PATH: a folder to browse, or an art file to show at once in its folder\n"
    "  --dialect=auto|pack|standard    how art files are read (auto: the pack's own\n"
    "                                  when marked with \"+\" or without SAUCE, else standard)\n"
    "\n";

const char* const OptionsHelp =
    "Options of the emulated PC:\n"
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
            bool viewer = o.Program == "viewer";
            message = "Usage: " + o.Program + (viewer ? " [options] [PATH]\n" : " [options]\n") +
                      (viewer ? ViewerHelp : "") + OptionsHelp;
            return 1;
        }
        if (arg == "--version") {
            message = o.Program + " 1.0.0\n";
            return 1;
        }
        // The viewer takes one argument that is not an option: the path.
        if (o.Program == "viewer" && arg.rfind("--", 0) != 0 && !arg.empty()) {
            if (!o.Path.empty()) {
                message = "more than one path: '" + o.Path + "' and '" + arg + "' (try --help)";
                return 2;
            }
            o.Path = arg;
            continue;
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
        } else if (name == "--dialect" && o.Program == "viewer") {
            if (!Choose(value,
                        {{"auto", ArtDialect::Auto},
                         {"pack", ArtDialect::Pack},
                         {"standard", ArtDialect::Standard}},
                        o.Dialect))
                return bad();
        } else if (name == "--start-mode") {
            if (!Choose(value, {{"3", uint16_t{3}}, {"259", uint16_t{259}}, {"19", uint16_t{0x13}}},
                        o.StartMode))
                return bad();
        } else if (name == "--drive" || name == "--keys" || name == "--dump" ||
                   name == "--speaker-log" || name == "--wav" || name == "--screenshot") {
            if (value.empty() && name != "--keys") return bad();
            std::string& target = name == "--drive"         ? o.Drive
                                  : name == "--keys"        ? o.Keys
                                  : name == "--dump"        ? o.Dump
                                  : name == "--speaker-log" ? o.SpeakerLog
                                  : name == "--wav"         ? o.Wav
                                                            : o.Screenshot;
            target = value;
        } else {
            message = "unknown option '" + arg + "' (try --help)";
            return 2;
        }
    }
    return 0;
}

bool ResolveStartPath(const std::string& path, std::string& folder, std::string& file,
                      std::string& message) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        message = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        if (access(path.c_str(), R_OK | X_OK) != 0) {
            message = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        folder = path;
        file.clear();
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        message = "cannot open " + path + ": not a file or a folder";
        return false;
    }
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        message = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    size_t slash = path.find_last_of('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    file = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return true;
}
