// The format of DownDatabase.Xml, which keeps the download-file database across restarts.
#pragma once

#include "ads/downloads/base_folders.h"
#include "ads/downloads/download_file.h"
#include "platform/os/own_files.h"

namespace qel::ads {

struct SavedList {
    FileType type{};
    std::optional<int64_t> updated;   // the last request, in seconds since 1970
    std::optional<int32_t> interval;  // seconds between requests
    std::vector<DownloadFileRecord> files;
};

struct SavedDatabase {
    std::optional<int64_t> timestamp;
    std::vector<SavedList> lists;
};

std::string BuildDatabaseXml(const SavedDatabase& database);

// Faulty files, and those outside the base folders, are left out; none when the text as a whole can't be used.
std::optional<SavedDatabase> ParseDatabaseXml(std::string_view text, const BaseFolders& bases);

}  // namespace qel::ads
