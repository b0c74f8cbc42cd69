// A logo, picture or other file, as the download service announces it and as DownDatabase.Xml keeps it.
#pragma once

#include <array>
#include <vector>

#include "ads/downloads/download_engine.h"

namespace qel::ads {

// What is fixed for each of the three lists.
struct FileKind {
    FileType type;
    std::string_view name;
    std::string_view defaultFolder;
    int priority;
    int32_t defaultInterval;  // seconds between requests
};

// In the order in which the lists are requested and saved.
inline constexpr std::array<FileKind, 3> kFileKinds{{
    {FileType::ChannelLogo, "CHANNEL_LOGO", "logo", 20, 0},
    {FileType::ChannelPicture, "CHANNEL_PICTURE", "chpic", 20, 300},
    {FileType::Other, "OTHER", "other", 22, 86400},
}};

// The type is one of the three.
const FileKind& KindOf(FileType type);
const FileKind* FindKind(std::string_view name);

enum class Life : uint32_t { Unactived = 0, Actived = 1, Expired = 2 };

struct DownloadFileEntry {
    FileType fileType{};
    Path folder;
    std::string name;
    std::vector<std::string> urls;  // never empty
    std::vector<uint32_t> channels;
    uint32_t version = 0;
    std::string checksum;  // SHA-512 in hexadecimal; empty: the file isn't checked
    int64_t start = 0;     // seconds since 1970, or 0
    int64_t end = 0;
    Life life = Life::Actived;

    std::string LocalPath() const { return folder / name; }
    // Where the file lies until it has passed its check.
    Path TemporaryPath() const { return LocalPath() + "tmp"; }
    bool HasLifetime() const { return start != 0 && end != 0; }

    bool operator==(const DownloadFileEntry&) const = default;
};

struct DownloadFileRecord : DownloadFileEntry {
    DownloadStatus status = DownloadStatus::Down_PrepareDown;
    int priority = 0;  // among the records that wait to be queued, lower first
    size_t urlIndex = 0;
    int sweep = 0;  // how often all URLs have failed
    std::optional<TaskId> task;
};

// Brings the entry's life up to date, and gives the new life when it changed.
std::optional<Life> CheckLifetime(DownloadFileEntry& entry, int64_t now);

}  // namespace qel::ads
