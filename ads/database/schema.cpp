/*
 * Creates the tables of a blank SQLite database and tells whether an existing one has them. One
 * list of names, column definitions and keys serves both: CreateSchema() pastes the definitions
 * into its statements, and HasSchema() takes the bare column names out of the same text. A column
 * added to the list is therefore created and demanded alike.
 */
#include "ads/database/schema.h"

#include <fmt/core.h>

#include "platform/os/text.h"

namespace qel::ads {
namespace {

struct Table {
    std::string_view name;
    std::string_view columns;
    // Empty for a table without a primary key, where one file may have several rows, as in
    // file_url.
    std::string_view key;
};

constexpr auto kTables = std::to_array<Table>({
    {"File_Type",
     "Type_ID INTEGER not null, TypeName TEXT not null, RequestInterval INTEGER not null, Version INTEGER not null, "
     "LastUpdateTime INTEGER not null",
     "Type_ID"},
    {"File_Info",
     "file_id INTEGER not null, Type_ID INTEGER not null, FileName TEXT, fileSize INTEGER not null, "
     "MaxSegSize INTEGER not null, externsion TEXT not null, checksum TEXT, status INTEGER not null, "
     "downloadtime INTEGER, fileVersion INTEGER not null",
     "file_id, Type_ID"},
    {"AdFile_Info",
     "file_id INTEGER not null, starttime INTEGER not null, endtime INTEGER not null, duration INTEGER not null, "
     "channels TEXT not null, PlayedCount INTEGER not null, adVersion TEXT not null, usageType INTEGER not null, "
     "AppType INTEGER not null",
     "file_id"},
    {"file_content",
     "file_id INTEGER not null, segment_id INTEGER not null, segment BLOB not null, SIZE INTEGER not null",
     "file_id, segment_id"},
    {"file_url", "file_id INTEGER not null, Url TEXT not null, UrlType INTEGER not null"},
    {"ad_Group", "file_id INTEGER not null, GroupID INTEGER not null"},
    {"ad_Language", "file_id INTEGER not null, langauge TEXT not null"},
});

// Cuts the definitions at the commas and keeps the first word of each, so file_url gives "file_id,
// Url, UrlType". A comma inside a definition would break this.
std::string ColumnNames(const Table& table) {
    std::string names;
    for (const std::string_view column : Split(table.columns, ',')) {
        names += fmt::format("{}{}", names.empty() ? "" : ", ", Split(column, ' ').front());
    }
    return names;
}

bool IsBlank(QELDBCtrol& db) {
    return db.ExecScalar("select count(*) from sqlite_master") == 0;
}

}  // namespace

void CreateSchema(QELDBCtrol& db) {
    if (!IsBlank(db)) return;
    // With the write lock held before the second look, no other connection can add tables between
    // that look and the commit. The first look spares a database in use the lock.
    Transaction transaction(db, Transaction::WriteLock::AtOnce);
    if (!IsBlank(db)) return;  // another connection was quicker
    for (const Table& table : kTables) {
        const std::string key = table.key.empty() ? "" : fmt::format(", primary key ({})", table.key);
        db.ExecDML(fmt::format("CREATE TABLE {} ({}{})", table.name, table.columns, key));
    }
    db.ExecDML(
        "insert into File_Type values (1, 'ChannelPicture', 86400, 0, 0), (2, 'ChannelLogo', 86400, 0, 0), "
        "(3, 'Advertisement', 86400, 0, 0), (4, 'OtherFile', 86400, 0, 0)");
    transaction.Commit();
}

bool HasSchema(QELDBCtrol& db) {
    for (const Table& table : kTables) {
        if (!db.TableExists(table.name)) return false;
        // Compiling is enough: SQLite resolves column names when it prepares a statement, so no
        // row is read.
        db.CompileStatement(fmt::format("select {} from {}", ColumnNames(table), table.name));
    }
    return true;
}

}  // namespace qel::ads
