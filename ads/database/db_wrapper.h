// The only code that calls SQLite. Every failure is thrown as QELDBCtrolException. A connection, with the queries and
// statements made from it, belongs to one thread at a time.
#pragma once

#include <memory>
#include <stdexcept>

#include "platform/os/bytes.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qel::ads {

// The SQLite results that callers tell apart.
inline constexpr int kDbError = 1;
inline constexpr int kDbBusy = 5;
inline constexpr int kDbLocked = 6;
inline constexpr int kDbInterrupted = 9;
inline constexpr int kDbCorrupt = 11;
inline constexpr int kDbEmpty = 16;
inline constexpr int kDbNotADatabase = 26;
// The wrapper's own.
inline constexpr int kDbWrapperError = 1000;

class QELDBCtrolException : public std::runtime_error {
public:
    QELDBCtrolException(int code, std::string_view detail);

    int Code() const { return m_code; }
    static std::string_view ErrorCodeName(int code);

private:
    int m_code;
};

// A compiled statement, until it is finalized.
class CompiledSql {
public:
    explicit CompiledSql(sqlite3_stmt* statement) : m_statement(statement) {}

    void Finalize();

protected:
    sqlite3_stmt* Handle() const;
    bool HasHandle() const { return m_statement != nullptr; }

private:
    struct Release {
        void operator()(sqlite3_stmt* statement) const;
    };

    std::unique_ptr<sqlite3_stmt, Release> m_statement;
};

// The rows of one SELECT. It starts on the first, and what a getter gives is valid until the next.
class QELDBQuery : public CompiledSql {
public:
    explicit QELDBQuery(CompiledSql statement);

    bool Eof() const;
    void NextRow();

    int FieldCount() const;
    int FieldIndex(std::string_view name) const;
    int FieldDataType(int index) const;

    int32_t GetIntField(int index, int32_t nullValue = 0) const;
    int32_t GetIntField(std::string_view name, int32_t nullValue = 0) const;
    int64_t GetInt64Field(std::string_view name, int64_t nullValue = 0) const;
    std::string_view GetStringField(int index, std::string_view nullValue = {}) const;
    std::string_view GetStringField(std::string_view name, std::string_view nullValue = {}) const;
    ByteView GetBlobField(int index) const;

private:
    void CheckIndex(int index) const;

    bool m_eof = false;
};

class QELDBStatement : public CompiledSql {
public:
    using CompiledSql::CompiledSql;

    // Positions count from 1. The values are copied; wide text is stored as UTF-8.
    void Bind(int position, std::string_view text);
    void Bind(int position, std::u16string_view text);
    void Bind(int position, int32_t number);
    void Bind(int position, uint32_t number) { Bind(position, int32_t(number)); }
    void Bind(int position, int64_t number);
    void Bind(int position, ByteView blob);

    template <typename... Values>
    void BindAll(const Values&... values) {
        [[maybe_unused]] int position = 0;
        (Bind(++position, values), ...);
    }

    // Gives the number of changed rows, and leaves the statement ready to run again.
    int ExecDML();
    void Reset();
};

// A statement's values are always bound to its `?` marks, so no text can change what it does.
class QELDBCtrol {
public:
    // A call that meets another connection's lock tries again after pauses on the clock, until the busy time-out.
    explicit QELDBCtrol(Clock& clock = SystemClock()) : m_clock(clock) {}
    QELDBCtrol(const QELDBCtrol&) = delete;  // the connection points back at it

    void Open(const Path& path);
    void Close() { m_connection.reset(); }
    bool IsOpen() const { return m_connection != nullptr; }
    void SetBusyTimeout(Milliseconds timeout);

    QELDBStatement CompileStatement(std::string_view sql);

    template <typename... Values>
    int ExecDML(std::string_view sql, const Values&... values) {
        return Prepare(sql, values...).ExecDML();
    }

    template <typename... Values>
    QELDBQuery ExecQuery(std::string_view sql, const Values&... values) {
        return QELDBQuery(Prepare(sql, values...));
    }

    template <typename... Values>
    int32_t ExecScalar(std::string_view sql, const Values&... values) {
        return ScalarOf(ExecQuery(sql, values...));
    }

    bool TableExists(std::string_view name);
    // -1 when damage was found. A check that can't run finds none.
    int CheckIntegrity();

private:
    struct Release {
        void operator()(sqlite3* connection) const;
    };

    template <typename... Values>
    QELDBStatement Prepare(std::string_view sql, const Values&... values) {
        QELDBStatement statement = CompileStatement(sql);
        statement.BindAll(values...);
        return statement;
    }

    static int32_t ScalarOf(const QELDBQuery& query);
    static int WaitWhileBusy(void* self, int earlierWaits);

    Clock& m_clock;
    std::unique_ptr<sqlite3, Release> m_connection;
    Milliseconds m_busyTimeout = 60s;
};

// Rolls back unless it was committed.
class Transaction {
public:
    enum class WriteLock { WhenNeeded, AtOnce };

    explicit Transaction(QELDBCtrol& db, WriteLock lock = WriteLock::WhenNeeded);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void Commit();

private:
    QELDBCtrol& m_db;
    bool m_committed = false;
};

}  // namespace qel::ads
