// The real intro run headless with key scripts. One run takes a dump in every
// frame from power-on to the last fade; the expected frames are computed from
// the picture and the star rules (star_model.h). Frame f is the time from the
// start of retrace f to the next (retraces begin every 100/7 ms).
#include "tests/support/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "intro/picture.h"
#include "tests/intro/star_model.h"

namespace {

constexpr int KeyMs = 3990;
// The first retrace at or after the key: its frame's update is followed by
// the poll that sees the key, and the wipe-in's first column is drawn.
constexpr int KeyFrame = (KeyMs * 7 + 99) / 100;
constexpr int FirstPictureFrame = 66;  // after the fade, the palette load and the stride 0
constexpr int UnfoldEnd = FirstPictureFrame + 162;
constexpr int WipeEnd = KeyFrame + 150;
constexpr int LastFrame = WipeEnd + 64;  // the last fade step's frame, which ends in the credits

// A time well inside frame f.
int SnapMs(int frame) {
    return frame * 100 / 7 + 7;
}

struct Frame {
    int Mode = 0;
    int Retraces = -1;
    int Stride = -1;
    std::vector<uint8_t> Dac;
    std::vector<uint8_t> Screen;
};

std::vector<uint8_t> DacOf(const nlohmann::json& dump) {
    std::vector<uint8_t> dac;
    for (int i = 0; i < 256; i++)
        for (int c : DumpDac(dump, i)) dac.push_back(static_cast<uint8_t>(c));
    return dac;
}

std::vector<uint8_t> FadedBy(const uint8_t* palette, int steps) {
    std::vector<uint8_t> out(768);
    for (int i = 0; i < 768; i++) out[i] = static_cast<uint8_t>(std::max(0, palette[i] - steps));
    return out;
}

bool InCaption(int offset) {
    int x = offset % PictureWidth, y = offset / PictureWidth;
    return offset < PictureBytes && x >= CaptionRegion.Left && y >= CaptionRegion.Top;
}

// The first offset where two screens differ, or -1.
int FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                    bool skipCaption = false) {
    for (int i = 0; i < 65536; i++)
        if (a[i] != b[i] && !(skipCaption && InCaption(i))) return i;
    return -1;
}

class IntroTimeline : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Folder = std::make_unique<TempFolder>();
        std::vector<std::pair<int, std::string>> events = {{KeyMs, "Space"}};
        for (int f = 0; f < LastFrame; f++) events.push_back({SnapMs(f), "snap:" + SnapPath(f)});
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string script;
        int now = 0;
        for (const auto& [ms, token] : events) {
            script.append("+")
                .append(std::to_string(ms - now))
                .append(" ")
                .append(token)
                .append(" ");
            now = ms;
        }
        Run = std::make_unique<RunResult>(RunProgram("intro", {"--keys=" + script}));
    }
    static void TearDownTestSuite() {
        Frames.clear();
        Run.reset();
        Folder.reset();
    }
    static std::string SnapPath(int f) {
        return Folder->Path + "/frame" + std::to_string(f) + ".json";
    }

    // The dump of frame f, read when first asked for.
    static const Frame& At(int f) {
        auto found = Frames.find(f);
        if (found != Frames.end()) return found->second;
        Frame& frame = Frames[f];
        std::ifstream in(SnapPath(f));
        if (!in) return frame;
        nlohmann::json dump = nlohmann::json::parse(in);
        frame.Mode = dump.at("mode").get<int>();
        frame.Dac = DacOf(dump);
        if (frame.Mode == 19) {
            frame.Retraces = dump.at("retraces").get<int>();
            frame.Stride = dump.at("crtc_offset").get<int>();
            frame.Screen = DumpFrameBuffer(dump);
        }
        return frame;
    }

    static inline std::unique_ptr<TempFolder> Folder;
    static inline std::unique_ptr<RunResult> Run;
    static inline std::map<int, Frame> Frames;
};

