/*
 * Gives a thread's GLib loop a message queue for each window, which other threads reach by handle.
 * A global table maps the handle to a shared mailbox; a sender finds it there, queues a letter
 * under its mutex and signals a descriptor. A source on the owning thread watches that descriptor
 * and runs the procedure on the waiting letters, while timer sources call the procedure directly.
 * Sources and senders hold their own references to the mailbox, so it outlasts a window that its
 * own procedure destroys.
 */
#include "platform/os/window.h"

#include <glib-unix.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/os/socket.h"

namespace qel {

// The part of a window that other threads reach. They never touch GLib: they queue a letter and signal a descriptor.
class Window::Mailbox {
public:
    Mailbox(HWND handle, Procedure procedure) : m_handle(handle), m_procedure(std::move(procedure)) {}

    HWND Handle() const { return m_handle; }
    int WakeupHandle() const { return m_wakeup.Handle(); }
    LRESULT Call(const Message& message) const { return m_procedure(message); }

    bool Post(Message message) {
        const std::scoped_lock lock(m_mutex);
        return Enqueue(std::move(message)) != nullptr;
    }

    LRESULT Send(Message message, std::stop_token stop) {
        // The window's own thread runs the procedure directly, ahead of queued letters: if it
        // waited here, nobody would be left to answer.
        if (std::this_thread::get_id() == m_thread) return Call(message);
        std::unique_lock lock(m_mutex);
        const auto letter = Enqueue(std::move(message));
        if (!letter) return 0;
        m_answered.wait(lock, stop, [&] { return letter->result || m_closed; });
        // After a stop the letter may still be queued, and removing it spares the procedure a
        // message whose sender has left. If delivery has begun, the shared pointer keeps the
        // letter alive until its result is stored.
        std::erase(m_letters, letter);
        return letter->result.value_or(0);
    }

    // Only the letters that wait now, so a busy sender can't keep the loop from its other work.
    void DeliverWaiting() {
        std::unique_lock lock(m_mutex);
        // The procedure may run a nested loop that empties the queue, so the count alone isn't
        // enough.
        for (size_t count = m_letters.size(); count > 0 && !m_letters.empty(); --count) {
            const auto letter = std::move(m_letters.front());
            m_letters.pop_front();
            // Unlocked during the call, so the procedure can post to its own window or destroy it,
            // and other threads can queue letters.
            lock.unlock();
            const LRESULT result = Call(letter->message);
            lock.lock();
            letter->result = result;
            m_answered.notify_all();
        }
        // Enqueue() signals under the same lock, so no letter can slip in between the check and
        // the clearing. Letters that came meanwhile keep the descriptor readable for the next
        // turn.
        if (m_letters.empty()) m_wakeup.Clear();
    }

    // Senders whose letters are dropped here wake and get 0. The flag turns away threads that had
    // found the mailbox before it left the table.
    void Close() {
        const std::scoped_lock lock(m_mutex);
        m_closed = true;
        m_letters.clear();
        m_answered.notify_all();
    }

private:
    struct Letter {
        Message message;
        std::optional<LRESULT> result;
    };

    // The caller holds m_mutex.
    std::shared_ptr<Letter> Enqueue(Message message) {
        if (m_closed) return nullptr;
        m_wakeup.Signal();
        return m_letters.emplace_back(std::make_shared<Letter>(Letter{std::move(message)}));
    }

    const HWND m_handle;
    const Procedure m_procedure;
    const std::thread::id m_thread = std::this_thread::get_id();
    const Wakeup m_wakeup;

    std::mutex m_mutex;
    std::condition_variable_any m_answered;
    std::deque<std::shared_ptr<Letter>> m_letters;
    bool m_closed = false;
};

namespace {

using SharedMailbox = std::shared_ptr<Window::Mailbox>;

class WindowTable {
public:
    SharedMailbox Add(Window::Procedure procedure) {
        const std::scoped_lock lock(m_mutex);
        // Incremented before use, so the first handle is 1 and the zero of `HWND{}` names no
        // window.
        const HWND handle{++m_lastTicket};
        return m_windows[handle] = std::make_shared<Window::Mailbox>(handle, std::move(procedure));
    }

    void Remove(HWND handle) {
        const std::scoped_lock lock(m_mutex);
        m_windows.erase(handle);
    }

