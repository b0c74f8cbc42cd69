// Time as something that can be handed in. Logic with a time-out takes a Clock; any thread may use one.
#pragma once

#include <chrono>
#include <stop_token>

namespace qel {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

class Clock {
public:
    virtual ~Clock() = default;

    // The time since some fixed moment. It never steps.
    virtual Milliseconds Ticks() const = 0;
    // The time since 1970 in UTC. It steps when the machine's clock is set.
    virtual Milliseconds WallTime() const = 0;
    // False when the sleep was stopped.
    virtual bool Sleep(Milliseconds duration, std::stop_token stop) = 0;

    std::chrono::seconds WallSeconds() const { return std::chrono::floor<std::chrono::seconds>(WallTime()); }
};

Clock& SystemClock();

}  // namespace qel
