// One client of the web server, from its first byte to the last byte of the answer. It lives on the polling thread.
#pragma once

#include <map>

#include "platform/httpd/httpd.h"
#include "platform/os/socket.h"

namespace qel::httpd {

using Routes = std::map<std::string, Callback, std::less<>>;

class Connection {
public:
    Connection(Socket socket, const Routes& routes, const Clock& clock);
    Connection(const Connection&) = delete;
    // Tells a callback that hasn't completed its answer.
    ~Connection();

    pollfd PollEntry() const;
    bool AwaitsHead() const { return m_callback == nullptr && !m_args.complete; }
    bool WantsCall() const;

    // False when the connection is over. `scratch` is lent to the callback as its output buffer.
    bool Serve(short events, std::span<std::byte> scratch);

private:
    bool Receive(std::span<std::byte> scratch);
    void Route(RequestParser::State state);
    void Refuse(std::string_view status);
    void Call(std::span<std::byte> scratch);
    bool Send();
    bool AwaitsRequest() const;
    bool IsOverdue() const;

    Socket m_socket;
    const Routes& m_routes;
    const Clock& m_clock;
    const Milliseconds m_accepted;
    Milliseconds m_lastSent;

    RequestParser m_parser;
    bool m_hasNewInput = false;
    bool m_inputEnded = false;

    const Callback* m_callback = nullptr;
    CallbackArgs m_args{.request = m_parser.Get()};
    Bytes m_output;
    ByteView m_unsent;  // the end of m_output
};

}  // namespace qel::httpd
