#include "common/cipher.h"

#include <openssl/evp.h>

#include "platform/os/hex.h"
#include "platform/os/log.h"

namespace qel {
namespace {

constexpr size_t kAppendLimit = 1152;

const unsigned char* Raw(const std::byte* bytes) {
    return reinterpret_cast<const unsigned char*>(bytes);
}

// Lets `produce` write up to `room` bytes behind what the buffer holds.
template <typename Produce>
void Extend(Bytes& buffer, size_t room, Produce produce) {
    const size_t held = buffer.size();
    buffer.resize(held + room);
    int count = 0;
    const bool produced = produce(reinterpret_cast<unsigned char*>(buffer.data() + held), &count) == 1;
    buffer.resize(held + (produced ? size_t(count) : 0));
}

Bytes Crypt(const CipherKey& key, CEvpEncrypt::Mode mode, ByteView input) {
    CEvpEncrypt cipher;
    Bytes output;
    if (!input.empty() && cipher.Init(kSystemCipher, key, mode) == 0) cipher.CryptData(input, output);
    return output;
}

}  // namespace

void CEvpEncrypt::FreeContext::operator()(evp_cipher_ctx_st* context) const {
    EVP_CIPHER_CTX_free(context);
}

int CEvpEncrypt::Init(const char* cipherName, ByteView key, Mode mode, ByteView iv) {
    if (cipherName == nullptr || key.empty() || key.size() > m_key.size()) return kBadArgument;
    const EVP_CIPHER* cipher = EVP_get_cipherbyname(cipherName);
    if (cipher == nullptr || size_t(EVP_CIPHER_get_key_length(cipher)) > m_key.size()) return kUnknownCipher;

    std::ranges::copy(key, m_key.begin());
    std::array<std::byte, EVP_MAX_IV_LENGTH> fullIv{};
    std::copy_n(iv.begin(), std::min(iv.size(), fullIv.size()), fullIv.begin());
    m_mode = mode;
    m_pending.clear();
    m_context.reset(EVP_CIPHER_CTX_new());
    if (m_context &&
        EVP_CipherInit_ex(m_context.get(), cipher, nullptr, Raw(m_key.data()), Raw(fullIv.data()), int(mode)) == 1) {
        return 0;
    }
    m_context.reset();
    return kUnknownCipher;
}

int CEvpEncrypt::CryptData(ByteView input, Bytes& output) {
    if (input.empty()) {
        Log("CEvpEncrypt::CryptData - In or Out Buffer is invalid.");
        return kBadArgument;
    }
    if (!IsReady("CEvpEncrypt::CryptData")) return kNotReady;
    Update(input);
    output = Finish();
    return int(output.size());
}

int CEvpEncrypt::AppendData(ByteView input) {
    if (input.empty()) {
        Log("CEvpEncrypt::AppendData - Cannot append invalid check data.");
        return kBadArgument;
    }
    if (!IsReady("CEvpEncrypt::AppendData")) return kNotReady;
    if (m_pending.size() + input.size() >= kAppendLimit) return kTooLong;
    Update(input);
    return 0;
}

int CEvpEncrypt::Finalize(Bytes& output) {
    if (!IsReady("CEvpEncrypt::Finalize")) return kNotReady;
    output = Finish();
    return 0;
}

bool CEvpEncrypt::IsReady(std::string_view caller) const {
    if (!m_context) Log("{} - {} null", caller, m_mode == Mode::Encrypt ? "ctxEncryptCipher" : "ctxDecryptCipher");
    return m_context != nullptr;
}

void CEvpEncrypt::Update(ByteView input) {
    Extend(m_pending, input.size() + EVP_MAX_BLOCK_LENGTH, [&](unsigned char* out, int* count) {
        return EVP_CipherUpdate(m_context.get(), out, count, Raw(input.data()), int(input.size()));
    });
}

Bytes CEvpEncrypt::Finish() {
    Extend(m_pending, EVP_MAX_BLOCK_LENGTH,
           [&](unsigned char* out, int* count) { return EVP_CipherFinal_ex(m_context.get(), out, count); });
    m_context.reset();
    return std::exchange(m_pending, {});
}

Bytes Encipher(const CipherKey& key, ByteView plain) {
    return Crypt(key, CEvpEncrypt::Mode::Encrypt, plain);
}

Bytes Decipher(const CipherKey& key, ByteView enciphered) {
    return Crypt(key, CEvpEncrypt::Mode::Decrypt, enciphered);
}

std::string EncipherToHex(const CipherKey& key, std::string_view plain) {
    return BytesToHex(Encipher(key, AsBytes(plain)));
}

std::string DecipherHex(const CipherKey& key, std::string_view hex) {
    return std::string(AsText(Decipher(key, HexToBytes(hex))));
}

}  // namespace qel
