// Cuts a byte stream into messages by their length fields. It knows no socket, and belongs to one thread.
#pragma once

#include "engine/sio/sio.h"

namespace qel::engine {

class MessageStream {
public:
    static constexpr size_t kCapacity = 65'536;

    // Where the next bytes go; Add says how many came. Empty when the buffer is full.
    std::span<std::byte> Room();
    void Add(size_t count);

    // Whether Take has something to tell without further bytes.
    bool HasNews() const;
    // The length of `message`, kErrIncomplete, or kErrReceive when the stream can't be one of messages.
    int Take(Bytes& message, const Decoding& decoding);

private:
    ByteView Held() const { return {m_buffer.get() + m_begin, m_end - m_begin}; }

    std::unique_ptr<std::byte[]> m_buffer;  // made on first use, and never cleared
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_examined = true;  // Take found nothing in what is held
};

}  // namespace qel::engine
