// Names and folders come from the services and from a file on disk. These checks keep every one of them inside the two
// folders that the player may write to, and away from the player's own files there.
#pragma once

#include "platform/os/files.h"

namespace qel::ads {

// True when the text can't lead into another folder.
bool IsPlainName(std::string_view name);

// `localDir` below `base`. None when it is absolute or holds "..", and when the base is unknown.
std::optional<Path> FolderUnder(const Path& base, std::string_view localDir);

class BaseFolders {
public:
    BaseFolders() = default;
    // An empty folder is unknown, and nothing lies in it.
    BaseFolders(const Path& user, const Path& application);

    const Path& User() const { return m_user; }
    const Path& Application() const { return m_application; }

    // A whole path as it was stored; none unless it lies in one of the two.
    std::optional<Path> StoredFolder(std::string_view dir) const;
    // Whether a download may take that name in a folder that FolderUnder() or StoredFolder() gave.
    bool MayWrite(const Path& folder, std::string_view name) const;

private:
    Path m_user;  // both absolute, with a trailing separator
    Path m_application;
};

}  // namespace qel::ads
