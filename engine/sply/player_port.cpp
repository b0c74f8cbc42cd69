#include "engine/sply/player_port.h"

#include "engine/sply/player_client.h"
#include "platform/os/log.h"

namespace qel::engine {
namespace {

constexpr int kBacklog = 10;
constexpr int kMostSilentClients = 32;  // anybody can reach the port, and each client costs a descriptor

}  // namespace

std::unique_ptr<PlayerPort> sply_listen(Endpoint local, Console console) {
    Socket listener = ListenOn(local, kBacklog);
    return listener ? std::make_unique<PlayerPort>(std::move(listener), std::move(console)) : nullptr;
}

PlayerPort::PlayerPort(Socket listener, Console console)
    : m_listener(std::move(listener)), m_console(std::move(console)) {}

PlayerPort::~PlayerPort() = default;

void PlayerPort::sply_hook_accept() {
    Socket socket = m_listener.Accept();
    if (!socket) return;
    socket.SetNoDelay();  // the end of a packet mustn't wait for the next run
    const auto isSilent = &sply::PlayerClient::AwaitsRequest;
    if (std::ranges::count_if(m_clients, isSilent) >= kMostSilentClients) {
        m_clients.erase(std::ranges::find_if(m_clients, isSilent));
    }
    m_clients.push_back(std::make_unique<sply::PlayerClient>(std::move(socket)));
}

void PlayerPort::sply_run(LiveStream& stream) {
    auto players = size_t(std::ranges::count_if(m_clients, &sply::PlayerClient::IsPlayer));
    m_clients.remove_if([&](const auto& client) {
        const bool wasPlayer = client->IsPlayer();
        const int result = client->Serve(stream, m_console, players < kMostPlayers);
        if (result < 0) Log("sply->hook:{}", result);
        const bool isPlayer = result >= 0 && client->IsPlayer();
        players = players - size_t(wasPlayer) + size_t(isPlayer);
        return result < 0;
    });
}

}  // namespace qel::engine
