// The host's monotonic clock and the machine time a front end follows on it.
#include <ctime>

#include "platform/host/host.h"

int64_t HostNowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

uint64_t MachineTicksAt(const HostClock& clock, int64_t hostNs) {
    if (!clock.Real) return clock.Ticks;
    int64_t elapsed = hostNs - clock.BaseNs;
    uint64_t ticks = elapsed > 0 ? static_cast<uint64_t>(elapsed) / 1000 * 7 +
                                       static_cast<uint64_t>(elapsed) % 1000 * 7 / 1000
                                 : 0;
    return ticks > clock.Ticks ? ticks : clock.Ticks;
}

int64_t HostNsAt(const HostClock& clock, uint64_t ticks) {
    return clock.BaseNs + static_cast<int64_t>(ticks / 7 * 1000 + ticks % 7 * 1000 / 7);
}
