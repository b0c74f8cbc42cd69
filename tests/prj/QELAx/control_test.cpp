// The control as a container in this process meets it, and its module as the loader and the registry do.
#include "prj/QELAx/control.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "platform/com/classes.h"
#include "platform/os/registry.h"
#include "platform/os/text.h"
#include "tests/support/desktop.h"
#include "tools/qelnet/operator.h"
#include "tools/qelnet/pages.h"

namespace qel::control {
namespace {

using testing::HasSubstr;

std::string Registered(std::string_view key, std::string_view value = "") {
    // A missing key and a missing value differ: the first gives "no such key", the second an empty
    // string. A row that expects an empty value therefore still proves that its key exists.
    const auto opened = RegistryKey::Open(Hive::ClassesRoot, key);
    return opened ? opened->Get(value).value_or("") : "no such key";
}

TEST(Module, ExportsItsFiveEntryPointsAndNothingElse) {
    // nm lists the defined dynamic symbols sorted by name, so one more exported symbol, or one
    // less, changes the text.
    EXPECT_EQ(test::Output({"nm", "--dynamic", "--defined-only", "--just-symbols", test::Built("QELAx.so")}),
              "DllCanUnloadNow\nDllGetClassObject\nDllMain\nDllRegisterServer\nDllUnregisterServer\n");
}

TEST(Module, RegistersItsClassAndTakesEveryKeyBack) {
    // The registry is expected to hold the module's path as text, so the path is made canonical
    // before it is registered and compared.
    const std::string module = canonical(test::Built("QELAx.so"));
    test::Output({test::Built("qelhost"), "--register", module});

    const std::string classKey = R"(CLSID\{3EA4FA88-E0BE-419A-A732-9B79B87A6ED0})";
    // The test fixes only the form of this id, not its value. The id that was read is then used to
    // find the AppID keys in the last two rows.
    const std::string appId = Registered(classKey, "AppID");
    EXPECT_THAT(appId, testing::MatchesRegex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\})"));
    struct Value {
        std::string key;
        std::string name;  // empty: the key's default value
        std::string value;
    };
    const Value values[] = {
        {"QELAx.QELAxCtrl.1", "", "CQELAxCtrl Object"},
        {R"(QELAx.QELAxCtrl.1\CLSID)", "", "{3EA4FA88-E0BE-419A-A732-9B79B87A6ED0}"},
        {"QELAx.QELAxCtrl", "", "CQELAxCtrl Object"},
        {R"(QELAx.QELAxCtrl\CLSID)", "", "{3EA4FA88-E0BE-419A-A732-9B79B87A6ED0}"},
        {R"(QELAx.QELAxCtrl\CurVer)", "", "QELAx.QELAxCtrl.1"},
        {classKey, "", "CQELAxCtrl Object"},
        {classKey + R"(\ProgID)", "", "QELAx.QELAxCtrl.1"},
        {classKey + R"(\VersionIndependentProgID)", "", "QELAx.QELAxCtrl"},
        {classKey + R"(\InprocServer32)", "", module},
        {classKey + R"(\InprocServer32)", "ThreadingModel", "apartment"},
        {classKey + R"(\Control)", "", ""},
        {classKey + R"(\ToolboxBitmap32)", "", module + ", 1"},
        {classKey + R"(\MiscStatus)", "", "0"},
        {classKey + R"(\MiscStatus\1)", "", "131473"},
        {classKey + R"(\TypeLib)", "", "{AD740963-A090-4C4A-A1EC-FC71EA975D3A}"},
        {classKey + R"(\Version)", "", "1.0"},
        {R"(AppID\)" + appId, "", "QELAx"},
        {R"(AppID\QELAx.DLL)", "AppID", appId},
    };
    for (const auto& [key, name, value] : values) EXPECT_EQ(Registered(key, name), value) << key << " " << name;

