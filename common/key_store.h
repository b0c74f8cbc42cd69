// The keys that the operator's stream and ad services share with the player, by number. It never changes, so any thread
// may read it.
#pragma once

#include <span>

#include "platform/os/deployment.h"

namespace qel {

enum class KeyId : uint8_t { StreamRequest = 1, AdReport = 2 };

class CKeyStore {
public:
    enum class Result { Found = 0, BufferTooSmall = 1, UnknownId = 2 };

    explicit CKeyStore(const Deployment::Keys& keys) : m_keys(keys) {}

    Result GetKey(KeyId id, std::span<std::byte> buffer) const;

private:
    const CipherKey* Find(KeyId id) const;

    Deployment::Keys m_keys;
};

}  // namespace qel
