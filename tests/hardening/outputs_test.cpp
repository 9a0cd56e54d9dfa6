// The files a user names for the outputs, end to end with the real viewer:
// an output takes its target's place only once it is complete, nothing the
// user named is removed (a link stays a link, a device stays a device), and
// a write that fails is told with the system's reason and exit status 4.
// Messages show the bytes of names and values that could drive a terminal
// as visible escapes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scenario.h"
#include "tests/terminal/pty_session.h"

namespace {

constexpr int ScriptEnded = 3;
constexpr int OutputFailed = 4;

struct Output {
    const char* Name;
    std::function<std::vector<std::string>(const std::string& path)> Args;
};

// Each output, written after 100 ms of machine time on the viewer's menu.
const std::vector<Output> Kinds = {
    {"--dump",
     [](const std::string& p) {
         return std::vector<std::string>{"--keys=+100", "--dump=" + p};
     }},
    {"--screenshot",
     [](const std::string& p) {
         return std::vector<std::string>{"--keys=+100", "--screenshot=" + p};
     }},
    {"--wav",
     [](const std::string& p) {
         return std::vector<std::string>{"--keys=+100", "--wav=" + p};
     }},
    {"--speaker-log",  // the menu is silent: Enter shows the art file with its tune
     [](const std::string& p) {
         return std::vector<std::string>{"--keys=Enter +3000", "--speaker-log=" + p};
     }},
    {"snap:",
     [](const std::string& p) { return std::vector<std::string>{"--keys=+100 snap:" + p}; }},
    {"shot:",
     [](const std::string& p) { return std::vector<std::string>{"--keys=+100 shot:" + p}; }},
};

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Outputs : ::testing::Test {
    Outputs() : Art(Drive.Mkdir("ART")), Out(Drive.Mkdir("OUT")) {
        Drive.Write("ART/TUNE.ANS", "+Artist\r\nA tune\r\n\x1b[MFT255L8CDEFGABCDEFGAB\x0e\r\n");
    }

    RunResult Viewer(const std::vector<std::string>& args) const {
        return RunProgram("viewer", args, Art);
    }

    TempFolder Drive;
    std::string Art, Out;
};

// A link to a file: the file gets the output, the link stays, and nothing is
// left beside them.
TEST_F(Outputs, ALinkStaysALinkToTheFileThatGetsTheOutput) {
    for (const Output& o : Kinds) {
        std::string file = Out + "/file", link = Out + "/link";
        std::filesystem::remove(file);
        std::filesystem::remove(link);
        Drive.Write("OUT/file", "old");
        ASSERT_EQ(symlink("file", link.c_str()), 0);
        RunResult r = Viewer(o.Args(link));
        EXPECT_EQ(r.ExitCode, ScriptEnded) << o.Name << "\n" << r.Stderr;
        EXPECT_TRUE(IsLink(link)) << o.Name;
        std::string written = ReadWhole(file);
        EXPECT_NE(written, "old") << o.Name;
        EXPECT_GT(written.size(), 40u) << o.Name;
        EXPECT_EQ(FolderNames(Out), (std::vector<std::string>{"file", "link"})) << o.Name;
    }
}

// A device behind a link, and the device itself: written in place, never
// removed, and its error told after the run with the system's reason.
TEST_F(Outputs, AFailedWriteToADeviceIsToldAndTheDeviceStays) {
    std::string link = Out + "/full";
    ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
    for (const Output& o : Kinds)
        for (const std::string& target : {link, std::string("/dev/full")}) {
            RunResult r = Viewer(o.Args(target));
            EXPECT_EQ(r.ExitCode, OutputFailed) << o.Name << " " << target << "\n" << r.Stderr;
            EXPECT_NE(
                r.Stderr.find("viewer: cannot write " + target + ": No space left on device\n"),
                std::string::npos)
                << o.Name << "\n"
                << r.Stderr;
            EXPECT_TRUE(IsLink(link)) << o.Name;
            struct stat st {};
            EXPECT_TRUE(stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) << o.Name;
        }
}

// A write cut short (here by the file size limit) leaves the file that was
// there as it was, and no part of the new one.
TEST_F(Outputs, AWriteCutShortLeavesTheOldFile) {
    for (const Output& o : Kinds) {
        if (std::string(o.Name) == "--speaker-log") continue;  // the menu's log stays small
        std::string file = Drive.Write("OUT/file", "old");
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit small = before;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        RunResult r = Viewer(o.Args(file));
        setrlimit(RLIMIT_FSIZE, &before);
        EXPECT_EQ(r.ExitCode, OutputFailed) << o.Name << "\n" << r.Stderr;
        EXPECT_NE(r.Stderr.find("viewer: cannot write " + file + ": File too large\n"),
                  std::string::npos)
            << o.Name << "\n"
            << r.Stderr;
        EXPECT_EQ(ReadWhole(file), "old") << o.Name;
        EXPECT_EQ(FolderNames(Out), std::vector<std::string>{"file"}) << o.Name;
    }
}

// /dev/stdout is the descriptor the shell gave, written where it stands.
TEST_F(Outputs, DevStdoutIsWrittenThroughTheShellsRedirection) {
    RunResult r = Viewer(Kinds[0].Args("/dev/stdout"));
    EXPECT_EQ(r.ExitCode, ScriptEnded) << r.Stderr;
    EXPECT_EQ(r.Stdout.substr(0, 20), "{\"program\":\"viewer\",");
}

// In a terminal the message comes after the terminal is given back, so it
// stays on the shell's screen.
TEST_F(Outputs, AFailedWriteInATerminalIsToldOnTheShellsScreen) {
    PtySession s(ProgramPath("viewer"),
                 {"--display=terminal", "--drive=" + Drive.Path, "--keys=+100 snap:/dev/full Esc"},
                 {"TERM=xterm-256color"}, 80, 25);
    EXPECT_EQ(s.WaitForExit(), OutputFailed);
    EXPECT_FALSE(s.AltScreen);
    EXPECT_NE(s.ScreenText().find("viewer: cannot write /dev/full: No space left on device"),
              std::string::npos)
        << s.ScreenText();
}

// Bytes that could drive the terminal, in option values and host paths.
TEST(Messages, ControlBytesAndInvalidUtf8AreShownAsEscapes) {
    struct Case {
        std::string Arg;
        std::string Shown;  // as the message shows it
    } cases[] = {
        {"--keys=\x1b]0;X\x07", "\\x1b]0;X\\x07"},
        {"--adapter=\x9b"
         "31m",
         "\\x9b31m"},  // a lone C1 byte, not UTF-8
        {"--adapter=\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},  // C1 CSI written in UTF-8
        {"--drive=/no/such/\xff\xfe\r\n", "/no/such/\\xff\\xfe\\x0d\\x0a"},
        {"--adapter=caf\xc3\xa9", "caf\xc3\xa9"},  // plain UTF-8 stays
        {"--adapter=\xe2\x82", "\\xe2\\x82"},      // cut short
        {"--adapter=\xc0\xaf", "\\xc0\\xaf"},      // overlong
    };
    for (const Case& c : cases) {
        RunResult r = RunProgram("viewer", {c.Arg});
        EXPECT_EQ(r.ExitCode, 2) << c.Shown;
        EXPECT_NE(r.Stderr.find(c.Shown), std::string::npos) << r.Stderr;
        for (size_t i = 0; i + 1 < r.Stderr.size(); i++)
            EXPECT_GE(static_cast<uint8_t>(r.Stderr[i]), 0x20) << c.Shown << " at " << i;
    }
}

}  // namespace
