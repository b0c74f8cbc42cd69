#include "platform/os/clock.h"

#include <condition_variable>
#include <mutex>

namespace qel {
namespace {

class MachineClock final : public Clock {
public:
    Milliseconds Ticks() const override { return Read<std::chrono::steady_clock>(); }
    Milliseconds WallTime() const override { return Read<std::chrono::system_clock>(); }

    bool Sleep(Milliseconds duration, std::stop_token stop) override {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        std::condition_variable_any().wait_for(lock, stop, duration, [] { return false; });
        return !stop.stop_requested();
    }

private:
    template <typename Source>
    static Milliseconds Read() {
        return std::chrono::floor<Milliseconds>(Source::now().time_since_epoch());
    }
};

}  // namespace

Clock& SystemClock() {
    static MachineClock clock;
    return clock;
}

}  // namespace qel
