// The operator's clock: what the time service tells, and so the network time of every player. Any thread may read it.
#pragma once

#include "tools/qelnet/options.h"

namespace qel::qelnet {

class OperatorClock {
public:
    explicit OperatorClock(const Options& options, const Clock& machine = SystemClock())
        : m_machine(machine), m_base(StartTime(options, machine) - machine.Ticks()) {}

    // In milliseconds; it wraps, and never steps.
    uint32_t Now() const { return uint32_t((m_machine.Ticks() + m_base).count()); }

private:
    static Milliseconds StartTime(const Options& options, const Clock& machine) {
        return options.clockWrapsIn ? -*options.clockWrapsIn : machine.WallTime() + options.clockOffset;
    }

    const Clock& m_machine;
    Milliseconds m_base;
};

}  // namespace qel::qelnet
