#include "ads/downloads/base_folders.h"

#include <algorithm>

#include "platform/os/text.h"

namespace qel::ads {
namespace {

// One spelling for each folder, since files are told apart by their paths.
Path NormalFolder(const Path& folder) {
    if (folder.empty()) return {};
    std::error_code ignored;
    return (std::filesystem::absolute(folder, ignored) / "").lexically_normal();
}

bool StartsWithDrive(std::string_view text) {
    return text.size() >= 2 && IsLetter(text[0]) && text[1] == ':';
}

}  // namespace

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

std::optional<Path> FolderUnder(const Path& base, std::string_view localDir) {
    const Path local = PathFromText(localDir);
    const bool climbs = std::find(local.begin(), local.end(), "..") != local.end();
    if (base.empty() || local.is_absolute() || StartsWithDrive(localDir) || climbs) return std::nullopt;
    return NormalFolder(base / local);
}

BaseFolders::BaseFolders(const Path& user, const Path& application)
    : m_user(NormalFolder(user)), m_application(NormalFolder(application)) {}

std::optional<Path> BaseFolders::StoredFolder(std::string_view dir) const {
    const std::string folder = PathFromText(dir) / "";
    for (const Path& base : {m_user, m_application}) {
        if (!folder.starts_with(base.native())) continue;
        if (auto inside = FolderUnder(base, folder.substr(base.native().size()))) return inside;
    }
    return std::nullopt;
}

}  // namespace qel::ads
