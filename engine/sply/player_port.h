// The player port: plain HTTP on which a media player gets the stream header and then whole packets, and the way into
// the console. It never waits, so a slow player can't hold the stream thread, which alone may use it.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>

#include "engine/spbuf/live_stream.h"
#include "platform/os/socket.h"

namespace qel::engine {

namespace sply {
class PlayerClient;
}

inline constexpr std::string_view kPlayPath = "/";

// Players streamed at once. Anybody that reaches the port may ask for the stream, and each player costs the stream's
// whole rate and a descriptor; a media player needs one, and a second while it reconnects.
inline constexpr size_t kMostPlayers = 16;

struct Console {
    std::string phrase;                 // empty: there is no console
    std::function<int(Socket&)> serve;  // one turn of a client that gave the phrase; a negative result closes it
};

// Destroying it closes the listener and every client.
class PlayerPort {
public:
    PlayerPort(Socket listener, Console console);
    ~PlayerPort();

    // The listening socket, for the stream loop's wait.
    int Handle() const { return m_listener.Handle(); }

    // Takes one waiting client, if there is one.
    void sply_hook_accept();
    // Gives every client its turn, and closes those that are finished.
    void sply_run(LiveStream& stream);

private:
    Socket m_listener;
    Console m_console;
    std::list<std::unique_ptr<sply::PlayerClient>> m_clients;  // in the order of acceptance
};

// None when the port is taken.
std::unique_ptr<PlayerPort> sply_listen(Endpoint local, Console console);

}  // namespace qel::engine
