#include "platform/os/shared_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "platform/os/folders.h"

namespace qel {
namespace {

bool Lock(const Descriptor& file, int operation) {
    return TEMP_FAILURE_RETRY(::flock(file.Get(), operation)) == 0;
}

bool HasNoOtherHolder(const Descriptor& file) {
    return Lock(file, LOCK_EX | LOCK_NB);
}

// Serialises the making and ending of objects among all threads and processes.
class FolderLock {
public:
    explicit FolderLock(const Path& folder)
        : m_folder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)),
          m_held(IsPrivate() && Lock(m_folder, LOCK_EX)) {}
    ~FolderLock() { Lock(m_folder, LOCK_UN); }

    explicit operator bool() const { return m_held; }

private:
    // The folder may lie in /tmp, where another user could have made it first.
    bool IsPrivate() const {
        struct stat status {};
        return ::fstat(m_folder.Get(), &status) == 0 && status.st_uid == ::geteuid() &&
               ::fchmod(m_folder.Get(), S_IRWXU) == 0;
    }

    Descriptor m_folder;
    bool m_held;
};

std::shared_ptr<void> Map(const Descriptor& file, size_t size) {
    if (::lseek(file.Get(), 0, SEEK_END) < off_t(size)) return nullptr;
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file.Get(), 0);
    if (memory == MAP_FAILED) return nullptr;
    return {memory, [size](void* mapped) { ::munmap(mapped, size); }};
}

Descriptor OpenHeld(const Path& path) {
    Descriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!file || !HasNoOtherHolder(file)) return file;
    ::unlink(path.c_str());
    return {};
}

Descriptor CreateZeroed(const Path& path, size_t size) {
    Descriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!file || ::posix_fallocate(file.Get(), 0, off_t(size)) != 0) return {};
    return file;
}

}  // namespace

std::unique_ptr<SharedFile> SharedFile::Open(std::string_view name, size_t size) {
    return OpenOrCreate(name, size, nullptr);
}

std::unique_ptr<SharedFile> SharedFile::OpenOrCreate(std::string_view name, size_t size,
                                                     const Initialiser& initialise) {
    const Path folder = LocationPath(Location::Run);
    MakeFolders(folder);
    const FolderLock lock(folder);
    if (!lock) return nullptr;

    Path path = folder / AsFileName(name);
    Descriptor file = OpenHeld(path);
    const bool create = !file && initialise;
    if (create) file = CreateZeroed(path, size);
    std::shared_ptr<void> memory = file ? Map(file, size) : nullptr;
    if (!memory || !Lock(file, LOCK_SH)) return nullptr;
    if (create) initialise(memory);
    return std::make_unique<SharedFile>(std::move(path), std::move(file), std::move(memory), create);
}

SharedFile::SharedFile(Path path, Descriptor file, std::shared_ptr<void> memory, bool created)
    : m_path(std::move(path)), m_file(std::move(file)), m_memory(std::move(memory)), m_created(created) {}

SharedFile::~SharedFile() {
    const FolderLock lock(m_path.parent_path());
    if (lock && HasNoOtherHolder(m_file)) ::unlink(m_path.c_str());
    Lock(m_file, LOCK_UN);  // closing isn't enough while the memory is still mapped
}

}  // namespace qel
