// One connection to the ads database, which holds every known ad with its file. Any thread may call it; the calls take
// turns. Connections share the file through SQLite's locks, and one that meets a lock gives kDbBusy or kDbLocked at
// once.
#pragma once

#include <functional>
#include <map>
#include <mutex>

#include "ads/database/ad_record.h"
#include "ads/database/db_wrapper.h"
#include "platform/os/own_files.h"

namespace qel::ads {

inline constexpr std::string_view kAdsDatabaseTag = "UserData";
inline constexpr uint32_t kSegmentSize = 65536;

// Each operation gives 0, one of these, or SQLite's own code.
inline constexpr int kDbDamaged = -1;
inline constexpr int kDbBadArgument = 1001;
inline constexpr int kDbNoFile = 1002;
inline constexpr int kDbTableMissing = 1003;
inline constexpr int kDbNotAnAd = 1005;
inline constexpr int kDbNoSuchRow = 1006;
inline constexpr int kDbSegmentUnreadable = 1007;

struct FileTypeRecord {
    FileType Type_ID{};
    std::u16string TypeName;
    uint32_t Version = 0;
    int32_t RequestInterval = 0;  // seconds
    int64_t LastUpdateTime = 0;   // seconds since 1970
};

using AdMap = std::map<uint32_t, AdRecord>;  // by file_id

enum class SaveMode { Facts = 1, WithFile = 2 };
enum class ExtensionMode { BeginsWith = 0, DoesNotBeginWith = 1, Any = 2 };

// Which ads are wanted. An empty language, group set or extension sets no condition.
struct AdQuery {
    std::u16string language;
    NumberSet groups;
    std::u16string extension;
    ExtensionMode extensionMode = ExtensionMode::Any;
    uint32_t usageType = kUsageAny;
    uint32_t appType = kAnyAppType;
};

class CDBOperator {
public:
    explicit CDBOperator(Clock& clock = SystemClock()) : m_clock(clock), m_db(clock) {}

    // Makes the database when it is missing. A file that can't serve as one is first moved aside, to NAME.damaged, with
    // SQLite's files beside it. An open that fails for a while, as on another connection's lock or a full disk, is done
    // again by the next call; only a damaged file that stays where it is leaves the operator unopened.
    int Open(const Path& folder, std::string_view name = kAdsDatabaseName, std::string_view tag = kAdsDatabaseTag);

    int SaveFileType(const FileTypeRecord& record);
    // The file's bytes are stored only for an ad whose status is Stored. A stop gives kDbInterrupted and stores
    // nothing.
    int SaveAd(const AdRecord& ad, SaveMode mode, const Path& localFile = {}, std::stop_token stop = {});
    int DeleteAds(const std::set<uint32_t>& fileIds);
    int IncrementPlayedCount(uint32_t fileId);

    int LoadFileTypes(std::map<FileType, FileTypeRecord>& records);
    // Without a status, every ad.
    int LoadAds(std::optional<AdStatus> status, AdMap& ads);
    int LoadAd(uint32_t fileId, AdRecord& ad);
    // The ads that may be shown now, in ascending file_id.
    int GetAdList(const AdQuery& query, std::vector<AdRecord>& ads);
    // `exclusive` leaves out the special ads that serve both uses.
    int GetSpecialStartAdId(uint32_t& fileId, bool exclusive);
    int GetSpecialBreakAdId(uint32_t& fileId, bool exclusive);
    // kDbNoSuchRow beyond the file's end.
    int ReadSegment(uint32_t fileId, uint16_t segment, Bytes& bytes);

private:
    int OpenDatabase();
    int OpenExisting(const Path& path);
    int CreateDatabase(const Path& path);
    int CheckTables();
    int GetSpecialAdId(uint32_t usageType, bool exclusive, uint32_t& fileId);

    // Runs the steps in one transaction, and gives the code of what they throw.
    int Transact(const std::function<void()>& steps);

    const Clock& m_clock;
    std::mutex m_mutex;
    QELDBCtrol m_db;
    Path m_path;
    bool m_damagedInPlace = false;
};

}  // namespace qel::ads
