/*
 * Keeps the received bytes between m_begin and m_end of one buffer: Room and Add fill it at the
 * back, Take cuts messages off at the front.
 */
#include "engine/sio/message_stream.h"

#include <cstring>

namespace qel::engine {

std::span<std::byte> MessageStream::Room() {
    if (!m_buffer) m_buffer = std::make_unique_for_overwrite<std::byte[]>(kCapacity);
    if (m_begin > 0) {
        std::memmove(m_buffer.get(), Held().data(), Held().size());
        m_end -= std::exchange(m_begin, 0);
    }
    return {m_buffer.get() + m_end, kCapacity - m_end};
}

void MessageStream::Add(size_t count) {
    m_end += count;
    m_examined = false;
}

bool MessageStream::HasNews() const {
    // A length too small for a message is news as well: Take then reports kErrReceive.
    if (const auto length = PlainMessageLength(Held())) return *length <= Held().size();
    // Only the key tells where an enciphered message ends.
    return !m_examined && Held().size() >= kMinMessageSize;
}

int MessageStream::Take(Bytes& message, const Decoding& decoding) {
    // A length that can't be read yet counts as kMinMessageSize and passes.
    if (PlainMessageLength(Held()).value_or(kMinMessageSize) < kMinMessageSize) return kErrReceive;
    const auto decoded = DecodeMessage(Held(), decoding.key, message);
    // After a failed try, enciphered input is no news until Add brings more bytes.
    m_examined = !decoded;
    if (!decoded) return kErrIncomplete;
    m_begin += decoded->consumed;
    if (decoding.modeFound != nullptr) *decoding.modeFound = decoded->mode;
    return int(message.size());
}

}  // namespace qel::engine
