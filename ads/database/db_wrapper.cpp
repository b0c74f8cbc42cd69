#include "ads/database/db_wrapper.h"

#include <sqlite3.h>

#include "platform/os/log.h"
#include "platform/os/text.h"
#include "platform/os/unicode.h"
#include "platform/os/worker.h"

namespace qel::ads {
namespace {

static_assert(kDbError == SQLITE_ERROR && kDbBusy == SQLITE_BUSY && kDbLocked == SQLITE_LOCKED);
static_assert(kDbInterrupted == SQLITE_INTERRUPT && kDbCorrupt == SQLITE_CORRUPT && kDbEmpty == SQLITE_EMPTY);
static_assert(kDbNotADatabase == SQLITE_NOTADB);

constexpr int kParameterError = 1001;

constexpr auto kCodeNames = std::to_array<std::string_view>(
    {"SQLITE_OK",      "QELDB_ERROR",      "QELDB_INTERNAL", "QELDB_PERM",      "QELDB_ABORT", "QELDB_BUSY",
     "QELDB_LOCKED",   "QELDB_NOMEM",      "QELDB_READONLY", "QELDB_INTERRUPT", "QELDB_IOERR", "QELDB_CORRUPT",
     "QELDB_NOTFOUND", "QELDB_FULL",       "QELDB_CANTOPEN", "QELDB_PROTOCOL",  "QELDB_EMPTY", "QELDB_SCHEMA",
     "QELDB_TOOBIG",   "QELDB_CONSTRAINT", "QELDB_MISMATCH", "QELDB_MISUSE",    "QELDB_NOLFS", "QELDB_AUTH",
     "QELDB_FORMAT",   "QELDB_RANGE"});

void Check(int result, std::string_view detail) {
    if (result != SQLITE_OK) throw QELDBCtrolException(result, detail);
}

void Check(int result, sqlite3* connection) {
    if (result != SQLITE_OK) throw QELDBCtrolException(result, sqlite3_errmsg(connection));
}

}  // namespace

QELDBCtrolException::QELDBCtrolException(int code, std::string_view detail)
    : std::runtime_error(fmt::format("{}[{}]: {}", ErrorCodeName(code), code, detail)), m_code(code) {}

std::string_view QELDBCtrolException::ErrorCodeName(int code) {
    switch (code) {
        case SQLITE_ROW: return "QELDB_ROW";
        case SQLITE_DONE: return "QELDB_DONE";
        case kDbWrapperError: return kCodeNames[SQLITE_ERROR];
        case kParameterError: return "QELDB_PARAMETER";
        default: return size_t(code) < kCodeNames.size() ? kCodeNames[code] : "UNKNOWN_ERROR";
    }
}

void CompiledSql::Release::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

void CompiledSql::Finalize() {
    if (!m_statement) return;
    sqlite3* connection = sqlite3_db_handle(m_statement.get());
    Check(sqlite3_finalize(m_statement.release()), connection);
}

sqlite3_stmt* CompiledSql::Handle() const {
    if (!m_statement) throw QELDBCtrolException(kDbWrapperError, "Null Virtual Machine pointer");
    return m_statement.get();
}

QELDBQuery::QELDBQuery(CompiledSql statement) : CompiledSql(std::move(statement)) {
    NextRow();
}

bool QELDBQuery::Eof() const {
    Handle();
    return m_eof;
}

void QELDBQuery::NextRow() {
    const int result = sqlite3_step(Handle());
    m_eof = result != SQLITE_ROW;
    if (m_eof && result != SQLITE_DONE) Finalize();  // which throws the step's failure
}

int QELDBQuery::FieldCount() const {
    return sqlite3_column_count(Handle());
}

int QELDBQuery::FieldIndex(std::string_view name) const {
    for (int index = 0; index < FieldCount(); ++index) {
        if (name == sqlite3_column_name(Handle(), index)) return index;
    }
    throw QELDBCtrolException(kDbWrapperError, "Invalid field name requested");
}

void QELDBQuery::CheckIndex(int index) const {
    if (index < 0 || index >= FieldCount()) throw QELDBCtrolException(kDbWrapperError, "Invalid field index requested");
}

int QELDBQuery::FieldDataType(int index) const {
    CheckIndex(index);
    return sqlite3_column_type(Handle(), index);
}

int32_t QELDBQuery::GetIntField(int index, int32_t nullValue) const {
    return FieldDataType(index) == SQLITE_NULL ? nullValue : sqlite3_column_int(Handle(), index);
}

int32_t QELDBQuery::GetIntField(std::string_view name, int32_t nullValue) const {
    return GetIntField(FieldIndex(name), nullValue);
}

int64_t QELDBQuery::GetInt64Field(std::string_view name, int64_t nullValue) const {
    const int index = FieldIndex(name);
    return FieldDataType(index) == SQLITE_NULL ? nullValue : sqlite3_column_int64(Handle(), index);
}

std::string_view QELDBQuery::GetStringField(int index, std::string_view nullValue) const {
    return FieldDataType(index) == SQLITE_NULL ? nullValue : AsText(GetBlobField(index));
}

std::string_view QELDBQuery::GetStringField(std::string_view name, std::string_view nullValue) const {
    return GetStringField(FieldIndex(name), nullValue);
}

ByteView QELDBQuery::GetBlobField(int index) const {
    CheckIndex(index);
    const auto* bytes = static_cast<const std::byte*>(sqlite3_column_blob(Handle(), index));
    return {bytes, size_t(sqlite3_column_bytes(Handle(), index))};
}

void QELDBStatement::Bind(int position, std::string_view text) {
    const char* characters = text.empty() ? "" : text.data();  // a null pointer would bind NULL
    Check(sqlite3_bind_text(Handle(), position, characters, int(text.size()), SQLITE_TRANSIENT),
          "Error binding string param");
}

void QELDBStatement::Bind(int position, std::u16string_view text) {
    Bind(position, WideToNarrow(text));
}

void QELDBStatement::Bind(int position, int32_t number) {
    Bind(position, int64_t{number});
}

void QELDBStatement::Bind(int position, int64_t number) {
    Check(sqlite3_bind_int64(Handle(), position, number), "Error binding int param");
}

void QELDBStatement::Bind(int position, ByteView blob) {
    Check(sqlite3_bind_blob(Handle(), position, blob.data(), int(blob.size()), SQLITE_TRANSIENT),
          "Error binding blob param");
}

int QELDBStatement::ExecDML() {
    sqlite3_step(Handle());
    Reset();  // which throws the step's failure
    return sqlite3_changes(sqlite3_db_handle(Handle()));
}

void QELDBStatement::Reset() {
    if (HasHandle()) Check(sqlite3_reset(Handle()), sqlite3_db_handle(Handle()));
}

void QELDBCtrol::Release::operator()(sqlite3* connection) const {
    sqlite3_close_v2(connection);
}

void QELDBCtrol::Open(const Path& path) {
    Close();
    sqlite3* handle = nullptr;
    const int result = sqlite3_open(path.c_str(), &handle);
    std::unique_ptr<sqlite3, Release> connection(handle);  // a failed open leaves a handle too
    Check(result, handle);
    m_connection = std::move(connection);
    SetBusyTimeout(m_busyTimeout);
}

void QELDBCtrol::SetBusyTimeout(Milliseconds timeout) {
    m_busyTimeout = timeout;
    if (m_connection) sqlite3_busy_handler(m_connection.get(), WaitWhileBusy, this);
}

// Gives whether to try for the lock again. SQLite's own waiting would go on when the calling worker is stopped.
int QELDBCtrol::WaitWhileBusy(void* self, int earlierWaits) {
    constexpr auto kPause = 10ms;
    const auto& db = *static_cast<QELDBCtrol*>(self);
    return int(earlierWaits * kPause < db.m_busyTimeout && db.m_clock.Sleep(kPause, Worker::CurrentStopToken()));
}

QELDBStatement QELDBCtrol::CompileStatement(std::string_view sql) {
    if (!m_connection) throw QELDBCtrolException(kDbWrapperError, "Database not open");
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(m_connection.get(), sql.data(), int(sql.size()), &statement, nullptr), "");
    return QELDBStatement(statement);
}