    test::Output({test::Built("qelhost"), "--unregister", module});
    // The two upper levels of the registry's folder may stay. Anything from the third level down
    // would be a key or value that unregistering left behind, and find would print it.
    EXPECT_EQ(test::Output({"find", test::Root() / "registry", "-mindepth", "3"}), "");
}

// What a page's script and the tools see, in the interface's order.
struct Member {
    std::string_view attributes;
    std::string_view name;
};

// Both the table that Invoke uses and the IDL file are compared with this list, in this order. A
// property that can be set has two entries under one id, the getter first. No member has the id
// 12, so ids can't be derived from positions.
constexpr Member kMembers[] = {
    {R"(id(1), helpstring("Display program information, version and copyright"))", "AboutBox"},
    {R"(id(2), helpstring("User sign in"))", "SignIn"},
    {R"(id(3), helpstring("User sign out"))", "SignOut"},
    {R"(id(4), helpstring("Set a URL for playing"))", "Play"},
    {R"(id(5), helpstring("Stop playing"))", "Stop"},
    {R"(id(6), helpstring("Refresh playing video screen"))", "Refresh"},
    {R"(propget, id(7), helpstring("Get audio mute status"))", "Mute"},
    {R"(propput, id(7), helpstring("Set audio mute status"))", "Mute"},
    {R"(propget, id(8), helpstring("Get audio volume level"))", "Volume"},
    {R"(propput, id(8), helpstring("Set audio volume level"))", "Volume"},
    {R"(propget, id(9), helpstring("Show/Hide status information"))", "ShowStatus"},
    {R"(propput, id(9), helpstring("Show/Hide status information"))", "ShowStatus"},
    {R"(propget, id(10), helpstring("Get port for streaming"))", "StreamPort"},
    {R"(propput, id(10), helpstring("Set port for streaming"))", "StreamPort"},
    {R"(propget, id(11), helpstring("Get FullScreen Attribute"))", "FullScreen"},
    {R"(propput, id(11), helpstring("Set FullScreen Attribute"))", "FullScreen"},
    {R"(propget, id(13), helpstring("Get status of streaming"))", "IsStreaming"},
    {R"(id(14), helpstring("Set a Key for playing"))", "PlayWithKey"},
    {R"(id(15), helpstring("Set a Num for playing"))", "PlayWithNum"},
    {R"(propget, id(16), helpstring("Get the build version number"))", "BuildVerNum"},
};

std::vector<std::string> Declarations(std::span<const Member> members) {
    std::vector<std::string> lines;
    for (const Member& member : members) {
        // The text stops at the opening parenthesis, so parameters are not part of the comparison.
        lines.push_back(fmt::format("[{}] HRESULT {}(", member.attributes, member.name));
    }
    return lines;
}

TEST(TypeLibrary, InvokeServesEachMemberUnderItsIdAndHelpString) {
    std::vector<std::string> served;
    for (const com::MemberInfo& member : kControlType.members) {
        // The kind's number picks the prefix: 0 for a method, 1 for a getter, 2 for a setter. For
        // any other kind at() throws, which fails the test.
        const std::array kinds{"", "propget, ", "propput, "};
        served.push_back(fmt::format(R"([{}id({}), helpstring("{}")] HRESULT {}()", kinds.at(size_t(member.kind)),
                                     member.id, member.help, member.name));
    }
    EXPECT_EQ(served, Declarations(kMembers));
    EXPECT_EQ(kControlType.name, "IQELAxCtrl");
    EXPECT_EQ(kControlType.help, "IQELAxCtrl Interface");
}

TEST(TypeLibrary, TheIdlFileDeclaresTheInterfaceTheLibraryAndTheClass) {
    const std::string idl = ReadFile(test::Built("QELAx.idl")).value();
    std::vector<std::string> declared;
    for (std::string_view line : Split(idl, '\n')) {
        const size_t end = line.find("HRESULT");
        // Lines without a result type, such as those of the library and the class, declare no
        // member. They are checked as plain text further down.
        if (end == line.npos) continue;
        // The indentation goes first, so that a declaration begins with its attributes, as in
        // Declarations. The search for the parenthesis starts past those, because id(1) and
        // helpstring have parentheses of their own.
        line.remove_prefix(line.find('['));
        declared.emplace_back(line.substr(0, line.find('(', end) + 1));
    }
    EXPECT_EQ(declared, Declarations(kMembers));
    for (const std::string_view text :
         {R"([object, dual, uuid(38E79261-B38E-4964-B796-8F91C6C966B8), helpstring("IQELAxCtrl Interface")])",
          "interface IQELAxCtrl : IDispatch {",
          R"([uuid(AD740963-A090-4C4A-A1EC-FC71EA975D3A), version(1.0), helpstring("QELAx 1.0 Type Library")])",
          "library QELAx {",
          R"([uuid(3EA4FA88-E0BE-419A-A732-9B79B87A6ED0), control, aggregatable, helpstring("Qel Streaming Player")])",
          "coclass CQELAxCtrl {", "[default] interface IQELAxCtrl;"}) {
        EXPECT_THAT(idl, HasSubstr(text));
    }
}

TEST(Control, WithoutAWindowPlaysNothingButAnswersEveryQuestion) {
    // The control is never attached to a host, so it has no window. Starting to play has to fail
    // then, while stopping, refreshing and setting values succeed without effect, so that a page's
    // script doesn't break on them.
    const auto control = com::Query<IQELAxCtrl>(com::Make<CQELAxCtrl>());
    EXPECT_EQ(control->Play(u"qelp://127.0.0.1:3940/101.0.0.0"), E_FAIL);
    EXPECT_EQ(control->PlayWithNum(1), E_FAIL);
    for (const HRESULT result :
         {control->Stop(), control->Refresh(), control->put_Volume(9), control->put_FullScreen(true)}) {
        EXPECT_EQ(result, S_OK);
    }
    // Both variables start with values that the control must not answer, so a getter that leaves
    // its output alone is noticed. The volume of 9 and the full screen that were just set are not
    // kept: the answers are 0 and false.
    int32_t volume = -1;
    bool fullScreen = true;
    control->get_Volume(&volume);
    control->get_FullScreen(&fullScreen);
    EXPECT_EQ(std::pair(volume, fullScreen), std::pair(0, false));
    // Each getter has to refuse a null output with E_POINTER rather than write through it, even
    // while there is no player.
    for (const HRESULT result :
         {control->get_Mute(nullptr), control->get_Volume(nullptr), control->get_ShowStatus(nullptr),
          control->get_StreamPort(nullptr), control->get_FullScreen(nullptr), control->get_IsStreaming(nullptr),
          control->get_BuildVerNum(nullptr)}) {
        EXPECT_EQ(result, E_POINTER);
    }
}

// Puts a container window into a frame on the test's desktop, so that attaching a control gives it
// a real window. The host is declared after the frame and is therefore destroyed before it.
class HostedControl : public testing::Test {
protected:
    HostedControl() {
        test::UseDesktop();
        host.Create(frame.CreateTopLevel("container", {320, 200}), {0, 0, 320, 200});
    }

