// A TCP client on loopback for tests that need the exact bytes, or a client that misbehaves.
#pragma once

#include "platform/os/socket.h"

namespace qel::test {

class RawClient {
public:
    // Connects and sends `bytes`. A small receive buffer makes a client that doesn't read stall its server early.
    RawClient(uint16_t port, std::string_view bytes, std::optional<int> receiveBuffer = std::nullopt);

    void Send(std::string_view bytes);
    void CloseOwnDirection();

    // Waits for the first byte or the connection's end, and takes nothing.
    [[nodiscard]] bool WaitForServer() const;
    bool HasHeardServer() const { return m_socket.WaitReadable(0ms); }
    // Everything up to the connection's end, which must come.
    std::string ReadToEnd(Milliseconds pauseBetweenReads = 0ms);

private:
    Socket m_socket = Socket::Tcp();
};

std::string GetRequest(std::string_view target);

}  // namespace qel::test
