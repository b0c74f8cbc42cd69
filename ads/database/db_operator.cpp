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

bool MoveAside(const Path& path) {
    const Path aside = Path(path) += kDamagedSuffix;
    Log("CDBOperator::Open - {} is no sound database, moving it to {}", path.native(), aside.native());
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    return !error;
}

}  // namespace

int CDBOperator::Open(const Path& folder, std::string_view name, std::string_view tag) {
    if (folder.empty() || name.empty() || tag.empty()) return kDbBadArgument;
    const std::scoped_lock lock(m_mutex);
    const Path path = folder / name;

    std::error_code ignored;
    int result = std::filesystem::exists(path, ignored) ? OpenExisting(path) : kDbNoFile;
    if (result != 0) m_db.Close();
    if (result == kDbNoFile || (IsBeyondUse(result) && MoveAside(path))) {
        if (CreateDatabase(path) == 0) result = 0;
    }
    if (result == 0) m_db.SetBusyTimeout(0ms);
    return result;
}

int CDBOperator::OpenExisting(const Path& path) {
    return CodeOf([&] {
        m_db.Open(path);
        if (m_db.CheckIntegrity() != 0) return kDbDamaged;
        CreateSchema(m_db);  // its maker may have been killed, or may still be at it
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
        return 0;
    });
    if (result != 0) {
        m_db.Close();
        RemoveFile(path);
    }
    return result;
}

int CDBOperator::Transact(const std::function<void()>& steps) {
    const std::scoped_lock lock(m_mutex);
    return CodeOf([&] {
        Transaction transaction(m_db);
        steps();
        transaction.Commit();
        return 0;
    });
}

}  // namespace qel::ads
