// The properties and the small methods of the script interface.
#include <fmt/core.h>

#include "platform/os/product.h"
#include "platform/ui/message_box.h"
#include "prj/QELAx/control.h"

namespace qel::control {
namespace {

constexpr auto kRefreshInterval = 5s;

}  // namespace

HRESULT CQELAxCtrl::AboutBox() {
    ui::ShowMessageBox(Handle(), "About Qel",
                       fmt::format("Qel Streaming Player\nVersion {}, build {}\nCopyright © 2026 {}", kAppVersion,
                                   kBuildNumber, kMakerName));
    return S_OK;
}

HRESULT CQELAxCtrl::Refresh() {
    const Milliseconds now = SystemClock().Ticks();
    // The first call always gets through, because m_dwLastRefresh is still empty. After that, a
    // call less than 5 s after the last accepted one is dropped but still answers S_OK. Dropped
    // calls don't move the time: with calls at 0, 3 and 6 s, the one at 6 s goes through.
    if (!m_pPlayer || (m_dwLastRefresh && now - *m_dwLastRefresh < kRefreshInterval)) return S_OK;
    m_dwLastRefresh = now;
    m_pPlayer->Refresh();
    return S_OK;
}

HRESULT CQELAxCtrl::get_Mute(bool* pVal) {
    return Give(pVal, m_bMute);
}

HRESULT CQELAxCtrl::put_Mute(bool value) {
    // ApplyMute uses m_pPlayer without a check, so this test must stay ahead of it. Without a
    // player the value isn't kept either.
    if (!m_pPlayer || value == m_bMute) return S_OK;
    m_bMute = value;
    // While the cover window is up, switching mute off stays silent until the video is uncovered.
    ApplyMute();
    return S_OK;
}

HRESULT CQELAxCtrl::get_Volume(int32_t* pVal) {
    return Give(pVal, m_pPlayer ? m_pPlayer->GetVolume() : 0);
}

HRESULT CQELAxCtrl::put_Volume(int32_t value) {
    // Without a player the value is dropped, and a later CreatePlayer starts at kInitialVolume.
    return m_pPlayer ? m_pPlayer->SetVolume(value) : S_OK;
}

HRESULT CQELAxCtrl::get_ShowStatus(bool* pVal) {
    return Give(pVal, m_bShowStatus);
}

// It shows at the next layout.
HRESULT CQELAxCtrl::put_ShowStatus(bool value) {
    m_bShowStatus = value;
    // With height 0, OnSize gives the video the whole client area.
    m_nStatusBarHeight = value ? kDefaultStatusBarHeight : 0;
    return S_OK;
}

HRESULT CQELAxCtrl::get_StreamPort(uint16_t* pVal) {
    return Give(pVal, m_nStreamPort);
}

// The engine takes its port when the window is created, so only a <param> has any effect on it.
HRESULT CQELAxCtrl::put_StreamPort(uint16_t value) {
    // Zero leaves the earlier port in place and still answers S_OK.
    if (value != 0) m_nStreamPort = value;
    return S_OK;
}

HRESULT CQELAxCtrl::get_FullScreen(bool* pVal) {
    return Give(pVal, m_pPlayer && m_pPlayer->IsFullScreen());
}

HRESULT CQELAxCtrl::put_FullScreen(bool value) {
    if (m_pPlayer) m_pPlayer->SetFullScreen(value);
    return S_OK;
}

HRESULT CQELAxCtrl::get_IsStreaming(bool* pVal) {
    return Give(pVal, m_pPlayer && m_pPlayer->IsStreaming());
}

HRESULT CQELAxCtrl::get_BuildVerNum(int32_t* pVal) {
    return Give(pVal, kBuildNumber);
}

}  // namespace qel::control
