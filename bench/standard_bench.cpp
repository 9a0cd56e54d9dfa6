// The standard dialect's throughput on the real art (tests/data/realart),
// fed as the viewer feeds a piece at full speed: blocks of 4 KB, the screen
// brought up to date after each. Beside it, in the same run, libvterm (a
// terminal emulator library) parses the same bytes into the same 80x50 screen, and
// the same art with every colour written as a 24-bit colour sequence shows
// what the longer sequences and the cells' true colours cost, beside libvterm
// on those bytes too; so does the art as UTF-8, with its blocks and lines as
// code page 437's characters or as sextants (glyphs beyond it), beside
// libvterm reading UTF-8. The end of the output compares them.
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/console.h"
#include "platform/machine/cp437.h"
#include "platform/machine/machine.h"
#include "viewer/standard/standard.h"

namespace {

constexpr size_t BlockBytes = 4096;
constexpr int ScreenRows = 50;

// The same art with each colour parameter 30-37 and 40-47 written as
// 38;2;r;g;b and 48;2;r;g;b of the colour it names.
std::string AsTrueColour(const std::string& art) {
    static const int Rgb[8][3] = {{0, 0, 0},   {170, 0, 0},   {0, 170, 0},   {170, 85, 0},
                                  {0, 0, 170}, {170, 0, 170}, {0, 170, 170}, {170, 170, 170}};
    static const std::regex Sgr("\x1b\\[([0-9;]*)m");
    std::string out;
    auto last = art.cbegin();
    for (std::sregex_iterator it(art.begin(), art.end(), Sgr), end; it != end; ++it) {
        out.append(last, (*it)[0].first);
        std::string params = (*it)[1].str(), rewritten;
        std::stringstream in(params);
        for (std::string p; std::getline(in, p, ';');) {
            int v = p.empty() ? 0 : std::stoi(p);
            if (!rewritten.empty()) rewritten += ';';
            if ((v >= 30 && v <= 37) || (v >= 40 && v <= 47)) {
                const int* c = Rgb[v % 10];
                rewritten += (v < 40 ? "38;2;" : "48;2;") + std::to_string(c[0]) + ";" +
                             std::to_string(c[1]) + ";" + std::to_string(c[2]);
            } else {
                rewritten += p;
            }
        }
        out += "\x1b[" + rewritten + "m";
        last = (*it)[0].second;
    }
    out.append(last, art.cend());
    return out;
}

// The same art as UTF-8: each glyph of 0x80-0xFF as its character, or with
// beyond, its blocks, shades and lines (0xB0-0xDF) as the first 48 sextants
// instead, characters code page 437 lacks.
std::string AsUtf8(const std::string& art, bool beyond) {
    std::string out;
    for (const char c : art) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80)
            out += c;
        else if (beyond && b >= 0xB0 && b <= 0xDF)
            AppendUtf8(out, 0x1FB00 + (b - 0xB0));
        else
            out += Cp437ToUtf8(b);
    }
    return out;
}

const std::string& Art16() {
    static const std::string art = ArtIn(REALART_DIR);
    return art;
}

const std::string& Art24() {
    static const std::string art = AsTrueColour(Art16());
    return art;
}

