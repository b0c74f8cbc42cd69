#include "common/digest.h"

#include <openssl/evp.h>

#include "platform/os/hex.h"
#include "platform/os/log.h"
#include "platform/os/text.h"

namespace qel {
namespace {

bool StartSha512(CEvpDigest& digest) {
    return digest.SetAlgorithm("SHA512") && digest.Init();
}

}  // namespace

void CEvpDigest::FreeContext::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

bool CEvpDigest::SetAlgorithm(const char* name) {
    if (name == nullptr) {
        Log("Algorithm can not be set NULL.");
        return false;
    }
    m_algorithm = name;
    return true;
}

bool CEvpDigest::Init() {
    const EVP_MD* algorithm = EVP_get_digestbyname(m_algorithm.c_str());
    m_context.reset(EVP_MD_CTX_new());
    if (algorithm != nullptr && m_context && EVP_DigestInit_ex(m_context.get(), algorithm, nullptr) == 1) return true;
    Log("Unknown digest {}", m_algorithm);
    m_context.reset();
    return false;
}

int CEvpDigest::Update(ByteView data) {
    if (m_context && !data.empty() && EVP_DigestUpdate(m_context.get(), data.data(), data.size()) == 1) return 0;
    Log("Cannot append invalid check data.");
    return -1;
}

Bytes CEvpDigest::Final() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned length = 0;
    if (!m_context || EVP_DigestFinal_ex(m_context.get(), digest.data(), &length) != 1) Log("Invalid parameter(s)");
    m_context.reset();
    return ToBytes(std::as_bytes(std::span(digest).first(length)));
}

Bytes Sha512(ByteView data) {
    CEvpDigest digest;
    if (StartSha512(digest) && !data.empty()) digest.Update(data);
    return digest.Final();
}

FileCheck CheckFileDigest(const Path& path, std::string_view expectedHex, std::stop_token stop) {
    CEvpDigest digest;
    if (!StartSha512(digest)) return FileCheck::NoDigest;
    const File file = OpenFile(path, "rb");
    if (!file) return FileCheck::Unreadable;

    std::array<std::byte, 16384> piece;
    while (const size_t count = std::fread(piece.data(), 1, piece.size(), file.get())) {
        if (stop.stop_requested()) return FileCheck::Stopped;
        digest.Update(std::span(piece).first(count));
    }
    if (std::ferror(file.get()) != 0) return FileCheck::Unreadable;
    return EqualsNoCase(BytesToHex(digest.Final()), expectedHex) ? FileCheck::Matches : FileCheck::Differs;
}

}  // namespace qel