TEST_F(IntroTimeline, RunsToTheCreditsAndEndsWithZero) {
    EXPECT_EQ(Run->ExitCode, 0) << Run->Stderr;
    EXPECT_EQ(Run->Stderr, "");
    const nlohmann::json& d = Run->Dump;
    ASSERT_EQ(d.at("mode"), 3);
    EXPECT_EQ(d.at("rows"), 25);
    // The credits come right after the last fade step's retrace.
    EXPECT_EQ(static_cast<int>(d.at("time_ms").get<double>() * 7 / 100), LastFrame);
    const std::string lines[4] = {"Coded by: Quell", "   \xF4", " M o r v i k  ", "   \xF5"};
    for (int row = 1; row <= 4; row++) {
        std::string expected = lines[row - 1] + std::string(80 - lines[row - 1].size(), ' ');
        EXPECT_EQ(DumpBytes(d, row, 1, 80), expected) << "row " << row;
        for (int x = 1; x <= 80; x++) ASSERT_EQ(DumpAttr(d, x, row), 0x07) << x << "," << row;
    }
    EXPECT_EQ(d.at("cursor").at("x"), 1);
    EXPECT_EQ(d.at("cursor").at("y"), 5);
}

TEST_F(IntroTimeline, TheTextScreenFadesOneLevelARetraceFor64Retraces) {
    const Frame& start = At(0);
    ASSERT_EQ(start.Mode, 3);
    ASSERT_EQ(*std::max_element(start.Dac.begin(), start.Dac.end()), 63);
    for (int f = 1; f < 64; f++) {
        ASSERT_EQ(At(f).Mode, 3) << "frame " << f;
        ASSERT_EQ(At(f).Dac, FadedBy(start.Dac.data(), f)) << "frame " << f;
    }
    EXPECT_EQ(At(64).Mode, 19);
    EXPECT_EQ(At(64).Retraces, 64);
}

TEST_F(IntroTimeline, ThePaletteLoadsThenThePictureShowsItsFirstRowAtStrideZero) {
    const std::vector<uint8_t> black(65536, 0);
    EXPECT_EQ(At(64).Screen, black);
    EXPECT_EQ(At(65).Screen, black);
    EXPECT_EQ(At(65).Dac,
              std::vector<uint8_t>(IntroPalette.Components, IntroPalette.Components + 768));
    EXPECT_EQ(At(65).Stride, 40);
    EXPECT_EQ(At(FirstPictureFrame).Stride, 0);
    EXPECT_NE(At(FirstPictureFrame).Screen, black);
}

TEST_F(IntroTimeline, TheUnfoldStepsTheStrideTo40In162Retraces) {
    // Stride 0 from the set-up and the unfold's first two steps, then each
    // value for two steps of two retraces.
    std::vector<int> expected(6, 0);
    for (int v = 1; v < 40; v++) expected.insert(expected.end(), 4, v);
    ASSERT_EQ(expected.size(), 162u);
    for (int i = 0; i < 162; i++) {
        int f = FirstPictureFrame + i;
        ASSERT_EQ(At(f).Retraces, f);
        ASSERT_EQ(At(f).Stride, expected[i]) << "frame " << f;
    }
    for (int f = UnfoldEnd; f < LastFrame; f += 17) EXPECT_EQ(At(f).Stride, 40) << "frame " << f;
}

TEST_F(IntroTimeline, TheStarsStandStillDuringTheUnfold) {
    StarFieldModel model;
    model.Update();
    for (int f = FirstPictureFrame; f <= UnfoldEnd; f++)
        ASSERT_EQ(FirstDifference(At(f).Screen, model.Screen), -1) << "frame " << f;
}

