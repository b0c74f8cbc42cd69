// Windows as receivers of messages and timers; they need no display. A window belongs to the thread that made it, whose
// GLib main loop runs its procedure. Any thread may post or send to its handle.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/os/clock.h"
#include "platform/os/worker.h"

namespace qel {

// A ticket, never used again, so the handle of a window that is gone is harmless. `HWND{}` names no window.
enum class HWND : uint32_t {};

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

inline constexpr uint32_t WM_TIMER = 0x0113;  // wParam: the timer's id
inline constexpr uint32_t WM_USER = 0x0400;

// A message may outlive its sender's call, so it never points into the sender: what isn't a number is the payload.
struct Message {
    uint32_t id = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::any payload;

    template <typename T>
    const T* Payload() const {
        return std::any_cast<T>(&payload);
    }
};

class Window {
public:
    // It may destroy its own window, and it may run a nested loop.
    using Procedure = std::function<LRESULT(const Message&)>;

    explicit Window(Procedure procedure);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Drops the waiting messages and frees their senders.
    ~Window();

    HWND Handle() const;

    // WM_TIMER comes once a period until the timer is killed. Setting a running timer starts it anew.
    void SetTimer(uint32_t id, Milliseconds period);
    void KillTimer(uint32_t id);

    class Mailbox;

private:
    struct Sources;

    std::shared_ptr<Mailbox> m_mailbox;
    std::unique_ptr<Sources> m_sources;
};

bool IsWindow(HWND window);

// Queues the message; false when the window is gone.
bool PostMessage(HWND window, Message message);

// Waits for the procedure's result. Gives 0 at once when the window goes or the sender is stopped, so stopping a sender
// from the window's thread can't deadlock.
LRESULT SendMessage(HWND window, Message message, std::stop_token stop = Worker::CurrentStopToken());

// Runs the calling thread's main loop until `done` is true, which it asks after each turn and at least once a
// `period`. False when the time ran out first.
bool PumpMessagesUntil(const std::function<bool()>& done, Milliseconds limit = Milliseconds::max(),
                       Milliseconds period = 10ms);

}  // namespace qel
