// The viewer's own options, in the order of its manual page.
#include "viewer/options.h"

ViewerOptionsRecord ViewerOptions;

namespace {

// A thumbnail's side, at most: the largest size file managers ask for is 1024.
constexpr uint64_t MaxRenderSize = 4096;

bool SetDialect(const std::string& v) {
    return Choose(v,
                  {{"auto", ArtDialect::Auto},
                   {"pack", ArtDialect::Pack},
                   {"standard", ArtDialect::Standard},
                   {"terminal", ArtDialect::Terminal}},
                  ViewerOptions.Dialect);
}

bool SetRender(const std::string& v) {
    ViewerOptions.Render = v;
    return !v.empty();
}

bool SetRenderSize(const std::string& v) {
    uint64_t n = 0;
    if (!ParseNumber(v, n) || n < 1 || n > MaxRenderSize) return false;
    ViewerOptions.RenderSize = static_cast<int>(n);
    return true;
}

bool SetSpeed(const std::string& v) {
    return Choose(v,
                  {{"full", uint8_t{1}},
                   {"2400", uint8_t{2}},
                   {"4800", uint8_t{3}},
                   {"9600", uint8_t{4}},
                   {"14400", uint8_t{5}},
                   {"19200", uint8_t{6}},
                   {"28800", uint8_t{7}}},
                  ViewerOptions.SpeedLevel);
}

bool SetLines(const std::string& v) {
    return Choose(v, {{"25", 25}, {"50", 50}}, ViewerOptions.Lines);
}

bool SetSlideshow(const std::string& v) {
    uint64_t seconds = 5;
    if (!v.empty() && (!ParseNumber(v, seconds) || seconds > 3600)) return false;
    ViewerOptions.SlideshowSeconds = static_cast<int>(seconds);
    return true;
}

bool SetNoConfig(const std::string&) {
    ViewerOptions.NoConfig = true;
    return true;
}

}  // namespace

ProgramInfo ViewerProgram() {
    ViewerOptions = ViewerOptionsRecord{};
    ProgramInfo viewer("viewer", "PATH");
    viewer.Options = {
        {"dialect", "auto|pack|standard|terminal",
         "how art files are read (auto: by the \"+\" marker,\nSAUCE and what the file holds;\n"
         "terminal: standard art made for a terminal)",
         SetDialect},
        {"render", "OUT.png", "write the art file PATH names as one picture\nand exit", SetRender,
         "needs the path of an art file to draw", false, true},
        {"render-size", "N",
         "with --render: a picture of at most N x N pixels\n(a tall piece keeps its top), for "
         "thumbnails",
         SetRenderSize},
        {"speed", "BAUD",
         "show pieces at this modem speed: full, 2400,\n4800, 9600, 14400, 19200 or 28800",
         SetSpeed},
        {"lines", "25|50", "show pieces in 25 or in 43/50 lines", SetLines},
        {"slideshow", "SECONDS",
         "show the pieces one after another, each for\nSECONDS after its end (5)", SetSlideshow,
         nullptr, true},
        {"no-config", nullptr, "neither read nor write the settings file", SetNoConfig},
        // Read by GalleryCommandLine before the machine is started; here for
        // --help, and refused should they reach the machine.
        {"gallery", "OUT",
         "write a web site of the art in the folders and\narchives PATH... name into OUT and exit",
         [](const std::string&) { return false; }},
        {"jobs", "N", "with --gallery: pieces drawn at once (the cores)",
         [](const std::string&) { return false; }},
    };
    viewer.Check = [] {
        return ViewerOptions.RenderSize && ViewerOptions.Render.empty()
                   ? std::string("--render-size goes with --render")
                   : std::string();
    };
    return viewer;
}

ArtDialect ChosenDialect() {
    return ViewerOptions.Dialect;
}

bool PictureWanted() {
    return !ViewerOptions.Render.empty();
}

std::string PictureFile() {
    return ViewerOptions.Render;
}

int PictureSize() {
    return ViewerOptions.RenderSize;
}

uint8_t SpeedOption() {
    return ViewerOptions.SpeedLevel;
}

int LinesOption() {
    return ViewerOptions.Lines;
}

int SlideshowOption() {
    return ViewerOptions.SlideshowSeconds;
}

bool NoConfigOption() {
    return ViewerOptions.NoConfig;
}

bool GalleryCommandLine(int argc, char** argv, GalleryRequest& request, std::string& error) {
    request = GalleryRequest{};
    bool wanted = false;
    for (int i = 1; i < argc && std::string(argv[i]) != "--"; i++)
        wanted = wanted || std::string(argv[i]).rfind("--gallery", 0) == 0;
    if (!wanted) return false;
    const std::string called = argc > 0 && argv[0][0] ? argv[0] : "viewer";
    request.Program = called.substr(called.rfind('/') + 1);
    // What an option's value is: after "=", or the next argument.
    auto value = [&](int& i, const std::string& name, std::string& out) {
        const std::string given = argv[i];
        if (given.size() > name.size() && given[name.size()] == '=') {
            out = given.substr(name.size() + 1);
            return true;
        }
        if (given != name || i + 1 >= argc) return false;
        out = argv[++i];
        return true;
    };
    bool paths = false;
    for (int i = 1; i < argc && error.empty(); i++) {
        const std::string given = argv[i];
        std::string v;
        if (paths || given.empty() || given[0] != '-') {
            request.Paths.push_back(given);
        } else if (given == "--") {
            paths = true;
        } else if (given.rfind("--gallery", 0) == 0) {
            if (!value(i, "--gallery", v) || v.empty())
                error = "--gallery needs a folder: --gallery=OUT";
            request.Out = v;
        } else if (given.rfind("--jobs", 0) == 0) {
            uint64_t n = 0;
            if (!value(i, "--jobs", v) || !ParseNumber(v, n) || n < 1 || n > 256)
                error = "bad value '" + v + "' for --jobs (1 to 256)";
            request.Jobs = static_cast<int>(n);
        } else {
            error = "--gallery takes --jobs and paths, not '" + given + "'";
        }
    }
    if (error.empty() && request.Paths.empty())
        error = "--gallery needs the paths of folders or archives to show";
    return true;
}
