// Symmetric ciphers. An object belongs to one thread and serves one message for each Init().
#pragma once

#include <memory>
#include <string>

#include "platform/os/bytes.h"
#include "platform/os/deployment.h"

struct evp_cipher_ctx_st;

namespace qel {

inline constexpr const char* kSystemCipher = "AES-256-CBC";

class CEvpEncrypt {
public:
    enum class Mode { Decrypt = 0, Encrypt = 1 };

    static constexpr int kBadArgument = -1;
    static constexpr int kNotReady = -2;
    static constexpr int kUnknownCipher = -3;
    static constexpr int kTooLong = -3;

    // A short key leaves the rest of the last key in place; without an IV, the IV is all zero.
    int Init(const char* cipherName, ByteView key, Mode mode, ByteView iv = {});

    // A whole message; gives the length of the output. Wrong padding isn't reported: the last block is then missing,
    // and callers check the plain text.
    int CryptData(ByteView input, Bytes& output);

    // A message in parts, shorter than 1152 bytes in all.
    int AppendData(ByteView input);
    int Finalize(Bytes& output);

private:
    struct FreeContext {
        void operator()(evp_cipher_ctx_st* context) const;
    };

    bool IsReady(std::string_view caller) const;
    void Update(ByteView input);
    Bytes Finish();

    std::unique_ptr<evp_cipher_ctx_st, FreeContext> m_context;
    CipherKey m_key{};
    Mode m_mode = Mode::Decrypt;
    Bytes m_pending;
};

// One message under the system's cipher with a zero IV. Empty when nothing came out.
Bytes Encipher(const CipherKey& key, ByteView plain);
Bytes Decipher(const CipherKey& key, ByteView enciphered);

// The form in which enciphered text travels in XML and URLs: upper-case hexadecimal.
std::string EncipherToHex(const CipherKey& key, std::string_view plain);
std::string DecipherHex(const CipherKey& key, std::string_view hex);

}  // namespace qel
