// One connection to the player port, from its first request to the stream or the console. Used on the stream thread
// only.
#pragma once

#include "engine/sply/packet_sender.h"
#include "engine/sply/player_port.h"

namespace qel::engine::sply {

class PlayerClient {
public:
    explicit PlayerClient(Socket socket) : m_socket(std::move(socket)) {}

    // One turn; see turn_result.h. Without room for another player, a request for the stream is refused.
    int Serve(LiveStream& stream, const Console& console, bool roomForPlayer);
    bool AwaitsRequest() const { return m_stage == Stage::Request; }
    bool IsPlayer() const { return m_stage == Stage::ResponseHead || m_stage == Stage::Streaming; }

private:
    enum class Stage { Request, Console, ResponseHead, Streaming };

    int sply_hook_request(std::string_view consolePhrase, bool roomForPlayer);
    int sply_hook_stream(LiveStream& stream);
    bool OpensConsole(std::string_view received, std::string_view phrase) const;
    bool DropInput();
    int SendResponseHead(const LiveStream& stream);
    int StartStreaming(const LiveStream& stream);

    Socket m_socket;
    Stage m_stage = Stage::Request;
    Bytes m_header;  // the stream header that this player gets
    size_t m_headBytesSent = 0;
    std::optional<PacketSender> m_sender;  // none for a stream that can't be framed
};

}  // namespace qel::engine::sply
