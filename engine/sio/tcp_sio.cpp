/*
 * Carries whole messages over a TCP socket that may take or give only a part of one. Send encodes
 * a message and keeps in m_unsentRest what the socket left over; that rest has to go out before a
 * later message, or the two would mix in the stream. Receive draws messages from m_received and
 * reads the socket only when nothing whole is held there.
 */
#include "engine/sio/tcp_sio.h"

namespace qel::engine {
namespace {

int ToCode(bool succeeded) {
    return succeeded ? 0 : kSioFailed;
}

}  // namespace

bool CTcpSio::Create() {
    m_socket = Socket::Tcp();
    // Leftovers of an earlier connection would otherwise run into the new stream.
    m_received = {};
    m_unsentRest.clear();
    return bool(m_socket);
}

int CTcpSio::Bind(Endpoint local) {
    // The connections of the play before linger on the port, and must not keep the next play from it.
    return ToCode(m_socket.ReuseAddress() && m_socket.Bind(local));
}

int CTcpSio::Listen(int backlog) {
    return ToCode(m_socket.Listen(backlog));
}

int CTcpSio::Connect(Endpoint remote) {
    return ToCode(m_socket.Connect(remote));
}

int CTcpSio::Shutdown(int how) {
    SendUnsentRest();
    return ToCode(m_socket.Shutdown(how));
}

int CTcpSio::Close() {
    SendUnsentRest();
    // The exchange leaves an empty socket behind, so a further Close, such as the destructor's,
    // just gives kSioFailed.
    return ToCode(bool(std::exchange(m_socket, {})));
}

std::unique_ptr<sio> CTcpSio::Accept() {
    // Asking first is much cheaper than an accept that finds nobody.
    Socket accepted = IsReadable() > 0 ? m_socket.Accept() : Socket();
    if (!accepted) return nullptr;
    return std::make_unique<CTcpSio>(std::move(accepted), m_clock);
}

int CTcpSio::IsWritable() {
    const bool caughtUp = SendUnsentRest();
    pollfd entry{.fd = m_socket.Handle(), .events = POLLOUT};
    if (!m_socket || Poll({&entry, 1}, 0ms) < 0 || (entry.revents & (POLLERR | POLLHUP)) != 0) return kSioFailed;
    // Room in the socket isn't enough: while a rest is left, Send would refuse the message.
    return caughtUp && entry.revents != 0 ? 1 : 0;
}

int CTcpSio::IsReadable() {
    if (!m_socket) return kSioFailed;
    SendUnsentRest();
    // Messages already read into m_received no longer make the socket readable, so they are asked
    // about first.
    return m_received.HasNews() || m_socket.WaitReadable(0ms) ? 1 : 0;
}

bool CTcpSio::SendUnsentRest() {
    if (m_unsentRest.empty()) return true;
    const IoResult sent = m_socket.Send(m_unsentRest);
    m_unsentRest.erase(m_unsentRest.begin(), m_unsentRest.begin() + ptrdiff_t(sent.count));
    return m_unsentRest.empty();
}

int CTcpSio::Send(ByteView message, const Encoding& encoding) {
    Bytes storage;
    ByteView wire;
    const int length = EncodeMessage(message, encoding, storage, wire);
    if (length <= 0) return length;
    if (!SendUnsentRest()) return kSioFailed;

    const IoResult sent = m_socket.Send(wire);
    if (!sent) return kSioFailed;
    // A message taken in part counts as sent: if the socket takes 600 of 1,000 bytes, 400 wait
    // here and the caller gets 1,000. Sending it again would double it.
    m_unsentRest = ToBytes(wire.subspan(sent.count));
    return length;
}

int CTcpSio::SendWhenWritable(ByteView message, const Encoding& encoding) {
    if (const int writable = IsWritable(); writable < 1) return writable;
    // Unlike Send, this gives the message's own length, not that of the wire form, and turns codec
    // errors into kSioFailed.
    return Send(message, encoding) > 0 ? int(message.size()) : kSioFailed;
}

int CTcpSio::Receive(Bytes& message, const Decoding& decoding) {
    SendUnsentRest();
    // What is held goes first: the other side may have closed right behind it.
    if (const int held = m_received.Take(message, decoding); held != kErrIncomplete) return held;

    const std::span room = m_received.Room();
    // A plain message always fits, as its length field ends at 65,535. Only input that looks
    // enciphered and doesn't decode can fill the buffer.
    if (room.empty()) return kErrClosed;
    const IoResult received = m_socket.Receive(room);
    if (received.status == IoStatus::WouldBlock) return kErrIncomplete;
    if (!received) return received.status == IoStatus::Closed ? kErrClosed : kErrReceive;
    m_received.Add(received.count);
    return m_received.Take(message, decoding);
}

}  // namespace qel::engine