TEST_F(IntroTimeline, TheStarsMoveOnceAFrameUntilTheKey) {
    StarFieldModel model;
    for (int f = UnfoldEnd + 1; f < KeyFrame; f++) {
        model.UpdateTo(f - UnfoldEnd + 1);
        ASSERT_EQ(FirstDifference(At(f).Screen, model.Screen), -1) << "frame " << f;
    }
}

TEST_F(IntroTimeline, TheCaptionStaysBlankUntilTheWipeIn) {
    for (int f = FirstPictureFrame; f < KeyFrame; f++)
        for (int y = CaptionRegion.Top; y <= CaptionRegion.Bottom; y++)
            for (int x = CaptionRegion.Left; x <= CaptionRegion.Right; x++)
                ASSERT_EQ(At(f).Screen[x + PictureWidth * y], 0) << "frame " << f;
}

TEST_F(IntroTimeline, TheWipeInRevealsOneColumnAFrameFor150Frames) {
    StarFieldModel model;
    model.UpdateTo(KeyFrame - UnfoldEnd + 1);
    for (int j = 0; j <= 150; j++) {
        const Frame& frame = At(KeyFrame + j);
        int last = std::min(CaptionRegion.Left + j, 319);
        for (int y = CaptionRegion.Top; y <= CaptionRegion.Bottom; y++)
            for (int x = CaptionRegion.Left; x <= CaptionRegion.Right; x++) {
                int expected = IntroPicture[std::min(x, last) + PictureWidth * y];
                ASSERT_EQ(frame.Screen[x + PictureWidth * y], expected)
                    << "frame " << KeyFrame + j << " at " << x << "," << y;
            }
        ASSERT_EQ(FirstDifference(frame.Screen, model.Screen, true), -1) << "the stars stand still";
    }
    EXPECT_EQ(At(WipeEnd).Dac,
              std::vector<uint8_t>(IntroPalette.Components, IntroPalette.Components + 768));
}

TEST_F(IntroTimeline, ThePictureFadesOneLevelARetraceFor64Retraces) {
    for (int s = 0; s < 64; s++) {
        int f = WipeEnd + s;
        ASSERT_EQ(At(f).Mode, 19) << "frame " << f;
        ASSERT_EQ(At(f).Dac, FadedBy(IntroPalette.Components, s)) << "frame " << f;
    }
    // The 64th step comes with the next retrace, and the credits right after it.
    EXPECT_EQ(static_cast<int>(Run->Dump.at("time_ms").get<double>() * 7 / 100), WipeEnd + 64);
}

TEST_F(IntroTimeline, NoStarEverEntersTheCaptionRows) {
    for (int f = FirstPictureFrame; f < LastFrame; f += 3) {
        const Frame& frame = At(f);
        for (int o = 190 * PictureWidth; o < 65536; o++) {
            bool caption = InCaption(o);
            int picture = o < PictureBytes ? IntroPicture[o] : 0;
            ASSERT_TRUE(caption || frame.Screen[o] == picture) << "frame " << f << " offset " << o;
            ASSERT_FALSE(frame.Screen[o] >= 1 && frame.Screen[o] <= 3) << "frame " << f;
        }
    }
}

// A key typed ahead during the unfold: the wait still shows one frame of
// moving stars, polls, and the wipe-in starts in that frame.
TEST(IntroKeys, AKeyTypedDuringTheUnfoldEndsTheWaitAfterOneFrame) {
    TempFolder folder;
    std::string script = "+2500 Space";
    int now = 2500;
    for (int f = UnfoldEnd; f <= UnfoldEnd + 2; f++) {
        script += " +" + std::to_string(SnapMs(f) - now) + " snap:" + folder.Path + "/" +
                  std::to_string(f) + ".json";
        now = SnapMs(f);
    }
    RunResult r = RunProgram("intro", {"--keys=" + script});
    ASSERT_EQ(r.ExitCode, 0);
    StarFieldModel model;
    for (int f = UnfoldEnd; f <= UnfoldEnd + 2; f++) {
        std::ifstream in(folder.Path + "/" + std::to_string(f) + ".json");
        ASSERT_TRUE(in) << "frame " << f;
        std::vector<uint8_t> screen = DumpFrameBuffer(nlohmann::json::parse(in));
        model.UpdateTo(f == UnfoldEnd ? 1 : 2);
        EXPECT_EQ(FirstDifference(screen, model.Screen, true), -1) << "frame " << f;
        int revealed = f - UnfoldEnd;  // columns of the caption shown
        int x = CaptionRegion.Left + revealed - 1;
        for (int y = CaptionRegion.Top; y <= CaptionRegion.Bottom; y++)
            EXPECT_EQ(screen[CaptionRegion.Right + PictureWidth * y],
                      revealed ? IntroPicture[x + PictureWidth * y] : 0)
                << "frame " << f << " row " << y;
    }
}

