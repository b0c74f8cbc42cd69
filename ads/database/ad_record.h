// One advertisement in memory. The fields carry the names of the database's columns.
#pragma once

#include <set>
#include <string>

#include "ads/file_type.h"
#include "common/number_set.h"

namespace qel::ads {

enum class AdStatus : uint32_t { Known = 1, Stored = 4, GivenUp = 5 };

// The values of usageType.
inline constexpr uint32_t kUsageAny = 0;
inline constexpr uint32_t kUsageStart = 1;
inline constexpr uint32_t kUsageBreak = 2;
inline constexpr uint32_t kUsageBoth = 3;
// Added to one of the above. A special ad is never chosen by the rules; it stands in when no other fits.
inline constexpr uint32_t kUsageSpecial = 0x10000;

inline constexpr uint32_t kAnyAppType = 0;
inline constexpr std::u16string_view kEveryLanguage = u"*";

struct AdFileFacts {
    uint32_t file_id = 0;
    uint32_t fileSize = 0;  // as announced; the database holds the real size
    uint32_t fileVersion = 0;
    std::u16string externsion;  // lower case, without the dot
    std::u16string checksum;    // SHA-512 in hexadecimal; empty: the file isn't checked

    bool operator==(const AdFileFacts&) const = default;
};

struct AdDownloadFacts {
    AdStatus status = AdStatus::Known;
    int64_t downloadtime = 0;
    std::set<std::u16string> urls;

    bool operator==(const AdDownloadFacts&) const = default;
};

// Schedule and targeting, which can change without a new file.
struct AdFacts {
    uint32_t adVersion = 0;
    uint32_t AppType = kAnyAppType;
    uint32_t usageType = kUsageAny;
    uint32_t duration = 0;  // seconds
    uint32_t PlayedCount = 0;
    int64_t starttime = 0;  // the first and the last second of validity, since 1970 in UTC
    int64_t endtime = 0;
    std::u16string channels;  // a number-set expression
    NumberSet groups;         // kAllNumbers: every group
    std::set<std::u16string> languages;

    bool operator==(const AdFacts&) const = default;
};

struct AdRecord : AdFileFacts, AdDownloadFacts, AdFacts {
    FileType Type_ID = FileType::Advertisement;
    std::u16string FileName;

    bool operator==(const AdRecord&) const = default;
};

}  // namespace qel::ads
