// The speaker log: one line per change of what the speaker sounds, the
// machine time in milliseconds and the frequency (0 for silence).
#pragma once

#include "platform/record/outputfile.h"
#include "platform/record/recorder.h"

class SpeakerLog : public Recorder {
  public:
    ~SpeakerLog() override;
    void SpeakerChanged(bool on, uint16_t divisor, uint64_t ticks) override;
    void End(const VideoUnit&, uint64_t, std::vector<std::string>& failures) override;

    OutputFile File;  // still in its new file until the end (the tests read it there)
};
