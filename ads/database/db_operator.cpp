// Opening the ads database, and the frame of every operation on it.
#include "ads/database/db_operator.h"

#include "ads/database/schema.h"
#include "platform/os/log.h"

namespace qel::ads {
namespace {

int CodeOf(const std::function<int()>& operation) {
    try {
        return operation();
    } catch (const QELDBCtrolException& error) {
        return error.Code();
    }
}

// As against a file that is only out of reach for now, which must be left alone.
bool IsBeyondUse(int code) {
    constexpr std::array kCodes{kDbDamaged, kDbTableMissing, kDbError, kDbCorrupt, kDbEmpty, kDbNotADatabase};
    return std::ranges::find(kCodes, code) != kCodes.end();
}

Path CompanionOf(const Path& path, std::string_view suffix) {
    return Path(path) += suffix;
}

// The log and its index go with the file they belong to. Left by the name, they would meet the database made anew
// there, while a connection that still reads the old file goes on using them.
bool MoveAside(const Path& path) {
    const Path aside = Path(path) += kDamagedSuffix;
    Log("CDBOperator::Open - {} is no sound database, moving it to {}", path.native(), aside.native());
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    if (error) return false;
    for (const std::string_view suffix : kDatabaseCompanionSuffixes) {
        RemoveFile(CompanionOf(aside, suffix));  // an earlier damaged file's
        std::filesystem::rename(CompanionOf(path, suffix), CompanionOf(aside, suffix), error);
        RemoveFile(CompanionOf(path, suffix));  // one that could not be moved
    }
    return true;
}

void RemoveDatabase(const Path& path) {
    RemoveFile(path);
    for (const std::string_view suffix : kDatabaseCompanionSuffixes) RemoveFile(CompanionOf(path, suffix));
}

// A reader then keeps the state in which it began, and the writer commits beside it, so neither waits for the other.
// Otherwise a commit needs every reader gone, which readers that come often can put off for ever when the writer has
// no patience for locks; and while a commit is written, no reader gets in. The mode stays with the file.
void LogAhead(QELDBCtrol& db) {
    try {
        db.ExecDML("PRAGMA journal_mode=WAL");
    } catch (const QELDBCtrolException& error) {
        // SQLite won't wait for the lock that the change needs while another connection opens the file too, and that
        // one, or a later open, changes it.
        if (error.Code() != kDbBusy && error.Code() != kDbLocked) throw;
    }
}

}  // namespace

int CDBOperator::Open(const Path& folder, std::string_view name, std::string_view tag) {
    if (folder.empty() || name.empty() || tag.empty()) return kDbBadArgument;
    const std::scoped_lock lock(m_mutex);
    m_path = folder / name;
    m_damagedInPlace = false;
    return OpenDatabase();
}

int CDBOperator::OpenDatabase() {
    std::error_code ignored;
    int result = std::filesystem::exists(m_path, ignored) ? OpenExisting(m_path) : kDbNoFile;
    if (result != 0) m_db.Close();
    if (IsBeyondUse(result) && !MoveAside(m_path)) {
        m_damagedInPlace = true;
        return result;
    }
    if (result == kDbNoFile || IsBeyondUse(result)) {
        if (CreateDatabase(m_path) == 0) result = 0;
    }
    if (result == 0) m_db.SetBusyTimeout(0ms);
    return result;
}

int CDBOperator::OpenExisting(const Path& path) {
    return CodeOf([&] {
        m_db.Open(path);
        if (m_db.CheckIntegrity() != 0) return kDbDamaged;
        CreateSchema(m_db);  // its maker may have been killed, or may still be at it
        LogAhead(m_db);
        return CheckTables();
    });
}

int CDBOperator::CheckTables() {
    return HasSchema(m_db) ? 0 : kDbTableMissing;
}

int CDBOperator::CreateDatabase(const Path& path) {
    const int result = CodeOf([&] {
        m_db.Open(path);
        CreateSchema(m_db);
        LogAhead(m_db);
        return 0;
    });
    if (result != 0) {
        m_db.Close();
        RemoveDatabase(path);
    }
    return result;
}

int CDBOperator::Transact(const std::function<void()>& steps) {
    const std::scoped_lock lock(m_mutex);
    if (!m_db.IsOpen() && !m_path.empty() && !m_damagedInPlace) {
        if (const int result = OpenDatabase(); result != 0) return result;
    }
    return CodeOf([&] {
        Transaction transaction(m_db);
        steps();
        transaction.Commit();
        return 0;
    });
}

}  // namespace qel::ads
