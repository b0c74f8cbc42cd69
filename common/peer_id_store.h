// The installation's lasting identity in the swarm, kept enciphered together with its digest. Only the control's thread
// uses it.
#pragma once

#include "platform/os/adapters.h"
#include "platform/os/bytes.h"
#include "platform/os/deployment.h"
#include "platform/os/random.h"

namespace qel {

class CPeerIdStore {
public:
    using Id = std::array<std::byte, 8>;

    explicit CPeerIdStore(const CipherKey& key) : m_key(key) {}

    // The per-user registry key comes first, then a file in the first usable folder. An empty folder is passed over.
    void SetLocations(std::string_view keyName, const Path& commonDir, const Path& userDir, const Path& installDir);

    // Both give 0 or -1.
    int Load();
    int Save() const;

    // From the first adapter; without one, random bytes stand for it.
    void Generate(const std::vector<HardwareAddress>& adapters = GetMacAddress(),
                  const RandomSource& random = SystemRandom);

    const Id& GetId() const { return m_id; }

private:
    Bytes Encrypt() const;
    bool DecryptAndVerify(ByteView blob);
    std::optional<std::string> LoadFromRegistry() const;
    std::optional<std::string> LoadFromFile() const;
    bool SaveToRegistry(std::string_view blob) const;
    bool SaveToFile(std::string_view blob) const;

    CipherKey m_key;
    std::string m_keyName;
    std::vector<Path> m_files;
    Id m_id{};
};

}  // namespace qel
