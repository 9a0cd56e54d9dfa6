// The headless front end: no display and no input of its own. Keys come from
// the key script; the screen is read through dumps. On the real clock its
// waits sleep until the deadline.
#include <cerrno>
#include <ctime>

#include "platform/host/host.h"

namespace {

bool Open(const HostSetup&, std::string&) {
    return true;
}

void Present(const HostFrame&) {}

void Wait(const HostFrame&, int64_t hostDeadlineNs, HostInput&) {
    if (hostDeadlineNs <= 0) return;
    timespec ts{};
    ts.tv_sec = hostDeadlineNs / 1000000000;
    ts.tv_nsec = hostDeadlineNs % 1000000000;
    // A signal ends the sleep early; the machine then looks at it.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}

void Speaker(bool, uint16_t, uint64_t) {}

void Close() {}

constexpr HostFrontEnd Headless = {"headless", false, Open, Present, Wait, Speaker, Close};

}  // namespace

const HostFrontEnd* HeadlessFrontEnd(std::string&) {
    return &Headless;
}
