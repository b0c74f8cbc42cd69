/*
 * Checks the settings from the plain ini reader up to the typed Deployment. LoadDeployment reads
 * deployment.ini from a folder below the test root, falls back to built-in values when there is
 * none, and prefers the file that QEL_DEPLOYMENT names. Values are checked while loading, so a
 * malformed one ends in a DeploymentError instead of a half-filled result.
 */
#include "platform/os/deployment.h"

#include <gmock/gmock.h>

#include "platform/os/ini_reader.h"
#include "tests/support/support.h"

namespace qel {
namespace {

using testing::ElementsAre;

// A failed assertion leaves only this helper, and the calling test goes on.
void WriteDeployment(std::string_view text) {
    const Path folder = test::Root() / "common/Qel Networks/QELPlayer";
    ASSERT_TRUE(MakeFolders(folder) && ReplaceFile(folder / "deployment.ini", text));
}

TEST(IniReader, ReadsSectionsAndKeysInAnyCaseAndSkipsTheRest) {
    CIniReader ini;
    // Keys before the first section belong to the section with the empty name. "[open" lacks its
    // bracket and changes nothing, so c still lands in qelplayer. The later c wins, and only the
    // first = splits a line, which gives "d=e".
    ini.Parse("early=1\n[ QELPLAYER ] rest\r\n ContinusBlock = 20 \r\n;a=1\n#b=1\n[open\n=x\nwords\nc=1\nc = d=e\n");

    EXPECT_EQ(ini.Find("", "early"), "1");
    EXPECT_EQ(ini.Find("qelplayer", "continusblock"), "20");
    EXPECT_EQ(ini.Find("qelplayer", "C"), "d=e");
    // None of these may exist in the section: the first belongs to the nameless one, and the
    // others come from remarks or from lines without a key or without a =.
    for (const char* key : {"early", ";a", "#b", "", "words"})
        EXPECT_EQ(ini.GetValue("qelplayer", key, "-"), "-") << key;
    // A missing file gives the system's error number. A folder exists but can't be read as a file,
    // and gets a code of its own.
    EXPECT_EQ(ini.LoadFile(test::Root() / "missing"), ENOENT);
    EXPECT_EQ(ini.LoadFile(test::Root()), CIniReader::kShortRead);
}

TEST(Deployment, WithoutAFileThePlayerTalksOnlyToThisMachine) {
    const Deployment deployment = LoadDeployment();
    EXPECT_EQ(deployment.hosts.locator, "127.0.0.1");
    EXPECT_THAT(deployment.engine.timeServers, ElementsAre("127.0.0.1"));
    // The usual multicast group and port of SSDP.
    EXPECT_EQ(deployment.engine.ssdpAddress.ToString(), "239.255.255.250:1900");
    EXPECT_EQ(ToBytes(deployment.keys.service),
              test::Hex("7C2B90D4E81A3F65B0C7D2E9143A8F6C5D0E2B7A9C41F83E6D5B0A2C7E9F1D34"));
}

TEST(Deployment, ReadsValuesWithoutTheirRemarks) {
    // A remark starts at the semicolon, and the blanks before it go too. So console_phrase is
    // present but empty, and the last time server is "b.example" without trailing blanks.
    WriteDeployment(
        "[hosts]  ; servers\nad_track = t.example\n[engine]\ntime_servers = a, b.example   ; in order\n"
        "console_phrase =   ; none\n[keys]\nad_report = " +
        std::string(64, 'f'));
    const Deployment deployment = LoadDeployment();
    EXPECT_EQ(deployment.hosts.adTrack, "t.example");
    EXPECT_THAT(deployment.engine.timeServers, ElementsAre("a", "b.example"));
    EXPECT_EQ(deployment.engine.consolePhrase, "");
    // Two digits make a byte, so 64 times f gives 32 bytes of 0xFF.
    EXPECT_THAT(deployment.keys.adReport, testing::Each(std::byte{0xFF}));
}

TEST(Deployment, AMalformedValueNamesFileAndKeyButNotItself) {
    // Each row breaks the rule of its own key: the port 65536 is one above the highest, the
    // address 1.2.3 lacks a part, and the service key has 6 digits where 64 are used above.
    for (const auto& [section, key, value] : std::vector<std::array<std::string, 3>>{
             {"hosts", "locator", "two words"},
             {"pages", "home", "javascript:x"},
             {"keys", "service", "5ec4e7"},
             {"engine", "address_servers", "a,b,c,d,e,f,g"},
             {"engine", "client_id", "1234567"},
             {"engine", "route_probe", "1.2.3"},
             {"engine", "ssdp_address", "1.2.3.4:65536"},
         }) {
        WriteDeployment("[" + section + "]\n" + key + "=" + value);
        // The value stays out of the message because in the keys section it would be a secret.
        EXPECT_THAT(LoadDeployment, testing::ThrowsMessage<DeploymentError>(
                                        AllOf(testing::HasSubstr("deployment.ini: [" + section + "] " + key),
                                              Not(testing::HasSubstr(value)))));
    }
}

TEST(Deployment, AFileNamedByTheEnvironmentMustExist) {
    ::setenv("QEL_DEPLOYMENT", (test::Root() / "mine.ini").c_str(), 1);
    // Unlike the default file, one that is named explicitly may not be missing: falling back to
    // built-in values would hide a wrong path.
    EXPECT_THROW(LoadDeployment(), DeploymentError);
    ReplaceFile(test::Root() / "mine.ini", "[hosts]\npeer=mine");
    EXPECT_EQ(LoadDeployment().hosts.peer, "mine");
    ::unsetenv("QEL_DEPLOYMENT");
}

}  // namespace
}  // namespace qel
