// WriteAnsi on the real art files into the headless machine, fed the way the
// viewer shows a file (each line, cut at 255 bytes, then CR LF) and as one
// stream in texts of 255 bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/machine_fixture.h"
#include "viewer/ansi/ansi.h"

namespace {

std::string AllArt() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(REALART_DIR))
        if (entry.path().extension() == ".ans") files.push_back(entry.path());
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

void Run(benchmark::State& state, const std::vector<String255>& texts) {
    PowerOnForTest();
    StartAnsi();
    int64_t bytes = 0;
    for (auto _ : state)
        for (const String255& text : texts) {
            WriteAnsi(text);
            bytes += text.Length;
        }
    state.SetBytesProcessed(bytes);
}

void WriteAnsiLines(benchmark::State& state) { Run(state, AsLines(AllArt())); }
void WriteAnsiStream(benchmark::State& state) { Run(state, AsStream(AllArt())); }

}  // namespace

BENCHMARK(WriteAnsiLines);
BENCHMARK(WriteAnsiStream);
BENCHMARK_MAIN();
