// Bad input never crashes, hangs or corrupts: each case puts one hostile
// thing into a real art folder, runs the real viewer headless with a key
// script, and checks the screen it leaves, its exit code and its messages.
// The viewer runs in C:\ART; rows 13-21 of its menu are the file list, the
// name from column 6, the artist from column 29. Enter displays the selected
// file from row 1. A run ends with status 3 when the script is used up and
// the viewer asks for a key or looks for one (as a display does after each
// line), so a display that must run to its end is followed by a long wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scenario.h"
#include "tests/terminal/pty_session.h"

namespace {

constexpr int ScriptEnded = 3;

// An art file: the artist line with the header marker, the description line
// and the art.
std::string ArtFileText(const std::string& artist, const std::string& art) {
    return "+" + artist + "\r\nA piece\r\n" + art;
}

// The keys that select list entry n (1-based) from the start and press Enter.
std::string EnterOn(int n) {
    std::string keys;
    for (int i = 1; i < n; i++) keys += "Down ";
    return keys + "Enter";
}

// Enter on entry n, and 1000 s of machine time for the display to run to its
// end and its prompt to wait: a wait holds back the token after it, and the
// script is used up only once that token is taken.
std::string Show(int n) {
    return EnterOn(n) + " +1000000";
}

std::string ListName(const nlohmann::json& dump, int entry) {
    std::string name = DumpBytes(dump, 12 + entry, 6, 17);
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

std::string ListArtist(const nlohmann::json& dump, int entry) {
    std::string artist = DumpBytes(dump, 12 + entry, 29, 48);
    return artist.substr(0, artist.find_last_not_of(' ') + 1);
}

bool ScreenShows(const nlohmann::json& dump, const std::string& text) {
    for (const auto& row : dump.at("text"))
        if (row.get<std::string>().find(text) != std::string::npos) return true;
    return false;
}

// C:\ with the viewer's folder ART, and runs of the viewer in it.
struct BadInput : ::testing::Test {
    BadInput() : Art(Drive.Mkdir("ART")) {}

    RunResult Viewer(const std::string& keys, std::vector<std::string> args = {}) const {
        args.push_back("--keys=" + keys);
        return RunProgram("viewer", args, Art);
    }

    // A run that must end normally: out of keys, nothing on stderr but that.
    RunResult CleanRun(const std::string& keys, std::vector<std::string> args = {}) const {
        RunResult r = Viewer(keys, std::move(args));
        EXPECT_EQ(r.ExitCode, ScriptEnded) << keys << "\n" << r.Stderr;
        EXPECT_EQ(r.Stderr, "viewer: the key script ended\n") << keys;
        EXPECT_FALSE(r.Dump.is_null()) << keys;
        return r;
    }

    void Write(const std::string& name, const std::string& bytes) const {
        Drive.Write("ART/" + name, bytes);
    }

    // Machine time of one menu redraw: the run that only reaches the menu.
    double RedrawMs() const { return CleanRun("").Dump.at("time_ms").get<double>(); }

    TempFolder Drive;
    std::string Art;
};

// What may stand in for a file that cannot be opened: listed as the search
// finds it with the line of a file without the header, and Enter on it
// shows nothing (no fade, no prompt: only the menu is drawn again, so the
// run takes two redraws) and leaves the viewer working.
void ExpectUnopenable(const BadInput& t, int entry, const std::string& name) {
    RunResult menu = t.CleanRun("");
    EXPECT_EQ(ListName(menu.Dump, entry), name);
    EXPECT_EQ(ListArtist(menu.Dump, entry), "Unknown");
    RunResult enter = t.CleanRun(EnterOn(entry));
    EXPECT_EQ(enter.Dump.at("time_ms").get<double>(), 2 * t.RedrawMs()) << name;
    EXPECT_EQ(ListName(enter.Dump, entry), name);
}

TEST_F(BadInput, FolderNamedLikeAnArtFileIsListedAndGivesNoDisplay) {
    Write("GOOD.ANS", ArtFileText("Good", "GOOD ART"));
    Drive.Mkdir("ART/PICS.ANS");
    Drive.Mkdir("ART/PICS.LIT");  // size 0: the first mask does not list it
    ExpectUnopenable(*this, 2, "PICS.ANS");
    EXPECT_EQ(ListName(CleanRun("").Dump, 3), "");
    RunResult after = CleanRun(EnterOn(2) + " Up " + Show(1));
    EXPECT_EQ(DumpRow(after.Dump, 1).substr(0, 8), "GOOD ART");
}

TEST_F(BadInput, FifoNamedLikeAnArtFileNeverBlocks) {
    Write("GOOD.ANS", ArtFileText("Good", "GOOD ART"));
    ASSERT_EQ(mkfifo((Art + "/X.ANS").c_str(), 0644), 0);
    ExpectUnopenable(*this, 2, "X.ANS");
    RunResult after = CleanRun(EnterOn(2) + " Up " + Show(1));
    EXPECT_EQ(DumpRow(after.Dump, 1).substr(0, 8), "GOOD ART");
}

// Root reads every file whatever its mode, so there the viewer runs as the
// unprivileged user "nobody" (uid 65534) in a child process for this case.
TEST_F(BadInput, FileWithoutReadPermissionIsListedAndGivesNoDisplay) {
    Write("GOOD.ANS", ArtFileText("Good", "GOOD ART"));
    Write("SECRET.ANS", ArtFileText("Secret", "SECRET ART"));
    ASSERT_EQ(chmod((Art + "/SECRET.ANS").c_str(), 0), 0);
    if (geteuid() != 0) {
        ExpectUnopenable(*this, 2, "SECRET.ANS");
        return;
    }
    chmod(Drive.Path.c_str(), 0755);
    chmod(Art.c_str(), 0755);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        if (access(ProgramPath("viewer").c_str(), X_OK) != 0) _exit(3);
        ExpectUnopenable(*this, 2, "SECRET.ANS");
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "running as root, and the viewer cannot be run as the user nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the case failed as the user nobody (see above)";
}

// The viewer stops in the middle of its run, after the scan and before
// Enter: its script writes a screen snapshot into a FIFO whose pipe is
// smaller than the snapshot, so it waits there until the test reads. The
// test deletes the file while the viewer waits.
TEST_F(BadInput, FileDeletedBetweenTheScanAndEnterGivesNoDisplay) {
    Write("GONE.ANS", ArtFileText("Gone", "GONE ART"));
    Write("STAY.ANS", ArtFileText("Stay", "STAY ART"));
    std::string fifo = Drive.Path + "/snap.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);

    RunResult r;
    std::thread run([&] { r = Viewer("+100 snap:" + fifo + " Enter Up"); });
    pollfd p{reader, POLLIN, 0};
    bool waiting = poll(&p, 1, 60000) == 1;
    bool deleted = waiting && unlink((Art + "/GONE.ANS").c_str()) == 0;
    fcntl(reader, F_SETFL, 0);
    std::string snapshot;
    char buffer[4096];
    for (ssize_t n; waiting && (n = read(reader, buffer, sizeof buffer)) > 0;)
        snapshot.append(buffer, n);
    close(reader);
    run.join();
    ASSERT_TRUE(waiting) << "the viewer never wrote its snapshot";
    ASSERT_TRUE(deleted);

    nlohmann::json before = nlohmann::json::parse(snapshot);
    EXPECT_EQ(ListName(before, 1), "GONE.ANS");
    EXPECT_EQ(r.ExitCode, ScriptEnded) << r.Stderr;
    EXPECT_EQ(r.Stderr, "viewer: the key script ended\n");
    // Enter found nothing to show and the menu, drawn again, lists what is left.
    EXPECT_EQ(ListName(r.Dump, 1), "STAY.ANS");
    EXPECT_EQ(ListName(r.Dump, 2), "");
}

TEST_F(BadInput, AThousandMatchingFilesGive255Entries) {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "F%04d.ANS", i);
        names.push_back(name);
        Write(name, ArtFileText("Artist " + std::to_string(i), "ART NUMBER " + std::to_string(i)));
    }
    std::sort(names.begin(), names.end());
    RunResult end = CleanRun("End");
    for (int row = 1; row <= 9; row++) {
        EXPECT_EQ(ListName(end.Dump, row), names[246 + row - 1]);
        EXPECT_EQ(ListArtist(end.Dump, row), "Artist " + std::to_string(246 + row - 1));
    }
    // Down on the last entry stays there; Enter shows entry 255.
    RunResult last = CleanRun("End Down Down " + Show(1));
    EXPECT_EQ(DumpRow(last.Dump, 1).substr(0, 14), "ART NUMBER 254");
}

