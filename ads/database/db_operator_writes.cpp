// The operations that change the ads database.
#include <fmt/core.h>

#include <limits>

#include "ads/database/db_operator.h"

namespace qel::ads {
namespace {

enum class Rows { Facts, AllButContent, All };

void DeleteAdRows(QELDBCtrol& db, uint32_t fileId, Rows rows) {
    const auto deleteFrom = [&](std::initializer_list<std::string_view> tables) {
        for (const auto table : tables) db.ExecDML(fmt::format("delete from {} where file_id = ?", table), fileId);
    };
    deleteFrom({"AdFile_Info", "ad_Language", "ad_Group"});
    if (rows == Rows::All) deleteFrom({"file_content"});
    if (rows != Rows::Facts) deleteFrom({"File_Info", "file_url"});
}

template <typename Value>
void InsertEach(QELDBCtrol& db, std::string_view sql, uint32_t fileId, const std::set<Value>& values) {
    QELDBStatement insert = db.CompileStatement(sql);
    for (const Value& value : values) {
        insert.BindAll(fileId, value);
        insert.ExecDML();
    }
}

void InsertFacts(QELDBCtrol& db, const AdRecord& ad) {
    db.ExecDML("insert into AdFile_Info values (?, ?, ?, ?, ?, ?, ?, ?, ?)", ad.file_id, ad.starttime, ad.endtime,
               ad.duration, ad.channels, ad.PlayedCount, ad.adVersion, ad.usageType, ad.AppType);
    InsertEach(db, "insert into ad_Language values (?, ?)", ad.file_id,
               ad.languages.empty() ? std::set{std::u16string(kEveryLanguage)} : ad.languages);
    InsertEach(db, "insert into ad_Group values (?, ?)", ad.file_id,
               ad.groups.empty() ? NumberSet{kAllNumbers} : ad.groups);
}

void InsertFileFacts(QELDBCtrol& db, const AdRecord& ad, uint32_t fileSize) {
    db.ExecDML("insert into File_Info values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", ad.file_id, uint32_t(ad.Type_ID),
               ad.FileName, fileSize, kSegmentSize, ad.externsion, ad.checksum, uint32_t(ad.status), ad.downloadtime,
               ad.fileVersion);
    InsertEach(db, "insert into file_url values (?, ?, 0)", ad.file_id, ad.urls);
}

// The file stands at the segment's start.
void InsertSegment(QELDBCtrol& db, uint32_t fileId, std::FILE* file, uint32_t segment, uint32_t fileSize) {
    Bytes bytes(std::min(kSegmentSize, fileSize - segment * kSegmentSize));
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        throw QELDBCtrolException(kDbSegmentUnreadable, "can not save ads file");
    }
    db.ExecDML("insert into file_content values (?, ?, ?, ?)", fileId, segment, ByteView(bytes),
               uint32_t(bytes.size()));
}

void InsertContent(QELDBCtrol& db, uint32_t fileId, std::FILE* file, uint32_t fileSize, std::stop_token stop) {
    for (uint32_t segment = 0; segment <= (fileSize - 1) / kSegmentSize; ++segment) {
        if (stop.stop_requested()) throw QELDBCtrolException(kDbInterrupted, "stopped");
        InsertSegment(db, fileId, file, segment, fileSize);
    }
}

}  // namespace

int CDBOperator::SaveFileType(const FileTypeRecord& record) {
    return Transact([&] {
        m_db.ExecDML("insert or replace into File_Type values (?, ?, ?, ?, ?)", uint32_t(record.Type_ID),
                     record.TypeName, record.RequestInterval, record.Version, record.LastUpdateTime);
    });
}

int CDBOperator::SaveAd(const AdRecord& ad, SaveMode mode, const Path& localFile, std::stop_token stop) {
    if (ad.Type_ID != FileType::Advertisement) return kDbNotAnAd;
    if (mode == SaveMode::Facts) {
        return Transact([&] {
            DeleteAdRows(m_db, ad.file_id, Rows::Facts);
            InsertFacts(m_db, ad);
        });
    }

    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(localFile, error);
    const File file = OpenFile(localFile, "rb");
    if (error || !file || size == 0 || size > std::numeric_limits<uint32_t>::max()) return kDbBadArgument;
    return Transact([&] {
        const bool withContent = ad.status == AdStatus::Stored;
        DeleteAdRows(m_db, ad.file_id, withContent ? Rows::All : Rows::AllButContent);
        InsertFacts(m_db, ad);
        InsertFileFacts(m_db, ad, uint32_t(size));
        if (withContent) InsertContent(m_db, ad.file_id, file.get(), uint32_t(size), stop);
    });
}

int CDBOperator::DeleteAds(const std::set<uint32_t>& fileIds) {
    if (fileIds.empty()) return 0;
    return Transact([&] {
        for (const uint32_t fileId : fileIds) DeleteAdRows(m_db, fileId, Rows::All);
    });
}

int CDBOperator::IncrementPlayedCount(uint32_t fileId) {
    return Transact(
        [&] { m_db.ExecDML("update AdFile_Info set PlayedCount = PlayedCount + 1 where file_id = ?", fileId); });
}

}  // namespace qel::ads
