#include "platform/record/speakerlog.h"

#include <cinttypes>
#include <cstdio>

SpeakerLog::~SpeakerLog() {
    OutputDiscard(File);
}

void SpeakerLog::SpeakerChanged(bool on, uint16_t divisor, uint64_t now) {
    // The speaker sounds 1193181 div divisor.
    uint32_t hz = on && divisor ? 1193181u / divisor : 0;
    char line[64];
    int n = now % TicksPerMs == 0
                ? std::snprintf(line, sizeof line, "%" PRIu64 " %u\n", now / TicksPerMs, hz)
                : std::snprintf(line, sizeof line, "%.3f %u\n",
                                static_cast<double>(now) / TicksPerMs, hz);
    OutputWrite(File, line, static_cast<size_t>(n));
}

void SpeakerLog::End(const VideoUnit&, uint64_t, std::vector<std::string>& failures) {
    std::string error;
    if (OutputIsOpen(File) && !OutputFinish(File, error)) failures.push_back(error);
}

std::unique_ptr<Recorder> SpeakerLogRecorder(const std::string& path, std::string& error) {
    auto log = std::make_unique<SpeakerLog>();
    if (!OutputOpen(log->File, path, error)) return nullptr;
    return log;
}
