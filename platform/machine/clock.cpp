// The machine clock. Time is counted in ticks of 1/7,000,000 s. On the
// virtual clock nothing takes time except what waits (Delay, retrace waits,
// key waits), which jumps straight to its deadline, so scripted runs are
// exact and instant. On the real clock machine time follows the host's
// monotonic clock and waits sleep without spinning a core.
#include <algorithm>

#include "platform/machine/machine.h"

namespace {

ClockUnit& Clock() {
    return TheMachine.Clock;
}

int64_t HostTimeOf(uint64_t ticks) {
    return Clock().RealBaseNs + static_cast<int64_t>(ticks / 7 * 1000 + ticks % 7 * 1000 / 7);
}

void CheckTimeLimit() {
    uint64_t limit = MachineTimeLimit();
    if (Clock().Now >= limit) {
        Clock().Now = limit;
        EndScriptedRun("the machine time limit was reached");
    }
}

void PresentIfChanged() {
    // The frame buffer is written directly, so a graphics screen is shown at
    // every wait, which is every retrace for a program paced by them.
    if (TheMachine.Video.Generation != TheMachine.PresentedGeneration ||
        TheMachine.Video.Mode == GraphicsMode) {
        TheMachine.PresentedGeneration = TheMachine.Video.Generation;
        TheMachine.LastPresentTicks = Clock().Now;
        PresentScreen();
    }
}

}  // namespace

// The screen is as it was when machine time passed the retraces: time that
// jumped (a wait on the virtual clock) changed nothing on it.
void PassRetraces() {
    Machine& m = TheMachine;
    if (m.NextRetrace > Clock().Now) return;
    while (m.NextRetrace <= Clock().Now) {
        // The sound up to the retrace comes before its frame, so that a
        // recording of both keeps them together as it goes.
        SpeakerCatchUp(m.NextRetrace);
        for (auto& r : m.Recorders)
            if (r->WantsFrames()) r->Frame(m.Video, m.NextRetrace);
        m.NextRetrace += TicksPerRetrace;
    }
}

// Scripted runs end at the time limit; a person at a terminal or window
// may look at the art as long as they like, unless --max-time says otherwise.
uint64_t MachineTimeLimit() {
    if (!TheMachine.Script.Active && !TheMachine.Opts.MaxTimeGiven) return NoDeadline;
    return TheMachine.Opts.MaxTimeMs * TicksPerMs;
}

void ClockStart(ClockKind kind) {
    Clock().Kind = kind;
    Clock().Now = 0;
    Clock().RealBaseNs = HostNowNs();
}

HostClock ClockForHost() {
    return HostClock{Clock().Kind == ClockKind::Real, Clock().RealBaseNs, MachineNow()};
}

uint64_t MachineNow() {
    if (Clock().Kind == ClockKind::Real) {
        int64_t elapsed = HostNowNs() - Clock().RealBaseNs;
        uint64_t ticks = elapsed > 0 ? static_cast<uint64_t>(elapsed) / 1000 * 7 +
                                           static_cast<uint64_t>(elapsed) % 1000 * 7 / 1000
                                     : 0;
        if (ticks > Clock().Now) Clock().Now = ticks;
    }
    return Clock().Now;
}

void SpendTicks(uint64_t ticks) {
    if (Clock().Kind == ClockKind::Virtual) {
        Clock().Now += ticks;
        PassRetraces();
        CheckTimeLimit();
    }
}

void WaitUntil(uint64_t deadline, bool stopOnKey) {
    for (;;) {
        if (TheMachine.SignalSeen) Halt(128 + TheMachine.SignalSeen);
        // The frames of the retraces up to now show the screen as time reached
        // them, before any key of the script is typed.
        MachineNow();
        PassRetraces();
        ScriptPump();
        if (stopOnKey && KeyOrBreakWaiting()) return;
        uint64_t now = MachineNow();
        SpeakerSettle(now);
        CheckTimeLimit();
        if (now >= deadline) return;
        PresentIfChanged();
        uint64_t next = std::min(deadline, SpeakerNextChange());
        uint64_t due = ScriptNextDue();
        if (due < next) next = due > now ? due : now;
        if (Clock().Kind == ClockKind::Virtual) {
            if (next == NoDeadline) {
                // Nothing in machine time will happen: only a person at a real
                // front end can still type.
                if (!PersonAtFrontEnd())
                    EndScriptedRun(ScriptDone()
                                       ? "the key script ended"
                                       : "the program waits for a key that no one will type");
                TakeHostInput(HostNowNs() + 20000000);
                continue;
            }
            uint64_t limit = MachineTimeLimit();
            Clock().Now = next < limit ? next : limit;
            CheckTimeLimit();
            if (PersonAtFrontEnd()) TakeHostInput(0);
        } else {
            int64_t host = next == NoDeadline ? HostNowNs() + 100000000 : HostTimeOf(next);
            TakeHostInput(host);
        }
    }
}