int32_t QELDBCtrol::ScalarOf(const QELDBQuery& query) {
    if (query.Eof() || query.FieldCount() < 1) throw QELDBCtrolException(kDbWrapperError, "Invalid scalar query");
    return LeadingInt(query.GetStringField(0));
}

bool QELDBCtrol::TableExists(std::string_view name) {
    return ExecScalar("select count(*) from sqlite_master where type='table' and name=?", name) > 0;
}

int QELDBCtrol::CheckIntegrity() {
    try {
        const QELDBQuery verdict = ExecQuery("PRAGMA integrity_check");
        return !verdict.Eof() && verdict.GetStringField(0) == "ok" ? 0 : -1;
    } catch (const QELDBCtrolException& error) {
        if (error.Code() == kDbWrapperError) throw;
        return error.Code() == kDbCorrupt ? -1 : 0;
    }
}

Transaction::Transaction(QELDBCtrol& db, WriteLock lock) : m_db(db) {
    m_db.ExecDML(lock == WriteLock::AtOnce ? "begin immediate transaction;" : "begin transaction;");
}

Transaction::~Transaction() {
    if (m_committed) return;
    try {
        m_db.ExecDML("ROLLBACK transaction;");
    } catch (const QELDBCtrolException&) {
        // After some failures, such as a full disk, SQLite has rolled back by itself.
    }
}

void Transaction::Commit() {
    m_db.ExecDML("commit transaction;");
    m_committed = true;
}

}  // namespace qel::ads
