// The control that a page embeds. Creating its window brings the whole system up, and its final release takes it down.
// All of it runs on the container's thread; the workers reach it through window messages. Each group of methods has a
// file of its own.
#pragma once

#include "ads/updater/update_manager.h"
#include "channels/channel_updater.h"
#include "common/service_directory.h"
#include "localserver/instance_manager.h"
#include "platform/ui/control.h"
#include "prj/QELAx/html_window.h"
#include "prj/QELAx/play_url.h"
#include "prj/QELAx/player.h"
#include "prj/QELAx/preload.h"
#include "prj/QELAx/shared_instance_memory.h"
#include "prj/QELAx/type_library.h"
#include "prj/QELAx/urls.h"

namespace qel::control {

// Makes the control give way to another player and stay idle.
inline constexpr uint32_t WM_OTHER_PLAYER = 0x1410;

class CQELAxCtrl : public com::Extends<ui::Control, IQELAxCtrl>, public com::Dispatches<kControlType> {
public:
    static constexpr com::CLSID kClsid = kControlClsid;

    CQELAxCtrl();
    ~CQELAxCtrl() override;

    // control_play.cpp
    HRESULT Play(const com::BSTR& bstrURL) override;
    HRESULT PlayWithKey(const com::BSTR& bstrURL) override { return Play(bstrURL); }
    HRESULT PlayWithNum(int32_t lNum) override;
    HRESULT Stop() override;

    // control_automation.cpp
    HRESULT AboutBox() override;
    HRESULT SignIn(const com::BSTR& /*bstrAccount*/, const com::BSTR& /*bstrPassword*/) override { return S_OK; }
    HRESULT SignOut() override { return S_OK; }
    HRESULT Refresh() override;
    HRESULT get_Mute(bool* pVal) override;
    HRESULT put_Mute(bool value) override;
    HRESULT get_Volume(int32_t* pVal) override;
    HRESULT put_Volume(int32_t value) override;
    HRESULT get_ShowStatus(bool* pVal) override;
    HRESULT put_ShowStatus(bool value) override;
    HRESULT get_StreamPort(uint16_t* pVal) override;
    HRESULT put_StreamPort(uint16_t value) override;
    HRESULT get_FullScreen(bool* pVal) override;
    HRESULT put_FullScreen(bool value) override;
    HRESULT get_IsStreaming(bool* pVal) override;
    HRESULT get_BuildVerNum(int32_t* pVal) override;

private:
    enum class Creation { Failed = -1, Running = 0, Idle = 1 };
    enum Timer : uint32_t { kWatchdogTimer = 6, kStartAdTimer = 9 };

    static constexpr int32_t kNoChannel = -1;
    static constexpr int kDefaultStatusBarHeight = 20;

    // control_lifecycle.cpp
    LRESULT ProcessWindowMessage(const Message& message) override;
    Creation OnCreate();
    bool LoadSettings();
    void LoadPeerId();
    void CreateBrowserWindows();
    Creation ClaimOnePlayerSection();
    bool CreatePlayer();
    bool TakeServiceAddresses();
    bool StartUpdateManager();
    void StartMasterInstanceThread();
    void OnDestroy();
    void OnOtherPlayer();
    void DestroyPlayer();
    void StopWorkers();

    // control_catalogue.cpp
    bool SetUpChannelService();
    LRESULT OnUpdateEvent(const Message& message);
    channels::ChannelRef FindChannel(int32_t id) const;
    bool IsStreamChannel(int32_t id) const;

    // control_play.cpp
    std::optional<ChannelRequest> ParseChannelUrl(std::string_view url) const;
    std::optional<ChannelRequest> RequestByNumber(uint32_t number) const;
    HRESULT StartChannel(const ChannelRequest& request);
    std::string CatalogueUrl(const channels::ChannelInfo& channel) const;
    void PresentStart(int32_t id, const channels::ChannelRef& record, bool fromCatalogue);
    bool StopPlayback();
    bool PlayWithWatchdog(const std::string& url, bool watchdog);
    void DisarmWatchdog();

