#include "platform/os/files.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>

#include "platform/os/random.h"

namespace qel {

Path PathFromText(std::string_view text) {
    std::string path(text);
    std::ranges::replace(path, '\\', '/');
    return path;
}

std::string AsFileName(std::string_view name) {
    std::string fileName;
    for (const char c : name) {
        const bool special = c == '/' || c == '%' || c == '\0' || (c == '.' && fileName.empty());
        fileName += special ? fmt::format("%{:02X}", int(c)) : std::string(1, c);
    }
    return fileName;
}

bool MakeFolders(const Path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

bool RemoveFile(const Path& path) {
    return ::unlink(path.c_str()) == 0;
}

File OpenFile(const Path& path, std::string_view mode) {
    constexpr char kCloseOnExec = 'e';
    return File(std::fopen(path.c_str(), (std::string(mode) + kCloseOnExec).c_str()));
}

bool CloseFile(File file) {
    if (!file) return false;
    const bool written = std::ferror(file.get()) == 0;
    return std::fclose(file.release()) == 0 && written;
}

std::optional<std::string> ReadRest(std::FILE* file) {
    std::string contents;
    std::array<char, 16384> piece;
    while (std::feof(file) == 0) {
        contents.append(piece.data(), std::fread(piece.data(), 1, piece.size(), file));
        if (std::ferror(file) != 0) return std::nullopt;
    }
    return contents;
}

std::optional<std::string> ReadFile(const Path& path) {
    const File file = OpenFile(path, "rb");
    return file ? ReadRest(file.get()) : std::nullopt;
}

AtomicFile::AtomicFile(Path path)
    : m_path(std::move(path)),
      m_draft(fmt::format("{}.{:08x}.new", m_path.native(), SystemRandom())),
      m_file(OpenFile(m_draft, "wbx")) {}

AtomicFile::~AtomicFile() {
    std::remove(m_draft.c_str());
}

void AtomicFile::Write(std::string_view bytes) {
    if (m_file && !bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), m_file.get());
}

bool AtomicFile::Commit() {
    const bool onDisk = m_file && std::fflush(m_file.get()) == 0 && ::fsync(::fileno(m_file.get())) == 0;
    return CloseFile(std::move(m_file)) && onDisk && std::rename(m_draft.c_str(), m_path.c_str()) == 0;
}

bool ReplaceFile(const Path& path, std::string_view contents) {
    AtomicFile file(path);
    file.Write(contents);
    return file.Commit();
}

TemporaryFolder::TemporaryFolder() {
    std::string name = std::filesystem::temp_directory_path() / "qel-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) throw std::system_error(errno, std::generic_category(), name);
    m_path = name;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace qel