TEST_F(BadInput, FiftyMegabyteLineShowsItsFirst255Bytes) {
    std::string first;
    for (int i = 0; i < 255; i++) first += static_cast<char>('a' + i % 26);
    {
        std::ofstream out(Art + "/HUGE.ANS", std::ios::binary);
        out << ArtFileText("Huge", first);
        std::string rest(1 << 20, 'Z');
        for (int i = 0; i < 50; i++) out << rest;
    }
    RunResult r = CleanRun(Show(1));
    EXPECT_EQ(ListName(r.Dump, 1), "");  // the display covers the menu
    EXPECT_EQ(DumpBytes(r.Dump, 1, 1, 80), first.substr(0, 80));
    EXPECT_EQ(DumpBytes(r.Dump, 2, 1, 80), first.substr(80, 80));
    EXPECT_EQ(DumpBytes(r.Dump, 3, 1, 80), first.substr(160, 80));
    EXPECT_EQ(DumpBytes(r.Dump, 4, 1, 16), first.substr(240, 15) + " ");
    EXPECT_FALSE(ScreenShows(r.Dump, "Z"));
    EXPECT_TRUE(ScreenShows(r.Dump, "PRESS KEY"));
    // The file is read as a stream: the viewer never held much of it.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 40 * 1024) << "peak resident set in KiB";
}

