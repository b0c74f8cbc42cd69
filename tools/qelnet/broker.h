// The broker: it takes registrations, health reports and leaves over TCP and reliable UDP, and tells viewers of each
// other. Its UDP port is also the introducer for viewers behind address translation. It works on a thread of its own.
// Start() and Stop() belong to its owner's thread; any thread may call the rest.
#pragma once

#include <map>
#include <mutex>

#include "engine/spmsg/broker_messages.h"
#include "platform/os/worker.h"
#include "tools/qelnet/options.h"
#include "tools/qelnet/roster.h"

namespace qel::qelnet {

class Broker {
public:
    explicit Broker(const Options& options);

    // Throws std::runtime_error when the port is taken. The broker remembers its viewers while it is down.
    void Start();
    void Stop() { m_worker.Stop(); }

    void AddSource(uint32_t streamId, const engine::peer_addr& source);

    // What every viewer that calls is told from now on. One that is playing calls every 30 s or so.
    void Admit();
    void Deny(uint32_t reason);
    void Quit();

    std::vector<engine::peer_addr> Viewers(uint32_t streamId);
    // How many messages of the type have come.
    int Count(engine::MessageType type);

private:
    std::vector<Bytes> Answer(ByteView request);
    std::vector<Bytes> Register(ByteView request);

    Endpoint m_local;
    bool m_tcpOnly;

    std::mutex m_mutex;
    Roster m_roster;
    std::optional<Bytes> m_refusal;
    std::map<engine::MessageType, int> m_counts;

    Worker m_worker;
};

}  // namespace qel::qelnet