    // Tries to create the section for a moment. If that finds one that exists, someone holds it.
    // The temporary object ends with the expression, so the probe itself doesn't keep the section.
    static bool SectionIsHeld() { return !CSharedInstanceMemory().Created(); }

    // Gives the window of a control that has begun to play a channel of the stand-in operator.
    HWND StartPlaying(const com::ComPtr<CQELAxCtrl>& control) {
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        // After a failure the window may be null.
        EXPECT_EQ(host.AttachControl(control), S_OK);
        EXPECT_EQ(control->Play(u"qelp://127.0.0.1:3940/101.0.0.0"), S_OK);
        HWND window{};
        control->GetWindow(&window);
        return window;
    }

    ui::ScreenWindow frame;
    ui::HostWindow host;
};

TEST_F(HostedControl, GetsNoWindowWithBadSettingsOrWithoutItsSection) {
    // With a file in the folder's place the section can't be created, and the control must refuse
    // its window rather than run without the section.
    ReplaceFile(test::Root() / "run", "a file where the folder of the named objects belongs");
    EXPECT_EQ(host.AttachControl(com::Make<CQELAxCtrl>()), E_FAIL);

    // The first obstacle has to go before the settings are spoilt, or the second failure could
    // still come from the first cause.
    RemoveFile(test::Root() / "run");
    ReplaceFile(test::Root() / "common/Qel Networks/QELPlayer/deployment.ini", "[keys]\nservice = 1");
    EXPECT_EQ(host.AttachControl(com::Make<CQELAxCtrl>()), E_FAIL);
}

TEST_F(HostedControl, HoldsTheSectionUntilItsFinalRelease) {
    auto control = com::Make<CQELAxCtrl>();
    ASSERT_EQ(host.AttachControl(control), S_OK);
    // This ends the window but not the control, as the test has a reference of its own. The
    // section belongs to the control's life, so it is freed only when that last reference goes.
    host.Destroy();
    EXPECT_TRUE(SectionIsHeld());
    control = nullptr;
    EXPECT_FALSE(SectionIsHeld());
}

TEST_F(HostedControl, GivesWayToAnotherPlayerEvenWhileItsThreadsAreStarting) {
    // With no channels the operator has no programme to show, so the picture below can't come from
    // one.
    const qelnet::Operator station({.root = test::Root(), .sources = {.channels = 0}});
    const auto control = com::Make<CQELAxCtrl>();
    const HWND window = StartPlaying(control);

    // The message is sent right after Play, with no messages pumped in between, so it arrives
    // while the engine is still starting. The section must be free as soon as SendMessage returns,
    // because the other player may be waiting for it.
    SendMessage(window, {.id = WM_OTHER_PLAYER});
    EXPECT_FALSE(SectionIsHeld());
    EXPECT_EQ(control->Play(u"qelp://127.0.0.1:3940/102.0.0.0"), E_FAIL);
    // The page that is left is mostly black with a little coloured text in the middle: more than 1
    // percent of the band of 320 by 80, that is over 256 pixels.
    EXPECT_TRUE(test::Shows(ui::GetWindowRect(window), [](const test::Picture& picture) {
        return picture.Crop({0, 60, 320, 80}).ShareOf(0x009CE6) > 0.01 && picture.ShareOf(0x000000) > 0.8;
    }));
}

TEST_F(HostedControl, OnceItHasGivenWayNoPaintLetsItsStatusBarShow) {
    const qelnet::Operator station({.root = test::Root(), .sources = {.channels = 1}});
    const auto control = com::Make<CQELAxCtrl>();
    const HWND window = StartPlaying(control);
    const Rect box = ui::GetWindowRect(window);
    // Lies in the left half of the window's bottom edge, 10 pixels high, from 14 to 4 pixels above
    // the end of the window.
    const Rect strip{box.x, box.Bottom() - 14, box.width / 2, 10};
    // The bar has to be seen first. Otherwise its absence later would prove nothing, as it might
    // just not have come up yet.
    ASSERT_TRUE(test::Shows(strip, qelnet::kMessageColour, 0.6)) << "the programme's status bar";

    SendMessage(window, {.id = WM_OTHER_PLAYER});
    SendMessage(window, {.id = WM_TIMER, .wParam = 9});  // a start ad's end, which reveals the programme
    // One picture without the bar is not enough, as a later paint could bring it back. Five in a
    // row must have less than 1 percent of its colour, and a picture that shows more sets the
    // count back to 0.
    int hiddenShots = 0;
    EXPECT_TRUE(test::Shows(strip, [&](const test::Picture& picture) {
        hiddenShots = picture.ShareOf(qelnet::kMessageColour, 2) < 0.01 ? hiddenShots + 1 : 0;
        return hiddenShots == 5;
    }));
}

TEST_F(HostedControl, OnlyTheCurrentPlaysStatusesAreCurrent) {
    const qelnet::Operator station({.root = test::Root(), .sources = {.channels = 0}});
    CPlayer player;
    std::vector<engine::StatusCode> current;
    // Notes a status only if the player calls it current at the moment of its arrival. Other
    // messages carry no StreamStatus and give null. The player and the list are declared first, so
    // they outlive the window that uses them.
    const Window window([&](const Message& message) {
        const auto* status = message.Payload<engine::StreamStatus>();
        if (status != nullptr && player.IsCurrent(*status)) current.push_back(status->code);
        return 0;
    });
    ASSERT_EQ(player.Init(host.Handle(), RendererKind::Wmp), S_OK);
    ASSERT_EQ(player.CreateEngine(LoadDeployment().engine, window.Handle(), {}, false, 0), engine::StartResult::Ready);

    // Three plays follow each other without a pause, so statuses of the first two can still arrive
    // after the third has begun. If one of them counted as current, it would add to the list
    // below.
    EXPECT_EQ(player.PlayUrl("qelp://127.0.0.1:3999/1.0.0.0", PlayMode::ByScheme, StopEngine::No), S_OK);
    EXPECT_EQ(player.PlayUrl("http://127.0.0.1:8999/", PlayMode::Direct, StopEngine::Yes), S_OK);
    EXPECT_EQ(player.PlayUrl("qelp://127.0.0.1:3999/2.0.0.0", PlayMode::ByScheme, StopEngine::No), S_OK);
    player.PostStatus(engine::StatusCode::MediaError);

    using enum engine::StatusCode;
    // The error is posted after the last play, so once it has arrived the list is ready to be
    // compared in full, order included.
    ASSERT_TRUE(PumpMessagesUntil([&] { return std::ranges::count(current, MediaError) == 1; }, test::kPatience));
    EXPECT_THAT(current, testing::ElementsAre(Starting, EngineReady, Connecting, MediaError));
}

}  // namespace
}  // namespace qel::control