    // control_status.cpp
    LRESULT OnStreamStatus(const engine::StreamStatus& status);
    void OnStreamReady(std::string_view localUrl);
    LRESULT OnStreamEnded(const engine::StreamEndInfo* end);
    void OnWmpPlayState(PlayReport report);
    void OnWmpOpenState(media::OpenState state);
    void OnWmpMediaError(WPARAM reason);
    void OnTimer(WPARAM timer);

    // control_ads.cpp
    Audience AudienceOf(int32_t channel, std::set<uint32_t> groups, std::u16string language) const;
    PrerollResult StartPreroll(const Audience& audience, bool withAds);
    void EndStartAd();
    std::string TrackUrl(const ServiceAddressInfo& server, int32_t channel, TrackMode mode) const;
    bool NotifyStreamStop(int32_t channel);
    std::string GetMessageServiceUrl(int32_t channel) const;

    // control_drawing.cpp
    void LoadLogoAndFont();
    HRESULT OnDraw(const ui::Canvas& canvas, const Rect& bounds) override;
    void DrawStatusStrip(const ui::Canvas& canvas, const Rect& strip) const;
    LRESULT OnSize(Size size);
    Rect StatusBarRect() const;
    void LayoutStatusBar(bool show);
    void CoverVideo(bool cover);
    void ApplyMute();
    void RevealProgramme();
    void ShowWelcome(std::string_view status);
    void ShowStatusText(std::string_view status);
    void ResetProgress();

    // Settings and identity.
    Deployment m_deployment;
    Path m_strUserDataDir;
    Path m_strCommonDataDir;  // also holds defcfg.xml
    std::string m_strLanguage;
    CPeerIdStore::Id m_peerId{};
    uint16_t m_nStreamPort = 0;  // 0: the engine chooses

    // The operator's services.
    CServiceDirectory m_ServiceDirectory;
    CServiceAddressList m_StopAddressList;
    ServiceRecord m_pStopAddress;  // the stop server that is tried next
    ServiceRecord m_pStreamChannelRecord;

    // What is on the screen.
    CHtmlWindow m_CoverWindow;
    CHtmlWindow m_StatusBar;
    std::optional<ui::Image> m_hLogoBitmap;
    std::optional<ui::Font> m_hStatusFont;
    std::string m_strStatus;
    int m_nStatusBarHeight = kDefaultStatusBarHeight;
    uint32_t m_nBufferPercent = 0;
    bool m_bActive = true;  // false once it has given way to another player
    bool m_bShowStatus = true;
    bool m_bDrawStatusText = true;  // with the progress box
    bool m_bCovered = false;        // the cover window lies over the video, which is hidden and silent

    // The play.
    int32_t m_nCurrentChannel = kNoChannel;
    bool m_bFirstListPending = true;
    bool m_bDirectPlay = false;  // from a full address, without a catalogue record
    bool m_bMute = false;
    bool m_bUncoverOnPlay = false;  // the programme's first picture is still to come
    bool m_bStartAdShowing = false;
    bool m_bWatchdogArmed = false;
    std::optional<Milliseconds> m_dwLastRefresh;

    // The player lives as long as the window, and the rest until the final release.
    std::unique_ptr<CPlayer> m_pPlayer;
    std::optional<CSharedInstanceMemory> m_pSharedMemory;
    CCallbackUpdateListener m_UpdateListener;
    std::unique_ptr<channels::CChannelUpdater> m_pChannelUpdater;
    CWindowMessageListener m_Listener;
    std::unique_ptr<ads::CUpdateManager> m_pUpdateManager;
    std::unique_ptr<localserver::CInstanceManager> m_pInstanceManager;
    Worker m_hMasterThread;
};

}  // namespace qel::control
