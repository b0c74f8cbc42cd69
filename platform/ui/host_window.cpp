#include "platform/ui/host_window.h"

#include "platform/com/classes.h"
#include "platform/com/control_interfaces.h"

namespace qel::ui {
namespace {

class Site : public com::Object<com::IOleInPlaceSite> {
public:
    explicit Site(HWND window) : m_window(window) {}

    HRESULT GetWindow(HWND* window) override { return IsWindow(m_window) ? Give(window, m_window) : E_FAIL; }

private:
    HWND m_window;
};

}  // namespace

HostWindow::~HostWindow() {
    Destroy();
}

HRESULT HostWindow::CreateControl(std::string_view className) {
    const auto clsid = com::FindClass(className);
    if (!clsid) return REGDB_E_CLASSNOTREG;
    com::ComPtr<com::IUnknown> control;
    const HRESULT result = com::CoCreateInstance(*clsid, &control);
    return Failed(result) ? result : AttachControl(std::move(control));
}

HRESULT HostWindow::AttachControl(com::ComPtr<com::IUnknown> control) {
    ReleaseControl();
    const auto object = com::Query<com::IOleObject>(control);
    if (!object) return E_NOINTERFACE;
    m_control = std::move(control);
    object->SetClientSite(com::Make<Site>(Handle()).Get());
    FitControl();
    const HRESULT result = object->DoVerb(com::Verb::InPlaceActivate, GetClientRect(Handle()));
    if (Failed(result)) ReleaseControl();
    return result;
}

LRESULT HostWindow::ProcessWindowMessage(const Message& message) {
    if (message.id == WM_SIZE) FitControl();
    if (message.id == WM_DESTROY) ReleaseControl();
    return ScreenWindow::ProcessWindowMessage(message);
}

void HostWindow::FitControl() const {
    const Rect room = GetClientRect(Handle());
    if (const auto object = QueryControl<com::IOleObject>()) {
        object->SetExtent({com::PixelsToHimetric(room.width), com::PixelsToHimetric(room.height)});
    }
    if (const auto inPlace = QueryControl<com::IOleInPlaceObject>()) inPlace->SetObjectRects(room);
}

void HostWindow::ReleaseControl() {
    const auto object = com::Query<com::IOleObject>(std::exchange(m_control, nullptr));
    if (!object) return;
    object->Close();
    object->SetClientSite(nullptr);
}

}  // namespace qel::ui
