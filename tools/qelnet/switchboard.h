// Takes calls over TCP and reliable UDP, and answers each message through a handler. It is set up on one thread and
// then run on one.
#pragma once

#include <functional>
#include <list>

#include "engine/rudp/stream_sio.h"

namespace qel::qelnet {

class Switchboard {
public:
    // Gives the messages to send back. Without any, the call is ended.
    using Handler = std::function<std::vector<Bytes>(ByteView request, Endpoint caller)>;

    explicit Switchboard(Handler handler) : m_handler(std::move(handler)) {}

    // Both throw std::runtime_error when the port is taken.
    void ListenTcp(Endpoint local);
    void ListenUdp(Endpoint local);

    void Run(std::stop_token stop);

private:
    // The caller hangs up, since closing first would drop an answer that reliable UDP has yet to send again.
    struct Call {
        std::unique_ptr<engine::sio> socket;
        Milliseconds endsBy;
    };

    void WaitForWork(std::stop_token stop) const;
    void AcceptCalls(engine::sio& listener);
    // False when the call is over.
    bool Serve(engine::sio& caller) const;

    Handler m_handler;
    std::list<engine::sio_udp_host> m_udpHosts;
    std::vector<std::unique_ptr<engine::sio>> m_listeners;
    std::list<Call> m_calls;
};

}  // namespace qel::qelnet
