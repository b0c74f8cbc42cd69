/*
 * Holds what the transports share: joining pieces into one message for Send, and a short sleep.
 */
#include "engine/sio/sio.h"

namespace qel::engine {

int sio::SendGather(std::initializer_list<ByteView> pieces, const Encoding& encoding) {
    size_t size = 0;
    for (const ByteView piece : pieces) size += piece.size();
    ByteWriter message;
    message.Reserve(size);
    for (const ByteView piece : pieces) message.Append(piece);
    return Send(message.View(), encoding);
}

void sio::SleepMicro(std::chrono::microseconds duration, std::stop_token stop) {
    // Rounds down first: 2,700 microseconds become 2 ms, while 300 become 0 and are raised to 1
    // ms.
    SleepClock().Sleep(std::max(std::chrono::floor<Milliseconds>(duration), 1ms), stop);
}

}  // namespace qel::engine
