#include "common/key_store.h"

#include <algorithm>

namespace qel {

CKeyStore::Result CKeyStore::GetKey(KeyId id, std::span<std::byte> buffer) const {
    const CipherKey* key = Find(id);
    if (key == nullptr) return Result::UnknownId;
    if (buffer.size() < key->size()) return Result::BufferTooSmall;
    std::ranges::copy(*key, buffer.begin());
    return Result::Found;
}

const CipherKey* CKeyStore::Find(KeyId id) const {
    switch (id) {
        case KeyId::StreamRequest: return &m_keys.streamRequest;
        case KeyId::AdReport: return &m_keys.adReport;
    }
    return nullptr;
}

}  // namespace qel
