/*
 * Calls the sink's Invoke with event ids and arguments, as a player would, and compares the
 * messages that reach a noting window. The ids and message numbers are written as plain numbers,
 * so a changed constant in the code under test would show up here.
 */
#include "prj/QELAx/wmp_event_sink.h"

#include "tests/prj/QELAx/renderer_fixture.h"

namespace qel::control {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;
using Note = NotingWindow::Note;

// Handed over as a window handle and expected back as the LPARAM of state messages; it needn't
// belong to a real window.
constexpr LPARAM kContext = 77;

class EventSink : public testing::Test {
protected:
    void SetUp() override {
        UseDesktop();
        m_sink = com::Make<CWmpEventSink>(m_target.CreateTopLevel("target", {100, 100}), HWND{kContext}, nullptr);
    }

    HRESULT Invoke(com::DISPID id, std::vector<com::VARIANT> arguments) {
        const com::DISPPARAMS parameters{.arguments = std::move(arguments)};
        return com::Query<media::_WMPOCXEvents>(m_sink)->Invoke(id, com::InvokeKind::Method, &parameters, nullptr);
    }

    NotingWindow m_target;
    com::ComPtr<CWmpEventSink> m_sink;
};

TEST_F(EventSink, PassesOnOnlyTheStatesThatMatter) {
    // Of these 44 calls four lead to a note: state 3 and the states 7, 12 and 14.
    for (int32_t state = 0; state < 22; ++state) {
        Invoke(5001, {state});
        Invoke(5101, {state});
    }
    // The low word follows the last 5402: 1 after false, 0 after true.
    for (const bool start : {false, true}) {
        Invoke(5402, {start});
        Invoke(5101, {3});
    }
    Invoke(5821, {com::ComPtr<com::IUnknown>()});
    // The key is negative to show that it is widened with its sign.
    Invoke(6508, {int16_t(-23)});
    EXPECT_THAT(m_target.notes,
                ElementsAre(Note{0x1406, 0x30000, kContext}, Note{0x1407, 7, kContext}, Note{0x1407, 12, kContext},
                            Note{0x1407, 14, kContext}, Note{0x1406, 0x30001, kContext},
                            Note{0x1406, 0x30000, kContext}, Note{0x1409}, Note{WM_CHAR, WPARAM(-23)}));
}

TEST_F(EventSink, TheLeftButtonDragsATopLevelWindowWhileItIsVisible) {
    // Only the second call drags: the first has another button, the third meets a hidden window,
    // and 6506 isn't the dragging event.
    Invoke(6510, {2, 0, 5, 5});
    Invoke(6510, {1, 0, 5, 5});
    ui::HideWindow(m_target.Handle());
    Invoke(6510, {1, 0, 5, 5});
    Invoke(6506, {1, 0, 5, 5});
    EXPECT_THAT(m_target.notes, ElementsAre(Note{WM_SYSCOMMAND, 0xF012}));
}

TEST_F(EventSink, RefusesMalformedCalls) {
    EXPECT_EQ(Invoke(5101, {}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Invoke(5101, {3, 3}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Invoke(6506, {1, 0, 5}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Invoke(5101, {com::BSTR(u"playing")}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Invoke(5821, {3}), DISP_E_TYPEMISMATCH);
    // An id that the sink doesn't handle succeeds.
    EXPECT_EQ(Invoke(5002, {}), S_OK);

    const com::DISPPARAMS named{.arguments = {3}, .namedArguments = {0}};
    EXPECT_EQ(m_sink->Invoke(5101, com::InvokeKind::Method, &named, nullptr), DISP_E_NONAMEDARGS);
    EXPECT_EQ(m_sink->Invoke(5101, com::InvokeKind::Method, nullptr, nullptr), E_POINTER);
    EXPECT_THAT(m_target.notes, IsEmpty());
}

}  // namespace
}  // namespace qel::control
