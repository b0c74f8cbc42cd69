#include "common/peer_id_store.h"

#include "common/cipher.h"
#include "common/digest.h"
#include "platform/os/own_files.h"
#include "platform/os/registry.h"

namespace qel {
namespace {

constexpr std::string_view kRegistryValue = "Upid";
constexpr size_t kMinFileSize = 72;
constexpr size_t kMaxFileSize = 512;

}  // namespace

void CPeerIdStore::SetLocations(std::string_view keyName, const Path& commonDir, const Path& userDir,
                                const Path& installDir) {
    m_keyName = keyName;
    m_files.clear();
    for (const Path& folder : {commonDir, userDir, installDir}) {
        if (!folder.empty()) m_files.push_back(folder / kPeerIdFileName);
    }
}

int CPeerIdStore::Load() {
    auto blob = LoadFromRegistry();
    if (!blob) blob = LoadFromFile();
    return blob && DecryptAndVerify(AsBytes(*blob)) ? 0 : -1;
}

int CPeerIdStore::Save() const {
    const Bytes blob = Encrypt();
    return !blob.empty() && (SaveToRegistry(AsText(blob)) || SaveToFile(AsText(blob))) ? 0 : -1;
}

void CPeerIdStore::Generate(const std::vector<HardwareAddress>& adapters, const RandomSource& random) {
    HardwareAddress mac{};
    if (adapters.empty()) {
        std::ranges::generate(mac, [&] { return std::byte(random()); });
    } else {
        mac = adapters.front();
    }
    m_id = {mac[0], mac[1], std::byte{1}, std::byte(random() % 255), mac[2], mac[3], mac[4], mac[5]};
}

Bytes CPeerIdStore::Encrypt() const {
    const Bytes digest = Sha512(m_id);
    return digest.empty() ? Bytes() : Encipher(m_key, ByteWriter().Append(m_id).Append(digest).View());
}

bool CPeerIdStore::DecryptAndVerify(ByteView blob) {
    const Bytes plain = Decipher(m_key, blob);
    ByteReader in(plain);
    const Id id = in.Array<sizeof(Id)>();
    const ByteView digest = in.Rest();
    if (digest.empty() || !std::ranges::equal(digest, Sha512(id))) return false;
    m_id = id;
    return true;
}

std::optional<std::string> CPeerIdStore::LoadFromRegistry() const {
    const auto key = RegistryKey::Open(Hive::CurrentUser, m_keyName);
    return key ? key->Get(kRegistryValue) : std::nullopt;
}

// The first file that opens decides, also when it is unusable.
std::optional<std::string> CPeerIdStore::LoadFromFile() const {
    for (const Path& path : m_files) {
        const File file = OpenFile(path, "rb");
        if (!file) continue;
        std::string blob(kMaxFileSize + 1, '\0');
        blob.resize(std::fread(blob.data(), 1, blob.size(), file.get()));
        if (blob.size() < kMinFileSize || blob.size() > kMaxFileSize) break;
        return blob;
    }
    return std::nullopt;
}

bool CPeerIdStore::SaveToRegistry(std::string_view blob) const {
    const auto key = RegistryKey::Open(Hive::CurrentUser, m_keyName);
    return key && key->Set(kRegistryValue, blob);
}

bool CPeerIdStore::SaveToFile(std::string_view blob) const {
    for (const Path& path : m_files) {
        AtomicFile file(path);
        if (!file.IsOpen()) continue;
        file.Write(blob);
        return file.Commit();
    }
    return false;
}

}  // namespace qel
