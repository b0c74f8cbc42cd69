#include "platform/os/socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>

namespace qel {
namespace {

constexpr int kSocketFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;

struct SocketAddress {
    SocketAddress() = default;
    explicit SocketAddress(Endpoint endpoint)
        : raw{.sin_family = AF_INET, .sin_port = htons(endpoint.port), .sin_addr = {htonl(endpoint.address.value)}} {}

    sockaddr* Get() { return reinterpret_cast<sockaddr*>(&raw); }
    Endpoint ToEndpoint() const { return {{ntohl(raw.sin_addr.s_addr)}, ntohs(raw.sin_port)}; }

    sockaddr_in raw{};
    socklen_t size = sizeof raw;
};

IoResult ToResult(ssize_t count) {
    if (count >= 0) return {IoStatus::Done, size_t(count)};
    return {errno == EAGAIN || errno == EINTR ? IoStatus::WouldBlock : IoStatus::Failed};
}

std::optional<Endpoint> QueryEndpoint(int fd, decltype(::getsockname) query) {
    SocketAddress address;
    if (query(fd, address.Get(), &address.size) != 0) return std::nullopt;
    return address.ToEndpoint();
}

bool WaitFor(int fd, short events, Milliseconds timeout, std::stop_token stop) {
    pollfd entry{.fd = fd, .events = events};
    return fd >= 0 && Poll({&entry, 1}, timeout, stop) > 0;
}

int PollThroughSignals(std::span<pollfd> entries, Milliseconds timeout) {
    const Milliseconds deadline = SystemClock().Ticks() + timeout;
    for (;; timeout = deadline - SystemClock().Ticks()) {
        const int ready = ::poll(entries.data(), entries.size(), int(std::clamp<int64_t>(timeout.count(), 0, INT_MAX)));
        if (ready >= 0 || errno != EINTR) return ready;
    }
}

}  // namespace

Socket Socket::Tcp() {
    return Socket(::socket(AF_INET, SOCK_STREAM | kSocketFlags, 0));
}

Socket Socket::Udp() {
    return Socket(::socket(AF_INET, SOCK_DGRAM | kSocketFlags, 0));
}

bool Socket::SetOption(int level, int option, int value) {
    return ::setsockopt(Handle(), level, option, &value, sizeof value) == 0;
}

bool Socket::ReuseAddress() {
    return SetOption(SOL_SOCKET, SO_REUSEADDR, 1);
}

bool Socket::AllowBroadcast() {
    return SetOption(SOL_SOCKET, SO_BROADCAST, 1);
}

bool Socket::SetNoDelay() {
    return SetOption(IPPROTO_TCP, TCP_NODELAY, 1);
}

bool Socket::SetReceiveBuffer(int bytes) {
    return SetOption(SOL_SOCKET, SO_RCVBUF, bytes);
}

bool Socket::SetSendBuffer(int bytes) {
    return SetOption(SOL_SOCKET, SO_SNDBUF, bytes);
}

bool Socket::Bind(Endpoint local) {
    SocketAddress address(local);
    return ::bind(Handle(), address.Get(), address.size) == 0;
}

bool Socket::Listen(int backlog) {
    return ::listen(Handle(), backlog) == 0;
}

Socket Socket::Accept() {
    return Socket(::accept4(Handle(), nullptr, nullptr, kSocketFlags));
}

bool Socket::Connect(Endpoint remote) {
    SocketAddress address(remote);
    return ::connect(Handle(), address.Get(), address.size) == 0 || errno == EINPROGRESS;
}

ConnectState Socket::Connection() const {
    if (m_fd && !WaitWritable(0ms)) return ConnectState::Pending;
    return PeerEndpoint() ? ConnectState::Connected : ConnectState::Failed;
}

bool Socket::Shutdown(int how) {
    return ::shutdown(Handle(), how) == 0;
}

std::optional<Endpoint> Socket::LocalEndpoint() const {
    return QueryEndpoint(Handle(), ::getsockname);
}

std::optional<Endpoint> Socket::PeerEndpoint() const {
    return QueryEndpoint(Handle(), ::getpeername);
}

IoResult Socket::Send(ByteView bytes) {
    return ToResult(::send(Handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL));
}

IoResult Socket::Receive(std::span<std::byte> buffer) {
    const ssize_t count = ::recv(Handle(), buffer.data(), buffer.size(), 0);
    return count == 0 && !buffer.empty() ? IoResult{IoStatus::Closed} : ToResult(count);
}

IoResult Socket::SendTo(ByteView datagram, Endpoint to) {
    SocketAddress address(to);
    return ToResult(::sendto(Handle(), datagram.data(), datagram.size(), MSG_NOSIGNAL, address.Get(), address.size));
}

IoResult Socket::ReceiveFrom(std::span<std::byte> buffer, Endpoint& from) {
    SocketAddress address;
    const ssize_t count = ::recvfrom(Handle(), buffer.data(), buffer.size(), MSG_TRUNC, address.Get(), &address.size);
    if (count >= 0) from = address.ToEndpoint();
    return count > std::ssize(buffer) ? IoResult{IoStatus::Oversized} : ToResult(count);
}

bool Socket::WaitReadable(Milliseconds timeout, std::stop_token stop) const {
    return WaitFor(Handle(), POLLIN, timeout, stop);
}

bool Socket::WaitWritable(Milliseconds timeout, std::stop_token stop) const {
    return WaitFor(Handle(), POLLOUT, timeout, stop);
}

bool Socket::ConnectWithin(Endpoint remote, Milliseconds timeout, std::stop_token stop) {
    return Connect(remote) && WaitWritable(timeout, stop) && Connection() == ConnectState::Connected;
}

bool Socket::SendAll(ByteView bytes, Milliseconds stallLimit, std::stop_token stop) {
    while (!bytes.empty()) {
        const IoResult sent = Send(bytes);
        if (!sent && (sent.status != IoStatus::WouldBlock || !WaitWritable(stallLimit, stop))) return false;
        bytes = bytes.subspan(sent.count);
    }
    return true;
}

Socket ListenOn(Endpoint local, int backlog) {
    Socket socket = Socket::Tcp();
    if (!socket.ReuseAddress() || !socket.Bind(local) || !socket.Listen(backlog)) return {};
    return socket;
}

int Poll(std::span<pollfd> entries, Milliseconds timeout, std::stop_token stop) {
    if (timeout <= 0ms || !stop.stop_possible()) return PollThroughSignals(entries, timeout);

    // One wake-up a thread, since a stream loop comes here hundreds of times a second.
    thread_local const Wakeup threadWakeup;
    const Wakeup& wakeup = threadWakeup;
    std::vector<pollfd> all(entries.begin(), entries.end());
    all.push_back({.fd = wakeup.Handle(), .events = POLLIN});
    int ready = 0;
    {
        const std::stop_callback onStop(stop, [&wakeup] { wakeup.Signal(); });
        ready = PollThroughSignals(all, timeout);
    }
    if (stop.stop_requested()) {
        wakeup.Clear();
        for (pollfd& entry : entries) entry.revents = 0;
        return 0;
    }
    std::copy_n(all.begin(), entries.size(), entries.begin());
    return ready;
}

Wakeup::Wakeup() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void Wakeup::Signal() const {
    ::eventfd_write(Handle(), 1);
}

void Wakeup::Clear() const {
    eventfd_t signals = 0;
    ::eventfd_read(Handle(), &signals);
}

}  // namespace qel
