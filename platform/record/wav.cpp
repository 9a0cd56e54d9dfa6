// The WAV recording: the speaker's band-limited square wave as the machine's
// synth renders it from machine time, 44.1 kHz mono 16-bit.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/machine/synth.h"
#include "platform/record/outputfile.h"
#include "platform/record/recorder.h"

namespace {

constexpr uint32_t WavRate = SynthRate;

void PutLe(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

class Wav : public Recorder {
  public:
    Wav(const std::string& path, uint64_t limit) : Path(path), Limit(limit) {}
    ~Wav() override { OutputDiscard(File); }
    Wav(const Wav&) = delete;
    Wav& operator=(const Wav&) = delete;

    bool Open(std::string& error) {
        if (!OutputOpen(File, Path, error)) return false;
        WriteHeader();
        return true;
    }

    bool WantsSamples() const override { return true; }

    // Samples up to the most the file can hold; the rest of the recording is
    // dropped with a message at the end.
    void Samples(const int16_t* samples, size_t size) override {
        size_t room = static_cast<size_t>(Limit - Written);
        size_t count = std::min(size, room);
        if (count < size && !Full) {
            Full = true;
            uint64_t seconds = Limit / WavRate;
            char length[32];
            std::snprintf(length, sizeof length, "%" PRIu64 ":%02" PRIu64 ":%02" PRIu64,
                          seconds / 3600, seconds / 60 % 60, seconds % 60);
            FullMessage = Path + " holds the first " + length +
                          " of the sound, the most a WAV file can hold; the rest is not recorded";
        }
        uint8_t block[2048];
        size_t fill = 0;
        for (size_t i = 0; i < count; i++) {
            PutLe(block + fill, static_cast<uint16_t>(samples[i]), 2);
            fill += 2;
            if (fill == sizeof block) {
                OutputWrite(File, block, fill);
                fill = 0;
            }
        }
        OutputWrite(File, block, fill);
        Written += count;
    }

    void End(const VideoUnit&, uint64_t, std::vector<std::string>& failures) override {
        if (!FullMessage.empty()) failures.push_back(FullMessage);
        if (!OutputIsOpen(File)) return;
        WriteHeader();
        std::string error;
        if (!OutputFinish(File, error)) failures.push_back(error);
    }

  private:
    // The header at the file's start, with the sizes of the samples written
    // so far. A file that cannot seek (a pipe) keeps the first header, whose
    // sizes say the most the format can hold, as a stream's header does.
    void WriteHeader() {
        uint8_t h[44];
        bool first = File.Written == 0;
        uint32_t data =
            static_cast<uint32_t>(first && !OutputSeekable(File) ? MaxWavSamples * 2 : Written * 2);
        std::memcpy(h, "RIFF", 4);
        PutLe(h + 4, 36 + data, 4);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        PutLe(h + 16, 16, 4);
        PutLe(h + 20, 1, 2);  // PCM
        PutLe(h + 22, 1, 2);  // mono
        PutLe(h + 24, WavRate, 4);
        PutLe(h + 28, WavRate * 2, 4);
        PutLe(h + 32, 2, 2);
        PutLe(h + 34, 16, 2);
        std::memcpy(h + 36, "data", 4);
        PutLe(h + 40, data, 4);
        if (first)
            OutputWrite(File, h, sizeof h);
        else
            OutputRewrite(File, 0, h, sizeof h);
    }

    std::string Path;
    uint64_t Limit;
    OutputFile File;
    uint64_t Written = 0;  // samples written so far
    bool Full = false;     // the file holds all it may: no more is written
    std::string FullMessage;
};

}  // namespace

std::unique_ptr<Recorder> WavRecorder(const std::string& path, uint64_t limit, std::string& error) {
    auto wav = std::make_unique<Wav>(path, limit);
    if (!wav->Open(error)) return nullptr;
    return wav;
}
