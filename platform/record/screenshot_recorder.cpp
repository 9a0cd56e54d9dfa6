// The screenshot at the end of a run (--screenshot).
#include "platform/record/recorder.h"
#include "platform/record/screenshot.h"

namespace {

class ScreenshotAtEnd : public Recorder {
  public:
    explicit ScreenshotAtEnd(const std::string& path) : Path(path) {}
    void End(const VideoUnit& video, uint64_t ticks, std::vector<std::string>& failures) override {
        std::string error;
        if (!WriteScreenshot(video, ticks, Path, error)) failures.push_back(error);
    }

  private:
    std::string Path;
};

}  // namespace

std::unique_ptr<Recorder> ScreenshotRecorder(const std::string& path) {
    return std::make_unique<ScreenshotAtEnd>(path);
}
