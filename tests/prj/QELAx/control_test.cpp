// The control as a container in this process meets it, and its module as the loader and the registry do.
#include "prj/QELAx/control.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "platform/com/classes.h"
#include "platform/os/registry.h"
#include "platform/os/text.h"
#include "tests/support/desktop.h"
#include "tools/qelnet/operator.h"

namespace qel::control {
namespace {

using testing::HasSubstr;

std::string Registered(std::string_view key, std::string_view value = "") {
    const auto opened = RegistryKey::Open(Hive::ClassesRoot, key);
    return opened ? opened->Get(value).value_or("") : "no such key";
}

TEST(Module, ExportsItsFiveEntryPointsAndNothingElse) {
    EXPECT_EQ(test::Output({"nm", "--dynamic", "--defined-only", "--just-symbols", test::Built("QELAx.so")}),
              "DllCanUnloadNow\nDllGetClassObject\nDllMain\nDllRegisterServer\nDllUnregisterServer\n");
}

TEST(Module, RegistersItsClassAndTakesEveryKeyBack) {
    const std::string module = canonical(test::Built("QELAx.so"));
    const std::string clsid = "{3EA4FA88-E0BE-419A-A732-9B79B87A6ED0}";
    test::Output({test::Built("qelhost"), "--register", module});
    EXPECT_EQ(Registered(R"(QELAx.QELAxCtrl\CurVer)"), "QELAx.QELAxCtrl.1");
    EXPECT_EQ(Registered(R"(QELAx.QELAxCtrl.1\CLSID)"), clsid);
    EXPECT_EQ(Registered(R"(CLSID\)" + clsid + R"(\InprocServer32)"), module);
    EXPECT_EQ(Registered(R"(CLSID\)" + clsid + R"(\InprocServer32)", "ThreadingModel"), "apartment");
    EXPECT_EQ(Registered(R"(CLSID\)" + clsid + R"(\Control)"), "");
    EXPECT_EQ(Registered(R"(AppID\)" + Registered(R"(CLSID\)" + clsid, "AppID")), "QELAx");

    test::Output({test::Built("qelhost"), "--unregister", module});
    EXPECT_EQ(test::Output({"find", test::Root() / "registry", "-mindepth", "3"}), "");
}

TEST(TypeLibrary, TheIdlFileDeclaresExactlyWhatInvokeServes) {
    const std::string idl = ReadFile(test::Built("QELAx.idl")).value();
    for (const com::MemberInfo& member : kControlType.members) {
        const std::array kinds{"", "propget, ", "propput, "};
        EXPECT_THAT(idl, HasSubstr(fmt::format(R"([{}id({}), helpstring("{}")] HRESULT {}()",
                                               kinds.at(size_t(member.kind)), member.id, member.help, member.name)));
    }
    const auto declaresMember = [](std::string_view line) { return line.find("HRESULT") != line.npos; };
    EXPECT_EQ(std::ranges::count_if(Split(idl, '\n'), declaresMember), kControlType.members.size());
}

TEST(Control, WithoutAWindowPlaysNothingButAnswersEveryQuestion) {
    const auto control = com::Query<IQELAxCtrl>(com::Make<CQELAxCtrl>());
    EXPECT_EQ(control->Play(u"qelp://127.0.0.1:3940/101.0.0.0"), E_FAIL);
    EXPECT_EQ(control->PlayWithNum(1), E_FAIL);
    for (const HRESULT result :
         {control->Stop(), control->Refresh(), control->put_Volume(9), control->put_FullScreen(true)}) {
        EXPECT_EQ(result, S_OK);
    }
    int32_t volume = -1;
    bool fullScreen = true;
    control->get_Volume(&volume);
    control->get_FullScreen(&fullScreen);
    EXPECT_EQ(std::pair(volume, fullScreen), std::pair(0, false));
    for (const HRESULT result :
         {control->get_Mute(nullptr), control->get_Volume(nullptr), control->get_ShowStatus(nullptr),
          control->get_StreamPort(nullptr), control->get_FullScreen(nullptr), control->get_IsStreaming(nullptr),
          control->get_BuildVerNum(nullptr)}) {
        EXPECT_EQ(result, E_POINTER);
    }
}

class HostedControl : public testing::Test {
protected:
    HostedControl() {
        test::UseDesktop();
        host.Create(frame.CreateTopLevel("container", {320, 200}), {0, 0, 320, 200});
    }

