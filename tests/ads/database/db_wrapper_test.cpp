/*
 * Runs the database wrapper against a real SQLite file and pins the text of its failures and the
 * way its getters treat null. A failure reads as a code name, the code in brackets and a message,
 * and the tests compare that text rather than codes alone. Both tests use a database in the db
 * folder under the test's root.
 */
#include "ads/database/db_wrapper.h"

#include "tests/ads/rig.h"

namespace qel::ads {
namespace {

// Another type of exception passes through and fails the test; a call that returns yields a text
// no case expects.
std::string FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const QELDBCtrolException& error) {
        return error.what();
    }
    return "nothing was thrown";
}

TEST(DbWrapper, NamesEachFailure) {
    QELDBCtrol db;
    EXPECT_EQ(FailureOf([&] { db.ExecDML("select 1"); }), "QELDB_ERROR[1000]: Database not open");
    EXPECT_THAT(FailureOf([&] { db.Open("/no/such/folder"); }), testing::StartsWith("QELDB_CANTOPEN[14]: "));
    db.Open(test::Root() / "db");
    db.ExecDML("create table t (Value INTEGER not null)");

    // The expected text is the key, so a second case with the same text would silently drop out.
    // The overflow case needs the smallest 64-bit integer, which has no positive counterpart for
    // abs.
    const std::map<std::string, std::function<void()>> cases{
        {"QELDB_ERROR[1]: ", [&] { db.ExecQuery("nonsense"); }},
        {"QELDB_ERROR[1]: integer overflow", [&] { db.ExecQuery("select abs(-9223372036854775807 - 1)"); }},
        {"QELDB_ERROR[1000]: Invalid scalar query", [&] { db.ExecScalar("select * from t"); }},
        {"QELDB_ERROR[1000]: Invalid field name requested",
         [&] { db.ExecQuery("select * from t").FieldIndex("value"); }},
        {"QELDB_ERROR[1000]: Invalid field index requested", [&] { db.ExecQuery("select 1").GetBlobField(1); }},
        {"QELDB_ERROR[1000]: Null Virtual Machine pointer", [&] { db.ExecDML("-- nothing"); }},
        {"QELDB_RANGE[25]: Error binding int param", [&] { db.ExecQuery("select ?", 1, 2); }},
        {"QELDB_CONSTRAINT[19]: NOT NULL constraint failed: t.Value",
         [&] { db.ExecDML("insert into t values (null)"); }},
        {"UNKNOWN_ERROR[26]: x", [] { throw QELDBCtrolException(26, "x"); }},
    };
    for (const auto& [message, call] : cases) EXPECT_EQ(FailureOf(call), message);
}

TEST(DbWrapper, TellsNullFromEmptyAndZero) {
    QELDBCtrol db;
    db.Open(test::Root() / "db");
    // A default string_view has a null data pointer, which SQLite's text binding takes as null, so
    // this is the hard case for an empty text.
    const QELDBQuery row = db.ExecQuery("select null as n, 0 as zero, ? as empty", std::string_view());
    EXPECT_EQ(row.GetIntField("n", 7), 7);
    EXPECT_EQ(row.GetInt64Field("n", 7), 7);
    EXPECT_EQ(row.GetStringField("n", "none"), "none");
    EXPECT_EQ(row.GetIntField("zero", 7), 0);
    EXPECT_EQ(row.GetStringField("empty", "none"), "");
}

}  // namespace
}  // namespace qel::ads
