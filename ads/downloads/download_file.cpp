/*
 * Finds the fixed facts of a list by type or name, and moves a file's life on with the clock.
 */
#include "ads/downloads/download_file.h"

#include <algorithm>

#include "platform/os/text.h"

namespace qel::ads {

const FileKind& KindOf(FileType type) {
    return *std::ranges::find(kFileKinds, type, &FileKind::type);
}

const FileKind* FindKind(std::string_view name) {
    for (const FileKind& kind : kFileKinds) {
        if (EqualsNoCase(kind.name, name)) return &kind;
    }
    return nullptr;
}

std::optional<Life> CheckLifetime(DownloadFileEntry& entry, int64_t now) {
    // With a lifetime from 100 to 200, a time of 50 changes nothing, 150 gives Actived and 200
    // gives Expired.
    if (!entry.HasLifetime() || (now < entry.start && now < entry.end)) return std::nullopt;
    const Life life = now < entry.end ? Life::Actived : Life::Expired;
    if (std::exchange(entry.life, life) == life) return std::nullopt;
    return life;
}

}  // namespace qel::ads
