// Message digests, and the check of a downloaded file against its SHA-512. An object belongs to one thread.
#pragma once

#include <memory>
#include <stop_token>

#include "platform/os/bytes.h"
#include "platform/os/files.h"

struct evp_md_ctx_st;

namespace qel {

class CEvpDigest {
public:
    bool SetAlgorithm(const char* name);
    // Starts a digest; each one needs its own Init().
    bool Init();
    // 0, or -1 without data.
    int Update(ByteView data);
    // Empty when no digest was started.
    Bytes Final();

private:
    struct FreeContext {
        void operator()(evp_md_ctx_st* context) const;
    };

    std::string m_algorithm;
    std::unique_ptr<evp_md_ctx_st, FreeContext> m_context;
};

Bytes Sha512(ByteView data);

enum class FileCheck { Matches, Differs, Unreadable, NoDigest, Stopped };

// `expectedHex` may be in either case. The file is read piece by piece, so its size costs no memory.
FileCheck CheckFileDigest(const Path& path, std::string_view expectedHex, std::stop_token stop);

}  // namespace qel
