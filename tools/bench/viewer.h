// A real qelpeer on a computer of its own, with a reader on its player port. A thread of its own follows both; the rest
// belongs to the thread that made it.
#pragma once

#include <mutex>

#include "platform/os/worker.h"
#include "tools/bench/reader.h"
#include "tools/bench/usage.h"
#include "tools/netlab/netlab.h"

namespace qel::bench {

// The engine's latest status, and where the viewer stood at that moment. Times are ticks of the system clock.
struct Progress {
    Milliseconds time{};
    int peers = 0;
    uint64_t bytesDownloaded = 0;  // of blocks, with their message heads
    uint64_t bytesPlayed = 0;
    Usage usage;
};

struct Start {
    uint16_t playerPort = 0;
    Milliseconds sinceLaunch{};  // takes in the detection of the address type and the setting of the clock
    Milliseconds sincePlay{};
};

class Viewer {
public:
    // `root` is where the operator has put the player's settings.
    Viewer(const netlab::Host& computer, const Path& root, const std::string& url);

    const netlab::Host& Computer() const { return m_computer; }
    // None until the stream is announced as ready.
    std::optional<Start> Started() const;
    Progress Latest() const;

    // Ends the watching, and gives the continuity up to now.
    double Finish(std::span<const TimedPacket> sent);
    void Kill();
    void Leave();

private:
    void Follow(std::stop_token stop);
    void TakeLine(std::string_view line);

    const netlab::Host& m_computer;
    const Milliseconds m_launched = SystemClock().Ticks();
    Process m_program;
    Milliseconds m_playCalled{};
    std::optional<Reader> m_reader;

    mutable std::mutex m_mutex;
    std::optional<Start> m_start;
    Progress m_progress;

    Worker m_worker;
};

}  // namespace qel::bench