// The list reads a file's header from its first 64 KB only: a first line
// longer than that is read as far as it goes, and the second line, beyond
// it, is not read at all. A huge file costs the list no more than that.
TEST_F(BadInput, TheHeaderIsReadFromTheFirst64KilobytesOnly) {
    Write("LONG.ANS", "+Long" + std::string(70000, 'x') + "\r\nBeyond the prefix\r\nART");
    Write("SHORT.ANS", "+Short" + std::string(65000, 'x') + "\r\nWithin\r\nART");
    Write("VAST.ANS", "+Vast");
    ASSERT_EQ(truncate((Art + "/VAST.ANS").c_str(), int64_t{1} << 40), 0);  // 1 TB of no CR
    RunResult r = CleanRun("");
    EXPECT_EQ(ListName(r.Dump, 1), "LONG.ANS");
    EXPECT_EQ(ListArtist(r.Dump, 1), "Long" + std::string(15, 'x'));
    EXPECT_EQ(DumpBytes(r.Dump, 13, 49, 73), std::string(25, ' '));
    EXPECT_EQ(ListArtist(r.Dump, 2), "Short" + std::string(14, 'x'));
    EXPECT_EQ(DumpBytes(r.Dump, 14, 49, 73), std::string(19, ' ') + "Within");
    EXPECT_EQ(ListArtist(r.Dump, 3).substr(0, 4), "Vast");
}

// Every byte but the end-of-text mark 0x1A, so that the whole file goes
// through the renderer: control bytes, sequences, music, clears.
TEST_F(BadInput, TenMegabytesOfRandomBytesAreShownToTheEnd) {
    std::mt19937 random(8);
    std::string bytes(10 << 20, ' ');
    for (char& c : bytes) {
        c = static_cast<char>(random());
        if (c == 0x1A) c = 0;
    }
    Write("NOISE.ANS", bytes);
    RunResult r = CleanRun(Show(1));
    EXPECT_TRUE(ScreenShows(r.Dump, "PRESS KEY"));
}