void RunStandard(benchmark::State& state, const std::string& art, bool utf8 = false) {
    PowerOnForBench("bench", {});
    SetTextMode(3 + 256);
    const auto* bytes = reinterpret_cast<const uint8_t*>(art.data());
    auto piece = std::make_unique<StandardStateRecord>();
    MusicStateRecord music;
    for (auto _ : state) {
        CurrentMachine().Clock.Now = 0;
        StartStandard(*piece, ScreenRows, false, &music,
                      utf8 ? StandardConventions::Terminal : StandardConventions::Dos, utf8);
        for (size_t at = 0; at < art.size(); at += BlockBytes) {
            WriteStandard(*piece, bytes + at,
                          static_cast<int>(std::min(BlockBytes, art.size() - at)));
            ShowStandard(*piece);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * art.size()));
    state.counters["pieces_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The same screen as the dialect's (50 rows of 80 columns), reset for each
// pass as the dialect starts each piece afresh.
void RunVterm(benchmark::State& state, const std::string& art, bool utf8 = false) {
    VTerm* vt = vterm_new(ScreenRows, 80);
    vterm_set_utf8(vt, utf8 ? 1 : 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    for (auto _ : state) {
        vterm_screen_reset(screen, 1);
        for (size_t at = 0; at < art.size(); at += BlockBytes)
            vterm_input_write(vt, art.data() + at, std::min(BlockBytes, art.size() - at));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * art.size()));
    vterm_free(vt);
}

void Standard16(benchmark::State& state) {
    RunStandard(state, Art16());
}
void Standard24(benchmark::State& state) {
    RunStandard(state, Art24());
}
void Vterm16(benchmark::State& state) {
    RunVterm(state, Art16());
}
void Vterm24(benchmark::State& state) {
    RunVterm(state, Art24());
}

const std::string& ArtUtf8() {
    static const std::string art = AsUtf8(Art16(), false);
    return art;
}
const std::string& ArtBeyond() {
    static const std::string art = AsUtf8(Art16(), true);
    return art;
}
void StandardUtf8(benchmark::State& state) {
    RunStandard(state, ArtUtf8(), true);
}
void VtermUtf8(benchmark::State& state) {
    RunVterm(state, ArtUtf8(), true);
}
void StandardBeyond(benchmark::State& state) {
    RunStandard(state, ArtBeyond(), true);
}
void VtermBeyond(benchmark::State& state) {
    RunVterm(state, ArtBeyond(), true);
}

BENCHMARK(Standard16);
BENCHMARK(Vterm16);
BENCHMARK(Standard24);
BENCHMARK(Vterm24);
BENCHMARK(StandardUtf8);
BENCHMARK(VtermUtf8);
BENCHMARK(StandardBeyond);
BENCHMARK(VtermBeyond);

struct RateReporter : benchmark::ConsoleReporter {
    std::map<std::string, double> Bytes, Pieces;
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions, the medians.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name;
            if (auto it = run.counters.find("bytes_per_second"); it != run.counters.end())
                Bytes[name] = it->second.value;
            if (auto it = run.counters.find("pieces_per_second"); it != run.counters.end())
                Pieces[name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RateReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    std::printf(
        "\n%zu bytes of real art, %zu as 24-bit colour, %zu as UTF-8 (%zu beyond code page 437)\n",
        Art16().size(), Art24().size(), ArtUtf8().size(), ArtBeyond().size());
    if (r.Bytes["Standard16"] > 0 && r.Bytes["Vterm16"] > 0)
        std::printf("standard %8.1f MB/s   libvterm %8.1f MB/s   ratio %.2f\n",
                    r.Bytes["Standard16"] / 1e6, r.Bytes["Vterm16"] / 1e6,
                    r.Bytes["Standard16"] / r.Bytes["Vterm16"]);
    if (r.Pieces["Standard16"] > 0 && r.Pieces["Standard24"] > 0)
        std::printf(
            "24-bit colour %8.1f MB/s (%.2f of the 16-colour rate), the same art in "
            "%.2f of the 16-colour time\n",
            r.Bytes["Standard24"] / 1e6, r.Bytes["Standard24"] / r.Bytes["Standard16"],
            r.Pieces["Standard16"] / r.Pieces["Standard24"]);
    if (r.Bytes["Standard24"] > 0 && r.Bytes["Vterm24"] > 0)
        std::printf("24-bit colour: standard %8.1f MB/s   libvterm %8.1f MB/s   ratio %.2f\n",
                    r.Bytes["Standard24"] / 1e6, r.Bytes["Vterm24"] / 1e6,
                    r.Bytes["Standard24"] / r.Bytes["Vterm24"]);
    for (const char* kind : {"Utf8", "Beyond"}) {
        const double standard = r.Bytes[std::string("Standard") + kind],
                     vterm = r.Bytes[std::string("Vterm") + kind];
        if (standard > 0 && vterm > 0)
            std::printf("UTF-8%s: standard %8.1f MB/s   libvterm %8.1f MB/s   ratio %.2f\n",
                        kind[0] == 'B' ? ", beyond code page 437" : "", standard / 1e6, vterm / 1e6,
                        standard / vterm);
    }
    benchmark::Shutdown();
    return 0;
}
