#include "tests/support/raw_client.h"

#include <sys/socket.h>

#include "tests/support/support.h"

namespace qel::test {

RawClient::RawClient(uint16_t port, std::string_view bytes, std::optional<int> receiveBuffer) {
    if (receiveBuffer) m_socket.SetReceiveBuffer(*receiveBuffer);
    EXPECT_TRUE(m_socket.ConnectWithin({kLoopbackAddress, port}, kPatience));
    Send(bytes);
}

void RawClient::Send(std::string_view bytes) {
    m_socket.SendAll(AsBytes(bytes), kPatience);  // a server may rightly hang up halfway
}

void RawClient::CloseOwnDirection() {
    m_socket.Shutdown(SHUT_WR);
}

bool RawClient::WaitForServer() const {
    return m_socket.WaitReadable(kPatience);
}

std::string RawClient::ReadToEnd(Milliseconds pauseBetweenReads) {
    std::string received;
    Bytes buffer(64 * 1024);
    while (WaitForServer()) {
        const IoResult result = m_socket.Receive(buffer);
        if (!result && result.status != IoStatus::WouldBlock) return received;
        received += AsText(std::span(buffer).first(result.count));
        SystemClock().Sleep(pauseBetweenReads, {});
    }
    ADD_FAILURE() << "the server left the connection open after " << received.size() << " bytes";
    return received;
}

std::string GetRequest(std::string_view target) {
    return std::string("GET ").append(target).append(" HTTP/1.1\r\nHost: localhost\r\n\r\n");
}

}  // namespace qel::test
