// A named thread that is never terminated: it is asked to stop, and joined. Its owner's thread starts and stops it.
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <thread>

namespace qel {

class Worker {
public:
    using Body = std::function<void(std::stop_token)>;

    // Stops an earlier run first. The name, up to 15 characters, shows in `top` and in debuggers.
    void Start(std::string name, Body body);
    // The same where a thread that the system can't give must not end the process: false then, and nothing runs.
    [[nodiscard]] bool TryStart(std::string name, Body body);
    // Lets several workers wind down side by side before each is joined by Stop().
    void RequestStop() { m_thread.request_stop(); }
    // Also happens at destruction, so a Worker is declared after the members that its body uses.
    void Stop() { m_thread = {}; }
    // True from Start() to Stop(), also when the body has returned.
    bool IsStarted() const { return m_thread.joinable(); }

    // The calling worker's token, for a wait behind an interface that carries none. On other threads it never stops.
    static std::stop_token CurrentStopToken();

private:
    std::jthread m_thread;
};

// For a thread whose work must never get in the way of playback.
void LowerThreadPriority();

}  // namespace qel
