// The operations that read the ads database.
#include <fmt/core.h>

#include "ads/database/db_operator.h"
#include "platform/os/unicode.h"

namespace qel::ads {
namespace {

constexpr std::string_view kSelectAds = "select * from File_Info join AdFile_Info using (file_id)";
constexpr uint32_t kHighestOrdinaryUsage = 65534;

// ?1 application type, ?2 now, ?3 usage type, ?4 language, ?5 extension, ?6 whether the ad's must begin with it.
std::string MayBeShown() {
    return fmt::format(R"(
        where Type_ID = {ad} and status = {stored} and AppType in ({anyApp}, ?1) and ?2 between starttime and endtime
        and case ?3 when {any} then usageType between {any} and {highest} else usageType in ({any}, {both}, ?3) end
        and (?4 = '' or file_id in (select file_id from ad_Language where langauge in ('*', ?4)))
        and (?5 = '' or (externsion like ?5 || '%') = ?6))",
                       fmt::arg("ad", uint32_t(FileType::Advertisement)),
                       fmt::arg("stored", uint32_t(AdStatus::Stored)), fmt::arg("anyApp", kAnyAppType),
                       fmt::arg("any", kUsageAny), fmt::arg("both", kUsageBoth),
                       fmt::arg("highest", kHighestOrdinaryUsage));
}

std::string GroupCondition(const NumberSet& groups) {
    if (groups.empty()) return "";
    std::string ids = std::to_string(int32_t(kAllNumbers));
    for (const uint32_t group : groups) ids += fmt::format(", {}", int32_t(group));
    return fmt::format("and file_id in (select file_id from ad_Group where GroupID in ({}))", ids);
}

void ExpectRow(const QELDBQuery& rows) {
    if (rows.Eof()) throw QELDBCtrolException(kDbNoSuchRow, "");
}

std::u16string WideField(const QELDBQuery& row, std::string_view name) {
    return NarrowToWide(row.GetStringField(name));
}

void ReadLists(QELDBCtrol& db, AdRecord& ad) {
    const auto rowsOf = [&](std::string_view table) {
        return db.ExecQuery(fmt::format("select * from {} where file_id = ?", table), ad.file_id);
    };
    for (auto row = rowsOf("ad_Group"); !row.Eof(); row.NextRow()) ad.groups.insert(row.GetIntField("GroupID"));
    for (auto row = rowsOf("ad_Language"); !row.Eof(); row.NextRow()) ad.languages.insert(WideField(row, "langauge"));
    for (auto row = rowsOf("file_url"); !row.Eof(); row.NextRow()) ad.urls.insert(WideField(row, "Url"));
}

AdRecord ReadAd(QELDBCtrol& db, const QELDBQuery& row) {
    AdRecord ad;
    ad.file_id = row.GetIntField("file_id");
    ad.fileSize = row.GetIntField("fileSize");
    ad.fileVersion = row.GetIntField("fileVersion");
    ad.FileName = WideField(row, "FileName");
    ad.externsion = WideField(row, "externsion");
    ad.checksum = WideField(row, "checksum");
    ad.status = AdStatus(row.GetIntField("status"));
    ad.downloadtime = row.GetInt64Field("downloadtime");
    ad.adVersion = row.GetIntField("adVersion");
    ad.AppType = row.GetIntField("AppType");
    ad.usageType = row.GetIntField("usageType");
    ad.duration = row.GetIntField("duration");
    ad.PlayedCount = row.GetIntField("PlayedCount");
    ad.starttime = row.GetInt64Field("starttime");
    ad.endtime = row.GetInt64Field("endtime");
    ad.channels = WideField(row, "channels");
    ReadLists(db, ad);
    return ad;
}

}  // namespace

int CDBOperator::LoadFileTypes(std::map<FileType, FileTypeRecord>& records) {
    records.clear();
    return Transact([&] {
        for (auto row = m_db.ExecQuery("select * from File_Type;"); !row.Eof(); row.NextRow()) {
            const auto type = FileType(row.GetIntField("Type_ID"));
            records[type] = {.Type_ID = type,
                             .TypeName = WideField(row, "TypeName"),
                             .Version = uint32_t(row.GetIntField("Version")),
                             .RequestInterval = row.GetIntField("RequestInterval"),
                             .LastUpdateTime = row.GetInt64Field("LastUpdateTime")};
        }
    });
}

int CDBOperator::LoadAds(std::optional<AdStatus> status, AdMap& ads) {
    ads.clear();
    return Transact([&] {
        const std::string sql = fmt::format("{} where ? in (0, status)", kSelectAds);
        for (auto row = m_db.ExecQuery(sql, status ? uint32_t(*status) : 0); !row.Eof(); row.NextRow()) {
            ads.emplace(row.GetIntField("file_id"), ReadAd(m_db, row));
        }
    });
}

int CDBOperator::LoadAd(uint32_t fileId, AdRecord& ad) {
    return Transact([&] {
        const QELDBQuery row = m_db.ExecQuery(fmt::format("{} where file_id = ?", kSelectAds), fileId);
        ExpectRow(row);
        ad = ReadAd(m_db, row);
    });
}

int CDBOperator::GetAdList(const AdQuery& query, std::vector<AdRecord>& ads) {
    ads.clear();
    const int64_t now = m_clock.WallSeconds().count();
    const uint32_t usageType = query.usageType > kUsageSpecial ? kHighestOrdinaryUsage : query.usageType;
    const bool mustBegin = query.extensionMode == ExtensionMode::BeginsWith;
    const bool byExtension =
        query.extension != u"*" && (mustBegin || query.extensionMode == ExtensionMode::DoesNotBeginWith);
    const std::string sql =
        fmt::format("{} {} {} order by file_id", kSelectAds, MayBeShown(), GroupCondition(query.groups));
    return Transact([&] {
        auto row = m_db.ExecQuery(sql, query.appType, now, usageType, query.language,
                                  byExtension ? query.extension : u"", int32_t(mustBegin));
        for (; !row.Eof(); row.NextRow()) ads.push_back(ReadAd(m_db, row));
    });
}

int CDBOperator::GetSpecialStartAdId(uint32_t& fileId, bool exclusive) {
    return GetSpecialAdId(kUsageSpecial | kUsageStart, exclusive, fileId);
}

int CDBOperator::GetSpecialBreakAdId(uint32_t& fileId, bool exclusive) {
    return GetSpecialAdId(kUsageSpecial | kUsageBreak, exclusive, fileId);
}

int CDBOperator::GetSpecialAdId(uint32_t usageType, bool exclusive, uint32_t& fileId) {
    return Transact([&] {
        const QELDBQuery row =
            m_db.ExecQuery("select file_id from AdFile_Info where usageType in (?, ?) order by file_id", usageType,
                           exclusive ? usageType : kUsageSpecial | kUsageBoth);
        ExpectRow(row);
        fileId = row.GetIntField(0);
    });
}

int CDBOperator::ReadSegment(uint32_t fileId, uint16_t segment, Bytes& bytes) {
    bytes.clear();
    return Transact([&] {
        const QELDBQuery row = m_db.ExecQuery(
            "select segment, SIZE from file_content where file_id = ? and segment_id = ?", fileId, int32_t{segment});
        ExpectRow(row);
        bytes = ToBytes(row.GetBlobField(0));
        bytes.resize(std::min(uint32_t(row.GetIntField("SIZE")), kSegmentSize));
    });
}

}  // namespace qel::ads
