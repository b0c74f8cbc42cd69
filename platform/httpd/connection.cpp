#include "platform/httpd/connection.h"

#include <fmt/core.h>

namespace qel::httpd {

Connection::Connection(Socket socket, const Routes& routes, const Clock& clock)
    : m_socket(std::move(socket)), m_routes(routes), m_clock(clock), m_accepted(clock.Ticks()), m_lastSent(m_accepted) {
    m_socket.SetNoDelay();
}

Connection::~Connection() {
    if (m_callback == nullptr || m_args.complete) return;
    m_args.connectionFailed = true;
    Call({});
}

pollfd Connection::PollEntry() const {
    return {.fd = m_socket.Handle(), .events = short((m_inputEnded ? 0 : POLLIN) | (m_unsent.empty() ? 0 : POLLOUT))};
}

bool Connection::WantsCall() const {
    return m_callback != nullptr && !m_args.complete && m_unsent.empty() && (m_hasNewInput || !AwaitsRequest());
}

bool Connection::Serve(short events, std::span<std::byte> scratch) {
    if ((events & (POLLERR | POLLHUP)) != 0) return false;
    if ((events & POLLIN) != 0 && !Receive(scratch)) return false;
    if (WantsCall()) Call(scratch);
    if (!Send()) return false;
    return !(m_args.complete && m_unsent.empty()) && !IsOverdue();
}

// Reading goes on after the request, because closing a socket with unread input would throw away the answer's tail.
bool Connection::Receive(std::span<std::byte> scratch) {
    const IoResult received = m_socket.Receive(scratch.first(kMaxHeadSize));
    if (received.status == IoStatus::Closed) {
        m_inputEnded = true;
        return !AwaitsRequest();  // a client may close its own direction and still read the answer
    }
    if (!received) return received.status == IoStatus::WouldBlock;

    m_hasNewInput = true;
    const RequestParser::State state = m_parser.Feed(AsText(scratch.first(received.count)));
    if (AwaitsHead()) Route(state);
    return true;
}

void Connection::Route(RequestParser::State state) {
    switch (state) {
        case RequestParser::State::ReadingHead: return;
        case RequestParser::State::Malformed: return Refuse("400 Bad Request");
        case RequestParser::State::HeadTooLarge: return Refuse("431 Request Header Fields Too Large");
        case RequestParser::State::BodyTooLarge: return Refuse("413 Content Too Large");
        case RequestParser::State::HeadRead:
            const auto route = m_routes.find(m_args.request.path);
            if (route == m_routes.end()) return Refuse("404 Not Found");
            m_callback = &route->second;
    }
}

void Connection::Refuse(std::string_view status) {
    m_output = ToBytes(AsBytes(fmt::format("HTTP/1.1 {}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", status)));
    m_unsent = m_output;
    m_args.complete = true;
}

void Connection::Call(std::span<std::byte> scratch) {
    m_hasNewInput = false;
    m_args.output = scratch;
    m_args.outputSize = 0;
    (*m_callback)(m_args);
    m_output = ToBytes(scratch.first(m_args.outputSize));
    m_unsent = m_output;
}

bool Connection::Send() {
    if (m_unsent.empty()) return true;
    const IoResult sent = m_socket.Send(m_unsent);
    if (!sent) return sent.status == IoStatus::WouldBlock;
    m_unsent = m_unsent.subspan(sent.count);
    m_lastSent = m_clock.Ticks();
    return true;
}

bool Connection::AwaitsRequest() const {
    return AwaitsHead() || (!m_args.complete && !m_args.request.HasWholeBody());
}

bool Connection::IsOverdue() const {
    const Milliseconds now = m_clock.Ticks();
    return AwaitsRequest() ? now - m_accepted >= kRequestTimeLimit : now - m_lastSent >= kIdleTimeLimit;
}

}  // namespace qel::httpd
