/*
 * Receives the hosted player's events, either by direct calls or through Invoke, which finds the
 * method by its id in a table. The handlers pass on selected states, keys and clicks as window
 * messages. Buffering sends nothing itself: it leaves a flag that the next report of playing
 * carries.
 */
#include "prj/QELAx/wmp_event_sink.h"

#include <array>

#include "platform/ui/screen_window.h"
#include "prj/QELAx/media_renderer.h"

namespace qel::control {
namespace {

using Events = media::IWMPEvents;
using Ids = media::_WMPOCXEvents;

// An override without an entry here can't be reached through Invoke, which answers an unknown id
// with success, so its absence would go unnoticed.
constexpr std::array kEvents{
    com::Method<&Events::OpenStateChange>(Ids::kOpenStateChange, "OpenStateChange"),
    com::Method<&Events::PlayStateChange>(Ids::kPlayStateChange, "PlayStateChange"),
    com::Method<&Events::Buffering>(Ids::kBuffering, "Buffering"),
    com::Method<&Events::MediaError>(Ids::kMediaError, "MediaError"),
    com::Method<&Events::DoubleClick>(Ids::kDoubleClick, "DoubleClick"),
    com::Method<&Events::KeyPress>(Ids::kKeyPress, "KeyPress"),
    com::Method<&Events::MouseDown>(Ids::kMouseDown, "MouseDown"),
};
constexpr com::TypeInfo kEventsType{.name = "_WMPOCXEvents", .members = kEvents};

}  // namespace

CWmpEventSink::CWmpEventSink(HWND target, HWND context, com::ComPtr<media::IWMPError> error)
    : m_target(target), m_context(context), m_error(std::move(error)) {}

void CWmpEventSink::OpenStateChange(int32_t newState) {
    using enum media::OpenState;
    const auto state = media::OpenState(newState);
    if (state == PlaylistChanged || state == MediaOpening || state == BeginCodecAcquisition) {
        SendWithContext(WM_WMP_OPENSTATE, WPARAM(state));
    }
}

void CWmpEventSink::PlayStateChange(int32_t newState) {
    const auto state = media::PlayState(newState);
    if (state != media::PlayState::Playing) return;
    // The flag is false until buffering first ends: start, end, then Playing reports true, and
    // Playing while buffering reports false.
    SendWithContext(WM_WMP_PLAYSTATE, PlayReport{state, m_bufferingDone}.Pack());
}

void CWmpEventSink::Buffering(bool start) {
    m_bufferingDone = !start;
}

void CWmpEventSink::MediaError(const com::ComPtr<com::IUnknown>& /*media*/) {
    SendMessage(m_target, {.id = WM_WMP_MEDIAERROR});
}

void CWmpEventSink::DoubleClick(int16_t /*button*/, int16_t /*shiftState*/, int32_t /*x*/, int32_t /*y*/) {
    if (!ui::IsWindowVisible(m_target)) return;
    ui::BringWindowToTop(m_target);
    SendWithContext(WM_WMP_DBLCLICK, WM_LBUTTONDBLCLK);
}

void CWmpEventSink::KeyPress(int16_t key) {
    SendMessage(m_target, {.id = WM_CHAR, .wParam = WPARAM(key)});
}

void CWmpEventSink::MouseDown(int16_t button, int16_t /*shiftState*/, int32_t /*x*/, int32_t /*y*/) {
    if (!ui::IsWindowVisible(m_target)) return;
    ui::BringWindowToTop(m_target);
    // Only a top-level window that isn't maximized is moved by dragging the picture; a child keeps
    // its place in its parent.
    const bool canBeDragged = ui::GetParent(m_target) == HWND{} && !ui::IsMaximized(m_target);
    if (button == media::kLeftButton && canBeDragged) {
        SendMessage(m_target, {.id = WM_SYSCOMMAND, .wParam = kDragByCaption});
    }
}

HRESULT CWmpEventSink::Invoke(com::DISPID id, com::InvokeKind /*kind*/, const com::DISPPARAMS* parameters,
                              com::VARIANT* result) {
    // The kind passed in is ignored, and the event is run as a method call.
    const HRESULT status = kEventsType.Invoke(*this, id, com::InvokeKind::Method, parameters, result);
    return status == DISP_E_MEMBERNOTFOUND ? S_OK : status;
}

void CWmpEventSink::SendWithContext(uint32_t id, WPARAM wParam) const {
    // CWmpRenderer gives its own window as the context, so the receiver can tell which renderer a
    // message comes from.
    SendMessage(m_target, {.id = id, .wParam = wParam, .lParam = LPARAM(m_context)});
}

}  // namespace qel::control