// Ctrl-Break is acted on at the key read after the wait, or at the first
// credits line.
TEST(IntroBreak, EndsWith255WhereTheConsoleActsOnIt) {
    const struct {
        const char* Keys;
        int Mode;
    } cases[] = {
        {"+500 Break", 19},              // during the first fade
        {"+2500 Break", 19},             // during the unfold
        {"+3990 Break", 19},             // in the key wait
        {"+3990 Space +1000 Break", 3},  // during the wipe-in
        {"+3990 Space +2500 Break", 3},  // during the last fade
    };
    for (const auto& c : cases) {
        RunResult r = RunProgram("intro", {std::string("--keys=") + c.Keys});
        EXPECT_EQ(r.ExitCode, 255) << c.Keys;
        ASSERT_EQ(r.Dump.at("mode"), c.Mode) << c.Keys;
        if (c.Mode == 19) {
            // Still the picture in its colours, the caption never wiped in.
            EXPECT_EQ(r.Dump.at("crtc_offset"), 40) << c.Keys;
            EXPECT_EQ(DumpDac(r.Dump, 200), std::vector<int>(&IntroPalette.Components[600],
                                                             &IntroPalette.Components[603]));
            std::vector<uint8_t> screen = DumpFrameBuffer(r.Dump);
            for (int x = CaptionRegion.Left; x <= CaptionRegion.Right; x++)
                ASSERT_EQ(screen[x + PictureWidth * 195], 0) << c.Keys;
        } else {
            EXPECT_EQ(DumpBytes(r.Dump, 1, 1, 15), "Coded by: Quell") << c.Keys;
            EXPECT_EQ(DumpBytes(r.Dump, 2, 1, 3), "^C ") << c.Keys;
            EXPECT_EQ(DumpBytes(r.Dump, 3, 1, 5), "     ") << c.Keys;
        }
    }
}

TEST(IntroKeys, AnyKeyEndsTheWait) {
    for (const char* key : {"F1", "Esc", "a", "Enter"}) {
        RunResult r = RunProgram("intro", {std::string("--keys=+3990 ") + key});
        EXPECT_EQ(r.ExitCode, 0) << key;
        EXPECT_EQ(DumpBytes(r.Dump, 3, 1, 14), " M o r v i k  ") << key;
    }
}

TEST(IntroStartMode, StartedFromFiftyRowsEndsIn80x25) {
    TempFolder folder;
    std::string start = folder.Path + "/start.json";
    RunResult r =
        RunProgram("intro", {"--start-mode=259", "--keys=+7 snap:" + start + " +3983 Space"});
    EXPECT_EQ(r.ExitCode, 0);
    std::ifstream in(start);
    ASSERT_TRUE(in);
    EXPECT_EQ(nlohmann::json::parse(in).at("rows"), 50);
    EXPECT_EQ(r.Dump.at("mode"), 3);
    EXPECT_EQ(r.Dump.at("rows"), 25);
    EXPECT_EQ(DumpBytes(r.Dump, 1, 1, 15), "Coded by: Quell");
}

}  // namespace
