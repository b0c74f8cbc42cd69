#include "ads/downloads/base_folders.h"

#include <algorithm>

#include "platform/os/own_files.h"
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

// SQLite would take a file named like one of its journals for part of the database.
bool IsOwnName(std::string_view name) {
    const auto isNamed = [&](std::string_view own) { return EqualsNoCase(name, own); };
    const auto accompanies = [&](std::string_view suffix) { return isNamed(std::string(kAdsDatabaseName) += suffix); };
    return std::ranges::any_of(kOwnFileNames, isNamed) ||
           std::ranges::any_of(kDatabaseCompanionSuffixes, accompanies) || accompanies(kDamagedSuffix) ||
           name.ends_with(kAdFileSuffix);
}

}  // namespace

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

std::optional<Path> FolderUnder(const Path& base, std::string_view localDir) {
    const Path local = PathFromText(localDir);
    const bool climbs = std::find(local.begin(), local.end(), "..") != local.end();
    if (base.empty() || local.is_absolute() || StartsWithDrive(local.lexically_normal().native()) || climbs)
        return std::nullopt;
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

// A folder in the place of an own file would do as much harm as a file.
bool BaseFolders::MayWrite(const Path& folder, std::string_view name) const {
    const std::string path = folder / name;
    const auto hitsOwnFileIn = [&](const std::string& base) {
        return path.starts_with(base) && IsOwnName(path.substr(base.size(), path.find('/', base.size()) - base.size()));
    };
    return IsPlainName(name) && !hitsOwnFileIn(m_user) && !hitsOwnFileIn(m_application);
}

}  // namespace qel::ads
