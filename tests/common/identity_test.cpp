/*
 * Covers how a peer id is generated, saved and loaded, how the application's folders and registry
 * settings are read, and how the user service keeps its servers. The peer id cases share one set
 * of locations under the test root, and saving and loading use separate CPeerIdStore objects, so
 * that a loaded id must come from the registry or a file.
 */
#include "common/app_environment.h"
#include "common/peer_id_store.h"
#include "platform/os/registry.h"
#include "tests/support/support.h"

namespace qel {
namespace {

constexpr std::string_view kKeyName = R"(Software\Qel Networks\QELPlayer)";
const CipherKey kKey = Deployment::Keys().service;
// The id made from adapter address 00 11 22 33 44 55 and the random number 260: two address bytes,
// 01, a random byte, then the other four address bytes. The random byte is a remainder by 255, 260
// - 255 = 5; the low byte of 260 would be 4.
const Bytes kId = test::Hex("00 11 01 05 22 33 44 55");

CPeerIdStore Store(const CipherKey& key = kKey) {
    CPeerIdStore store(key);
    store.SetLocations(kKeyName, test::Root() / "first", test::Root() / "second", "");
    return store;
}

int SaveKnownId(const CipherKey& key = kKey) {
    CPeerIdStore store = Store(key);
    store.Generate({ByteReader(test::Hex("00 11 22 33 44 55")).Array<6>()}, [] { return 260; });
    return store.Save();
}

// Gives empty bytes when loading fails, so a refused id can be compared like a loaded one.
Bytes LoadedId() {
    CPeerIdStore store = Store();
    return store.Load() == 0 ? ToBytes(store.GetId()) : Bytes();
}

TEST(PeerId, IsSavedWithItsDigestInTheFirstUsableFolder) {
    // Neither folder exists yet and the last location is empty, so there is nowhere to save.
    EXPECT_EQ(SaveKnownId(), -1) << "an empty install folder is no place for it";
    MakeFolders(test::Root() / "second");
    ASSERT_EQ(SaveKnownId(), 0);

    const std::string id(AsText(kId));
    EXPECT_EQ(test::OpensslDecipher(kKey, ReadFile(test::Root() / "second/PID").value()), id + test::OpensslSha512(id));
    EXPECT_EQ(LoadedId(), kId);
}

TEST(PeerId, GoesToTheRegistryOnceItsKeyExistsAndIsRefusedUnderAnotherCipherKey) {
    const auto key = RegistryKey::Create(Hive::CurrentUser, kKeyName);
    ASSERT_EQ(SaveKnownId(CipherKey{}), 0);
    EXPECT_EQ(LoadedId(), Bytes());
    ASSERT_EQ(SaveKnownId(), 0);
    // 8 bytes of id and 64 of digest make 72, which padding brings to 80.
    EXPECT_EQ(key->Get("Upid").value().size(), 80);
    EXPECT_EQ(LoadedId(), kId);
}

TEST(PeerId, ABadFirstFileIsRefusedAndTheLaterOnesAreNotTried) {
    MakeFolders(test::Root() / "second");
    ASSERT_EQ(SaveKnownId(), 0);
    const std::string good = ReadFile(test::Root() / "second/PID").value();
    MakeFolders(test::Root() / "first");
    // One file is a byte short of the 72 that id and digest take, one has 80 + 433 = 513 bytes,
    // and one deciphers well but its digest doesn't match. The good copy in the second folder
    // stays in place, so an empty result shows that the search ended at the first file.
    for (const std::string& bad :
         {good.substr(0, 71), good + std::string(433, 'x'), test::OpensslEncipher(kKey, std::string(72, 'x'))}) {
        ReplaceFile(test::Root() / "first/PID", bad);
        EXPECT_EQ(LoadedId(), Bytes()) << bad.size();
    }
}

TEST(PeerId, WithoutAnAdapterRandomBytesStandForIt) {
    CPeerIdStore store(kKey);
    store.Generate(GetMacAddress(), [next = 0xA0]() mutable { return next++; });
    // Six draws, a0 to a5, replace the address, and the seventh, a6, becomes the random byte.
    EXPECT_EQ(ToBytes(store.GetId()), test::Hex("a0 a1 01 a6 a2 a3 a4 a5"));
}

TEST(AppEnvironment, MakesItsFoldersAndReadsWhatTheRegistryHas) {
    CAppEnvironment environment;
    EXPECT_EQ(environment.GetUserDataDir(), test::Root() / "user/Qel Networks/QELPlayer");
    EXPECT_TRUE(std::filesystem::is_directory(test::Root() / "common/Qel Networks/QELPlayer"));
    EXPECT_EQ(environment.GetInstallDir(), "");
    EXPECT_EQ(environment.GetLanguage(), "en-us");

    const auto key = RegistryKey::Create(Hive::LocalMachine, kKeyName);
    key->Set("Install", R"(/opt\qel)");
    key->Set("Language", "fr-fr\n");
    // Picks up the values set after construction; backslashes become slashes and the line end is
    // dropped.
    environment.Reset();
    EXPECT_EQ(environment.GetInstallDir(), "/opt/qel");
    EXPECT_EQ(environment.GetLanguage(), "fr-fr");
}

TEST(UserServiceInfo, KeepsTheServersAndStartsAtTheDefault) {
    CUserServiceInfo info;
    EXPECT_EQ(info.SetAddresses({}), 8);
    EXPECT_EQ(info.State(), 8);
    EXPECT_EQ(info.SetAddresses({MakeServiceRecord({.port = 1}), MakeServiceRecord({.port = 2})}), 0);
    EXPECT_EQ(info.CurrentAddress().port, 1);
    // The current address is the first record, the default, whereas the rotation begins with the
    // one after it.
    EXPECT_EQ(info.Addresses().Next()->port, 2);
}

}  // namespace
}  // namespace qel
