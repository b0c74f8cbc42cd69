// IPv4 sockets and waiting for them. A socket never blocks, never raises SIGPIPE and isn't inherited by child
// processes. It belongs to one thread at a time.
#pragma once

#include <poll.h>

#include "platform/os/address.h"
#include "platform/os/bytes.h"
#include "platform/os/clock.h"
#include "platform/os/owners.h"

namespace qel {

enum class IoStatus {
    Done,
    WouldBlock,
    Closed,     // the other end of a stream has finished
    Oversized,  // a datagram didn't fit the buffer and is lost
    Failed,
};

struct IoResult {
    IoStatus status = IoStatus::Failed;
    size_t count = 0;

    explicit operator bool() const { return status == IoStatus::Done; }
};

enum class ConnectState { Failed = -1, Pending = 0, Connected = 1 };

class Socket {
public:
    Socket() = default;
    // A socket that couldn't be opened is false, and every operation on it fails.
    static Socket Tcp();
    static Socket Udp();

    explicit operator bool() const { return bool(m_fd); }
    int Handle() const { return m_fd.Get(); }

    // Lets a TCP port be bound while old connections linger on it. A port that is listened on stays taken.
    bool ReuseAddress();
    bool AllowBroadcast();
    bool SetNoDelay();
    bool SetReceiveBuffer(int bytes);
    bool SetSendBuffer(int bytes);

    bool Bind(Endpoint local);
    bool Listen(int backlog);
    Socket Accept();
    // True when the connection is made or under way; Connection() tells how it goes on.
    bool Connect(Endpoint remote);
    ConnectState Connection() const;
    bool Shutdown(int how);

    std::optional<Endpoint> LocalEndpoint() const;
    std::optional<Endpoint> PeerEndpoint() const;

    IoResult Send(ByteView bytes);
    IoResult Receive(std::span<std::byte> buffer);
    IoResult SendTo(ByteView datagram, Endpoint to);
    IoResult ReceiveFrom(std::span<std::byte> buffer, Endpoint& from);

    // False when the time ran out or the wait was stopped. A closed or failed socket counts as ready.
    bool WaitReadable(Milliseconds timeout, std::stop_token stop = {}) const;
    bool WaitWritable(Milliseconds timeout, std::stop_token stop = {}) const;

    // For short exchanges that have nothing else to do meanwhile.
    bool ConnectWithin(Endpoint remote, Milliseconds timeout, std::stop_token stop = {});
    bool SendAll(ByteView bytes, Milliseconds stallLimit, std::stop_token stop = {});

private:
    explicit Socket(int fd) : m_fd(fd) {}
    bool SetOption(int level, int option, int value);

    Descriptor m_fd;
};

// A TCP socket that listens on `local`, or a false one.
Socket ListenOn(Endpoint local, int backlog);

// Gives the number of ready entries, 0 when the time ran out or the wait was stopped, -1 on failure.
int Poll(std::span<pollfd> entries, Milliseconds timeout, std::stop_token stop = {});

// Ends another thread's Poll(): its handle is readable from Signal() until Clear(). Any thread may signal.
class Wakeup {
public:
    Wakeup();
    int Handle() const { return m_fd.Get(); }
    void Signal() const;
    void Clear() const;

private:
    Descriptor m_fd;
};

}  // namespace qel
