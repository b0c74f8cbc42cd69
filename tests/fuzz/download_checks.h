// What must hold for every file that a download list or DownDatabase.Xml lets in.
#pragma once

#include "ads/downloads/database_xml.h"

namespace qel::ads {

inline const BaseFolders kFuzzBases("/user", "/app");

// It lies inside a base folder, and it survives being saved.
inline void CheckAcceptedFile(const DownloadFileRecord& file) {
    const std::string path = Path(file.LocalPath()).lexically_normal();
    if (!path.starts_with("/user/") && !path.starts_with("/app/")) std::abort();

    const SavedDatabase saved{.lists = {{.type = file.fileType, .files = {file}}}};
    const auto loaded = ParseDatabaseXml(BuildDatabaseXml(saved), kFuzzBases).value().lists.at(0).files.at(0);
    if (loaded.LocalPath() != file.LocalPath() || loaded.urls != file.urls) std::abort();
}

}  // namespace qel::ads
