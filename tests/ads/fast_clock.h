// Ten minutes pass in each short sleep, so in every update cycle everything is due.
#pragma once

#include <atomic>

#include "platform/os/clock.h"

namespace qel::ads {

class FastClock : public Clock {
public:
    explicit FastClock(std::chrono::seconds start = SystemClock().WallSeconds()) : m_seconds(start.count()) {}

    Milliseconds Ticks() const override { return 0ms; }
    Milliseconds WallTime() const override { return std::chrono::seconds(m_seconds); }
    bool Sleep(Milliseconds /*duration*/, std::stop_token stop) override {
        m_seconds += 600;
        return SystemClock().Sleep(5ms, stop);
    }

private:
    std::atomic<int64_t> m_seconds;
};

}  // namespace qel::ads
