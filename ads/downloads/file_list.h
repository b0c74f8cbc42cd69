// The exchange with the download service: one request and one answer for each file type.
#pragma once

#include "ads/downloads/base_folders.h"
#include "ads/downloads/download_file.h"

namespace qel {
class CXmlElement;
}

namespace qel::ads {

struct FileList {
    FileType type{};
    std::optional<std::vector<uint32_t>> channelsWithoutFile;
    std::vector<DownloadFileEntry> files;
    std::optional<int32_t> interval;  // seconds until the next request
};

std::string BuildListRequest(FileType type, std::string_view country, int64_t now);

// Faulty and unsafe files are left out; none when the answer as a whole can't be used.
std::optional<FileList> ParseListResponse(std::string_view answer, const BaseFolders& bases);

// Two pieces of a list that DownDatabase.Xml writes in the same way.
void ReadInterval(const CXmlElement& element, std::optional<int32_t>& interval);
// False when a time is malformed.
bool ReadLifetime(const CXmlElement& element, DownloadFileEntry& entry);

}  // namespace qel::ads
