// ANSI stream throughput: WriteAnsi on the real art files and the sample pack
// into the headless machine, fed the way the viewer shows a file (each line,
// cut at 255 bytes, then CR LF) and as one stream in texts of 255 bytes; and
// on the same bytes, in the same run, libvterm (a terminal emulator library)
// parsing into an 80x25 screen. The end of the output compares the two.
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/machine/machine.h"
#include "viewer/ansi/ansi.h"

namespace {

// Every art file's text up to its end-of-text mark, one after the other.
std::string AllArt() {
    std::vector<std::filesystem::path> files;
    for (const char* dir : {REALART_DIR, ART_DIR}) {
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if (ext == ".ans" || ext == ".lit") files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::string art;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        art += text.substr(0, text.find('\x1a'));
    }
    return art;
}

const std::string& Art() {
    static const std::string art = AllArt();
    return art;
}

std::vector<String255> AsLines(const std::string& art) {
    std::vector<String255> texts;
    size_t i = 0;
    while (i < art.size()) {
        size_t end = std::min(art.find('\r', i), art.size());
        texts.push_back(String255::FromBytes(art.data() + i, std::min<size_t>(255, end - i)));
        texts.push_back("\r\n");
        i = end + 1;
        if (i < art.size() && art[i] == '\n') i++;
    }
    return texts;
}

std::vector<String255> AsStream(const std::string& art) {
    std::vector<String255> texts;
    for (size_t i = 0; i < art.size(); i += 255)
        texts.push_back(String255::FromBytes(art.data() + i, std::min<size_t>(255, art.size() - i)));
    return texts;
}

void RunWriteAnsi(benchmark::State& state, const std::vector<String255>& texts) {
    PowerOnForBench("bench", {});
    StartAnsi();
    int64_t bytes = 0;
    for (auto _ : state) {
        // Music moves the virtual clock; each pass starts again at 0 so that
        // the run never meets the machine's time limit.
        TheMachine.Clock.Now = 0;
        for (const String255& text : texts) {
            WriteAnsi(text);
            bytes += text.Length;
        }
    }
    state.SetBytesProcessed(bytes);
}

// libvterm on the bytes of the same texts, one write per text like WriteAnsi.
void RunVterm(benchmark::State& state, const std::vector<String255>& texts) {
    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    int64_t bytes = 0;
    for (auto _ : state)
        for (const String255& text : texts) {
            vterm_input_write(vt, reinterpret_cast<const char*>(text.Bytes), text.Length);
            bytes += text.Length;
        }
    state.SetBytesProcessed(bytes);
    vterm_free(vt);
}

void WriteAnsiLines(benchmark::State& state) { RunWriteAnsi(state, AsLines(Art())); }
void WriteAnsiStream(benchmark::State& state) { RunWriteAnsi(state, AsStream(Art())); }
void VtermLines(benchmark::State& state) { RunVterm(state, AsLines(Art())); }
void VtermStream(benchmark::State& state) { RunVterm(state, AsStream(Art())); }

BENCHMARK(WriteAnsiLines);
BENCHMARK(VtermLines);
BENCHMARK(WriteAnsiStream);
BENCHMARK(VtermStream);

// The console report, remembering each benchmark's bytes per second.
struct RateReporter : benchmark::ConsoleReporter {
    std::map<std::string, double> Rates;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) Rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%zu bytes of art\n", Art().size());
    for (const char* feed : {"Lines", "Stream"}) {
        double ours = reporter.Rates["WriteAnsi" + std::string(feed)];
        double peer = reporter.Rates["Vterm" + std::string(feed)];
        if (ours > 0 && peer > 0)
            std::printf("%-6s WriteAnsi %8.1f MB/s   libvterm %8.1f MB/s   ratio %.2f\n", feed,
                        ours / 1e6, peer / 1e6, ours / peer);
    }
    benchmark::Shutdown();
    return 0;
}