    static bool SectionIsHeld() { return !CSharedInstanceMemory().Created(); }

    ui::ScreenWindow frame;
    ui::HostWindow host;
};

TEST_F(HostedControl, GetsNoWindowWithBadSettingsOrWithoutItsSection) {
    ReplaceFile(test::Root() / "run", "a file where the folder of the named objects belongs");
    EXPECT_EQ(host.AttachControl(com::Make<CQELAxCtrl>()), E_FAIL);

    RemoveFile(test::Root() / "run");
    ReplaceFile(test::Root() / "common/Qel Networks/QELPlayer/deployment.ini", "[keys]\nservice = 1");
    EXPECT_EQ(host.AttachControl(com::Make<CQELAxCtrl>()), E_FAIL);
}

TEST_F(HostedControl, HoldsTheSectionUntilItsFinalRelease) {
    auto control = com::Make<CQELAxCtrl>();
    ASSERT_EQ(host.AttachControl(control), S_OK);
    host.Destroy();
    EXPECT_TRUE(SectionIsHeld());
    control = nullptr;
    EXPECT_FALSE(SectionIsHeld());
}

TEST_F(HostedControl, GivesWayToAnotherPlayerEvenWhileItsThreadsAreStarting) {
    const qelnet::Operator station({.root = test::Root(), .sources = {.channels = 0}});
    const auto control = com::Make<CQELAxCtrl>();
    ASSERT_EQ(host.AttachControl(control), S_OK);
    ASSERT_EQ(control->Play(u"qelp://127.0.0.1:3940/101.0.0.0"), S_OK);
    HWND window{};
    control->GetWindow(&window);

    SendMessage(window, {.id = WM_OTHER_PLAYER});
    EXPECT_FALSE(SectionIsHeld());
    EXPECT_EQ(control->Play(u"qelp://127.0.0.1:3940/102.0.0.0"), E_FAIL);
    EXPECT_TRUE(test::Shows(ui::GetWindowRect(window), [](const test::Picture& picture) {
        return picture.Crop({0, 60, 320, 80}).ShareOf(0x009CE6) > 0.01 && picture.ShareOf(0x000000) > 0.8;
    }));
}

TEST_F(HostedControl, OnlyTheCurrentPlaysStatusesAreCurrent) {
    const qelnet::Operator station({.root = test::Root(), .sources = {.channels = 0}});
    CPlayer player;
    std::vector<engine::StatusCode> current;
    const Window window([&](const Message& message) {
        const auto* status = message.Payload<engine::StreamStatus>();
        if (status != nullptr && player.IsCurrent(*status)) current.push_back(status->code);
        return 0;
    });
    ASSERT_EQ(player.Init(host.Handle(), RendererKind::Wmp), S_OK);
    ASSERT_EQ(player.CreateEngine(LoadDeployment().engine, window.Handle(), {}, false, 0), engine::StartResult::Ready);

    EXPECT_EQ(player.PlayUrl("qelp://127.0.0.1:3999/1.0.0.0", PlayMode::ByScheme, StopEngine::No), S_OK);
    EXPECT_EQ(player.PlayUrl("http://127.0.0.1:8999/", PlayMode::Direct, StopEngine::Yes), S_OK);
    EXPECT_EQ(player.PlayUrl("qelp://127.0.0.1:3999/2.0.0.0", PlayMode::ByScheme, StopEngine::No), S_OK);
    player.PostStatus(engine::StatusCode::MediaError);

    using enum engine::StatusCode;
    ASSERT_TRUE(PumpMessagesUntil([&] { return std::ranges::count(current, MediaError) == 1; }, test::kPatience));
    EXPECT_THAT(current, testing::ElementsAre(Starting, EngineReady, Connecting, MediaError));
}

}  // namespace
}  // namespace qel::control
