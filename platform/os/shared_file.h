// The body of every named object: a mapped file in the user's run folder that lives as long as anyone holds it.
// Each holder keeps a shared flock on the file, which the kernel drops however the holder ends; a file that nobody
// locks is a leftover and counts as absent.
#pragma once

#include <functional>
#include <span>

#include "platform/os/files.h"

namespace qel {

class SharedFile {
public:
    // Prepares the zeroed memory of a new object, before anyone else can see it.
    using Initialiser = std::function<void(const std::shared_ptr<void>& memory)>;

    // Both give null on failure.
    static std::unique_ptr<SharedFile> Open(std::string_view name, size_t size);
    static std::unique_ptr<SharedFile> OpenOrCreate(std::string_view name, size_t size, const Initialiser& initialise);

    SharedFile(Path path, Descriptor file, std::shared_ptr<void> memory, bool created);
    ~SharedFile();

    bool Created() const { return m_created; }
    // Sharing this keeps the memory mapped, but not the name alive.
    const std::shared_ptr<void>& Memory() const { return m_memory; }

private:
    Path m_path;
    Descriptor m_file;
    std::shared_ptr<void> m_memory;
    bool m_created;
};

}  // namespace qel
