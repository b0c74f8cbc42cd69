// A connection whose far end is the test, so that a slot can be stepped message by message.
#pragma once

#include <deque>

#include "engine/speer/swarm.h"

namespace qel::test {

struct Wire {
    std::deque<Bytes> incoming;
    std::vector<Bytes> sent;
    bool writable = true;
    bool closed = false;
};

class ScriptedSio final : public engine::sio {
public:
    explicit ScriptedSio(Wire& wire) : m_wire(wire) {}
    ~ScriptedSio() override { m_wire.closed = true; }

    int Send(ByteView message, const engine::Encoding&) override {
        if (!m_wire.writable) return 0;
        m_wire.sent.push_back(ToBytes(message));
        return int(message.size());
    }

    int Receive(Bytes& message, const engine::Decoding&) override {
        if (m_wire.incoming.empty()) return engine::kErrIncomplete;
        message = std::move(m_wire.incoming.front());
        m_wire.incoming.pop_front();
        return int(message.size());
    }

    int SendWhenWritable(ByteView message, const engine::Encoding& how) override { return Send(message, how); }
    int IsWritable() override { return m_wire.writable ? 1 : 0; }
    int IsReadable() override { return m_wire.incoming.empty() ? 0 : 1; }
    int IsConnected() override { return 1; }
    int PayloadSize() const override { return 1440; }
    int SendRoom() const override { return 1440; }
    engine::SioKind GetKind() const override { return engine::SioKind::Tcp; }

    bool Create() override { return true; }
    int Bind(Endpoint) override { return 0; }
    int Listen(int) override { return 0; }
    int Connect(Endpoint) override { return 0; }
    int ConnectVia(Endpoint, Endpoint) override { return 0; }
    int Shutdown(int) override { return 0; }
    int Close() override { return 0; }
    std::unique_ptr<sio> Accept() override { return nullptr; }
    std::optional<Endpoint> GetPeerName() const override { return {}; }
    std::optional<Endpoint> GetSockName() const override { return {}; }
    std::optional<Endpoint> GetMappedName() const override { return {}; }
    uint32_t GetLinkState() const override { return 0; }
    int GetSocket() const override { return -1; }
    void Wait(Milliseconds, std::stop_token) override {}

private:
    Wire& m_wire;
};

// At network time 100,000 its ring begins with block 1000.
inline constexpr uint32_t kRingSetUpTime = 100'000;
inline constexpr engine::StreamDescription kDescription{1, 1'000'000, 12'500, 100, 0, 112, 1000};

}  // namespace qel::test