TEST_F(BadInput, OddHostNamesGetStableNamesThatOpenTheirOwnFiles) {
    const std::vector<std::string> hosts = {
        "my art.ans",        "caf\xc3\xa9.ans", ".hidden.ans", "verylongname1.ans",
        "verylongname2.ans", "a.ans",           "A.ANS"};
    for (size_t i = 0; i < hosts.size(); i++)
        Write(hosts[i], ArtFileText("Tag" + std::to_string(i), "BODY OF " + std::to_string(i)));
    RunResult first = CleanRun("");
    RunResult again = CleanRun("");
    std::set<std::string> names;
    for (int entry = 1; entry <= static_cast<int>(hosts.size()); entry++) {
        std::string name = ListName(first.Dump, entry);
        EXPECT_EQ(ListName(again.Dump, entry), name);
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_LE(name.size(), 12u) << name;
        EXPECT_EQ(name.find(' '), std::string::npos) << name;
        // The artist comes from the file behind the name, and so does the display.
        std::string artist = ListArtist(first.Dump, entry);
        ASSERT_EQ(artist.substr(0, 3), "Tag") << name;
        RunResult shown = CleanRun(Show(entry));
        EXPECT_EQ(DumpRow(shown.Dump, 1).substr(0, 9), "BODY OF " + artist.substr(3)) << name;
    }
    EXPECT_EQ(ListName(first.Dump, static_cast<int>(hosts.size()) + 1), "");
    EXPECT_TRUE(names.count("A.ANS"));
}

TEST_F(BadInput, SymlinkLoopsNeitherHangNorCrash) {
    Write("GOOD.ANS", ArtFileText("Good", "GOOD ART"));
    ASSERT_EQ(symlink("SELF.ANS", (Art + "/SELF.ANS").c_str()), 0);
    ASSERT_EQ(symlink("PONG.ANS", (Art + "/PING.ANS").c_str()), 0);
    ASSERT_EQ(symlink("PING.ANS", (Art + "/PONG.ANS").c_str()), 0);
    ASSERT_EQ(symlink(".", (Art + "/LOOP.ANS").c_str()), 0);  // a folder that holds itself
    RunResult menu = CleanRun("");
    // The links that lead nowhere are not files; the folder link is a folder.
    EXPECT_EQ(ListName(menu.Dump, 1), "GOOD.ANS");
    EXPECT_EQ(ListName(menu.Dump, 2), "LOOP.ANS");
    EXPECT_EQ(ListName(menu.Dump, 3), "");
    ExpectUnopenable(*this, 2, "LOOP.ANS");
}

// Masks typed after F6 that climb out of the drive, name it by another
// letter, or are nothing but separators and wildcards: the drive's root is as
// far as any of them reaches, and the viewer goes on working.
TEST_F(BadInput, HostileMasksStayOnTheDrive) {
    Write("GOOD.ANS", ArtFileText("Good", "GOOD ART"));
    Drive.Write("OUTSIDE.ANS", ArtFileText("Outside", "OUTSIDE ART"));
    const std::string drive = "--drive=" + Art;  // C:\ is ART; OUTSIDE.ANS lies above it
    const std::vector<std::string> masks = {"..\\*.ANS",
                                            "..\\..\\..\\..\\*.*",
                                            "../../*.ANS",
                                            "D:\\*.ANS",
                                            "C:..\\*.ANS",
                                            "\\\\\\*.ANS",
                                            "*.*.*.*",
                                            "??????????????.???????",
                                            std::string(120, '\\') + "*.ANS",
                                            std::string(120, '*')};
    for (const std::string& mask : masks) {
        RunResult r = CleanRun("F6 text:" + mask + " Enter", {drive});
        for (int entry = 1; entry <= 9; entry++)
            EXPECT_NE(ListArtist(r.Dump, entry), "Outside") << mask;
        RunResult shown = CleanRun("F6 text:" + mask + " Enter End " + Show(1), {drive});
        EXPECT_FALSE(ScreenShows(shown.Dump, "OUTSIDE ART")) << mask;
    }
}

