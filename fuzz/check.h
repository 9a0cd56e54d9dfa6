// The fuzz targets' own checks: a broken promise aborts with the condition,
// which the fuzzing engine records as a finding like any sanitizer report.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// The machine ends the run on the signals that would end a process; inside
// the fuzzing engine the engine's own timer (SIGALRM) and stop requests
// (SIGUSR1, SIGUSR2) are the engine's again.
inline void LeaveEngineSignalsToTheEngine() {
    for (int s : {SIGALRM, SIGUSR1, SIGUSR2}) std::signal(s, SIG_DFL);
}
