/*
 * Runs the web server inside the calls of shttpd_poll(). A round gathers one poll entry per
 * connection with the listener's behind them, waits, serves the connections in that same order and
 * only then accepts new callers. The free functions pass their work on to a Context, which owns
 * the routes, the connections and one scratch buffer that the connections borrow in turn.
 */
#include "platform/httpd/httpd.h"

#include <list>

#include "platform/httpd/connection.h"

namespace qel::httpd {
namespace {

// Keeps the loop from spinning around a callback that has nothing to say yet.
constexpr Milliseconds kRecallPause = 1ms;

}  // namespace

class Context {
public:
    explicit Context(const Clock& clock) : m_clock(clock) {}

    // Registering a path again replaces its callback.
    void Register(std::string path, Callback callback) { m_routes[std::move(path)] = std::move(callback); }

    bool Listen(uint16_t port) {
        m_listener = ListenOn({kLoopbackAddress, port}, kMaxConnections);
        return bool(m_listener);
    }

    void Poll(Milliseconds limit, std::stop_token stop) {
        std::vector<pollfd> entries;
        for (const Connection& connection : m_connections) {
            entries.push_back(connection.PollEntry());
            if (connection.WantsCall()) limit = std::min(limit, kRecallPause);
        }
        // Reads the flag and clears it, so the listener sits out one round. Its entry stays in the
        // list with no events, which keeps entries.back() the listener's.
        const bool accepting = !std::exchange(m_acceptFailed, false);
        entries.push_back({.fd = m_listener.Handle(), .events = short(accepting ? POLLIN : 0)});
        qel::Poll(entries, limit, std::move(stop));

        auto connection = m_connections.begin();
        // Entries and connections are matched by position alone, so nothing may join or leave the
        // list between the wait and this loop.
        for (const pollfd& entry : std::span(entries).first(m_connections.size())) {
            const bool alive = connection->Serve(entry.revents, m_scratch);
            connection = alive ? std::next(connection) : m_connections.erase(connection);
        }
        if ((entries.back().revents & POLLIN) != 0) m_acceptFailed = !AcceptCallers();
    }

private:
    // False when not even one could be accepted, as happens without a free descriptor. The listener then sits out a
    // round, or the loop would spin.
    bool AcceptCallers() {
        size_t accepted = 0;
        for (; accepted < kMaxConnections; ++accepted) {
            Socket caller = m_listener.Accept();
            if (!caller) break;
            // A caller that finds no room still counts as accepted, so the listener isn't paused
            // for it.
            if (MakeRoom()) m_connections.emplace_back(std::move(caller), m_routes, m_clock);
        }
        return accepted > 0;
    }

    // Silent callers can't lock the others out: the oldest of them gives way.
    bool MakeRoom() {
        if (m_connections.size() < kMaxConnections) return true;
        // New connections go to the end of the list, so the first match is the oldest.
        const auto silent = std::ranges::find_if(m_connections, &Connection::AwaitsHead);
        if (silent == m_connections.end()) return false;
        m_connections.erase(silent);
        return true;
    }

    const Clock& m_clock;
    Routes m_routes;
    Bytes m_scratch = Bytes(kOutputBufferSize);
    Socket m_listener;
    bool m_acceptFailed = false;
    // Declared after m_routes and so destroyed before it, because connections refer to the routes.
    std::list<Connection> m_connections;
};

ContextHandle shttpd_init(const Clock& clock) {
    return ContextHandle(std::make_unique<Context>(clock).release());
}

void shttpd_fini(Context* context) {
    std::default_delete<Context>()(context);
}

void shttpd_register_url(Context& context, std::string path, Callback callback) {
    context.Register(std::move(path), std::move(callback));
}

int shttpd_listen(Context& context, uint16_t port) {
    return context.Listen(port) ? 0 : -1;
}

void shttpd_poll(Context& context, Milliseconds limit, std::stop_token stop) {
    context.Poll(limit, std::move(stop));
}

}  // namespace qel::httpd