// /proc/self/mem opens like a file but fails to read at offset 0, so the scan
// that reads its header meets a read error: the viewer stops with a message
// that names the file and a non-zero code, after writing its last screen.
TEST_F(BadInput, ReadErrorAfterOpeningStopsWithAMessage) {
    Write("GOOD.ANS", ArtFileText("Good", "GOOD ART"));
    ASSERT_EQ(symlink("/proc/self/mem", (Art + "/MEM.ANS").c_str()), 0);
    RunResult r = Viewer("Enter");
    EXPECT_NE(r.ExitCode, 0);
    EXPECT_NE(r.ExitCode, ScriptEnded);
    EXPECT_LT(r.ExitCode, 128) << "ended by a signal";
    EXPECT_NE(r.Stderr.find("MEM.ANS"), std::string::npos) << r.Stderr;
    EXPECT_NE(r.Stderr.find("read error"), std::string::npos) << r.Stderr;
    EXPECT_EQ(std::count(r.Stderr.begin(), r.Stderr.end(), '\n'), 1) << r.Stderr;
    EXPECT_FALSE(r.Dump.is_null());
}

// The same in a terminal: the message, and the terminal as it was before.
TEST_F(BadInput, ReadErrorInATerminalGivesTheTerminalBack) {
    Write("GOOD.ANS", ArtFileText("Good", "GOOD ART"));
    ASSERT_EQ(symlink("/proc/self/mem", (Art + "/MEM.ANS").c_str()), 0);
    PtySession s(ProgramPath("viewer"), {"--display=terminal", "--drive=" + Art},
                 {"TERM=xterm-256color"}, 80, 25);
    int status = s.WaitForExit();
    EXPECT_NE(status, 0);
    EXPECT_LT(status, 128) << "ended by a signal";
    EXPECT_NE(s.ScreenText().find("read error"), std::string::npos) << s.ScreenText();
    EXPECT_FALSE(s.AltScreen);
    EXPECT_TRUE(s.CursorVisible);
    EXPECT_TRUE(SameModes(s.Before, s.Modes()));
}

// Tone and silence times are held to 32767 ms each, whatever the numbers in
// the music, and notes outside the table give no tone. (A music text starts
// with the "M" of its introducer, which takes the next letter with it.)
TEST_F(BadInput, ExtremeMusicIsBounded) {
    std::string art;
    art += "\x1b[MFMLT1L1O3C" + std::string(200, '.') + "\x0e\r\n";  // 240 s and much more
    art += "\x1b[MFT0C\x0e\r\n";                                     // no tempo: T1 holds
    art += "\x1b[MFN99N99\x0e\r\n";             // no earlier note: silent, no time
    art += "\x1b[MFO9T255L64C\x0e\r\n";         // no octave 9: octave 4
    art += "\x1b[MFO4C\x0e\r\n";                // the same note
    art += "\x1b[MFO0C-P1\x0e\r\n";             // below the lowest note: no tone
    art += "\x1b[MFT32767L32767N84N0\x0e\r\n";  // shorter than a millisecond
    Write("MUSIC.ANS", ArtFileText("Music", art));
    std::string log = Drive.Path + "/speaker.log";
    RunResult r = CleanRun(Show(1), {"--speaker-log=" + log});
    EXPECT_TRUE(ScreenShows(r.Dump, "PRESS KEY"));

    // The tones that sounded: frequency and milliseconds.
    std::vector<std::pair<int, double>> tones;
    std::ifstream in(log);
    double time = 0, onSince = 0;
    int hz = 0, sounding = 0;
    while (in >> time >> hz) {
        if (sounding > 0 && time > onSince) tones.emplace_back(sounding, time - onSince);
        sounding = hz;
        onSince = time;
    }
    EXPECT_EQ(sounding, 0) << "the speaker is still on";
    ASSERT_EQ(tones.size(), 4u);
    EXPECT_EQ(tones[0].second, 32767);
    EXPECT_EQ(tones[1], tones[0]);
    EXPECT_EQ(tones[2], tones[3]);
    EXPECT_NE(tones[2].first, tones[0].first);
    EXPECT_LE(time, 2 * 32767 + 5000);
}

}  // namespace