    SharedMailbox Find(HWND handle) {
        const std::scoped_lock lock(m_mutex);
        const auto entry = m_windows.find(handle);
        return entry == m_windows.end() ? nullptr : entry->second;
    }

private:
    std::mutex m_mutex;
    std::map<HWND, SharedMailbox> m_windows;
    uint32_t m_lastTicket = 0;
};

WindowTable& Windows() {
    static WindowTable table;
    return table;
}

void RemoveSource(GSource* source) {
    // Dropping the reference alone wouldn't stop the source, because its context holds another
    // until it is destroyed.
    g_source_destroy(source);
    g_source_unref(source);
}

using Source = std::unique_ptr<GSource, DeleteWith<RemoveSource>>;
using Action = std::function<void()>;

gboolean RunAction(gpointer action) {
    (*static_cast<Action*>(action))();
    return G_SOURCE_CONTINUE;
}

gboolean RunActionOnDescriptor(int /*fd*/, GIOCondition /*condition*/, gpointer action) {
    return RunAction(action);
}

// GLib keeps the action alive while it runs, even when it removes its own source.
Source Attach(GSource* source, GSourceFunc trampoline, Action action) {
    g_source_set_callback(source, trampoline, std::make_unique<Action>(std::move(action)).release(),
                          [](gpointer owned) { std::default_delete<Action>()(static_cast<Action*>(owned)); });
    g_source_attach(source, g_main_context_get_thread_default());
    return Source(source);
}

Source Every(Milliseconds period, Action action) {
    const auto interval = guint(std::clamp<int64_t>(period.count(), 0, G_MAXINT));
    return Attach(g_timeout_source_new(interval), RunAction, std::move(action));
}

Source WhenReadable(int fd, Action action) {
    GSource* source = g_unix_fd_source_new(fd, G_IO_IN);
    // GLib otherwise blocks a source while its callback runs, and a nested loop inside the
    // procedure would deliver no letters.
    g_source_set_can_recurse(source, TRUE);
    return Attach(source, G_SOURCE_FUNC(RunActionOnDescriptor), std::move(action));
}

}  // namespace

struct Window::Sources {
    Source letters;
    std::map<uint32_t, Source> timers;
};

Window::Window(Procedure procedure)
    : m_mailbox(Windows().Add(std::move(procedure))), m_sources(std::make_unique<Sources>()) {
    m_sources->letters = WhenReadable(m_mailbox->WakeupHandle(), [mailbox = m_mailbox] { mailbox->DeliverWaiting(); });
}

Window::~Window() {
    // Out of the table first, so no new sender finds the mailbox while it closes. The sources go
    // afterwards, with the members.
    Windows().Remove(Handle());
    m_mailbox->Close();
}

HWND Window::Handle() const {
    return m_mailbox->Handle();
}

void Window::SetTimer(uint32_t id, Milliseconds period) {
    m_sources->timers[id] = Every(period, [mailbox = m_mailbox, id] { mailbox->Call({.id = WM_TIMER, .wParam = id}); });
}

void Window::KillTimer(uint32_t id) {
    m_sources->timers.erase(id);
}

bool IsWindow(HWND window) {
    return Windows().Find(window) != nullptr;
}

bool PostMessage(HWND window, Message message) {
    const SharedMailbox mailbox = Windows().Find(window);
    return mailbox && mailbox->Post(std::move(message));
}

LRESULT SendMessage(HWND window, Message message, std::stop_token stop) {
    const SharedMailbox mailbox = Windows().Find(window);
    return mailbox ? mailbox->Send(std::move(message), std::move(stop)) : 0;
}

bool PumpMessagesUntil(const std::function<bool()>& done, Milliseconds limit, Milliseconds period) {
    const Milliseconds start = SystemClock().Ticks();
    // Does nothing but end the blocking iteration below once a period, so `done` and the limit are
    // checked even when the loop is idle.
    const Source heartbeat = Every(period, [] {});
    while (!done()) {
        // Compared as a difference, because adding the default limit to the start could overflow.
        if (SystemClock().Ticks() - start >= limit) return false;
        g_main_context_iteration(g_main_context_get_thread_default(), TRUE);
    }
    return true;
}

}  // namespace qel
