// The receiving half of a connection: puts fragments together and hands messages out once each, in order. What it holds
// is bounded. It belongs to its host's thread.
#pragma once

#include <bitset>
#include <map>

#include "engine/rudp/wire.h"
#include "engine/sio/codec.h"

namespace qel::engine::rudp {

class Inbox {
public:
    static constexpr size_t kCapacity = size_t{256} * 1024;

    // Both are false when the command is refused for its size or for lack of room. It must not be acknowledged then, so
    // that an honest sender tries again. Duplicates and nonsense are just ignored.
    bool AddMessage(uint32_t sequence, ByteView data);
    bool AddFragment(const SendFragment& fragment, ByteView data);

    bool HasMessage();
    std::optional<Bytes> TakeMessage();
    void Clear();

private:
    static constexpr size_t kMaxFragments = (kMaxEncodedSize + kFragmentSize - 1) / kFragmentSize;

    struct Entry {
        Bytes message;
        uint32_t fragmentCount = 0;  // 0: it came whole
        std::bitset<kMaxFragments> arrived;
    };

    bool Admit(uint32_t sequence, size_t size);
    Entry TakeFirst();

    std::map<uint32_t, Entry> m_entries;  // by their first sequence number
    size_t m_held = 0;
    uint32_t m_delivered = 0;
};

}  // namespace qel::engine::rudp
