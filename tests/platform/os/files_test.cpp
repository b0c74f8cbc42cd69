/*
 * Checks on a real file system that replacing a file either succeeds or leaves the old one, and
 * that registry keys, which are stored below the test root, stay there whatever their names
 * contain.
 */
#include "platform/os/files.h"

#include <sys/mount.h>

#include "platform/os/registry.h"
#include "tests/support/support.h"

namespace qel {
namespace {

TEST(AtomicFile, KeepsTheOldFileAndNoDraftWhenAbandonedOrOutOfSpace) {
    // With 16 KiB of room, the 100,000 bytes written below can't fit. Mounting needs the rights
    // for it.
    ASSERT_EQ(::mount("small", test::Root().c_str(), "tmpfs", 0, "size=16k"), 0);
    const Path path = test::Root() / "file";
    ASSERT_TRUE(ReplaceFile(path, "old"));

    // The temporary ends with this statement, so its draft must vanish without touching the file.
    AtomicFile(path).Write("abandoned");
    EXPECT_FALSE(ReplaceFile(path, std::string(100'000, 'x')));

    EXPECT_EQ(ReadFile(path), "old");
    // The one entry is the file itself, so neither attempt left a draft.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(test::Root()), {}), 1);
    ::umount(test::Root().c_str());
}

TEST(Registry, KeepsValuesUnderKeysThatNeverLeadOutside) {
    EXPECT_FALSE(RegistryKey::Open(Hive::CurrentUser, R"(A\B)"));
    // The length is given because the text starts with a zero byte, which would otherwise end it.
    const std::string binary("\0\xff", 2);
    ASSERT_TRUE(RegistryKey::Create(Hive::CurrentUser, R"(A\B)")->Set("", binary));
    EXPECT_EQ(RegistryKey::Open(Hive::CurrentUser, R"(A\B)")->Get(""), binary);
    EXPECT_FALSE(RegistryKey::Open(Hive::LocalMachine, R"(A\B)"));

    // Dots and slashes in both names must not climb out of A. Deleting A therefore removes the
    // value as well, and only the two upper folders remain.
    ASSERT_TRUE(RegistryKey::Create(Hive::CurrentUser, R"(A\..\..\../x)")->Set("../../../../../v", "1"));
    EXPECT_TRUE(RegistryKey::Delete(Hive::CurrentUser, "A"));
    EXPECT_EQ(test::Output({"find", test::Root(), "-mindepth", "1", "-printf", "%P "}),
              "registry registry/HKEY_CURRENT_USER ");
}

}  // namespace
}  // namespace qel
