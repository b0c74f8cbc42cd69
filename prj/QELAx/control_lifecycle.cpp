// The control's message map, and how the system comes up and goes down.
#include "common/app_environment.h"
#include "localserver/master_instance.h"
#include "platform/os/log.h"
#include "platform/os/product.h"
#include "prj/QELAx/control.h"
#include "prj/QELAx/status_texts.h"

namespace qel::control {
namespace {

constexpr uint32_t kAnsweredWithoutEffect = 0x8401;
constexpr int32_t kInitialVolume = 50;

}  // namespace

CQELAxCtrl::CQELAxCtrl() : Extends(kClsid, com::kSafeForPages) {
    Persist("StreamPort", m_nStreamPort);
}

// OnDestroy leaves the workers running, so they are stopped here at the latest. The master thread
// captures this and must end before the members go.
CQELAxCtrl::~CQELAxCtrl() {
    StopWorkers();
}

LRESULT CQELAxCtrl::ProcessWindowMessage(const Message& message) {
    switch (message.id) {
        // Only Failed refuses the window. An idle control keeps its window, because it has to show
        // the message about the other player.
        case WM_CREATE: return OnCreate() == Creation::Failed ? kRefuseCreation : 0;
        case WM_SIZE: return OnSize(ui::SizeOf(message));
        case channels::UPDATE_CHANNEL_DELETED:
        case channels::UPDATE_LIST_LOADED: return OnUpdateEvent(message);
        case engine::WM_STREAM_STATUS: {
            // A message without the payload still counts: its status code is then taken from
            // wParam.
            const auto* status = message.Payload<engine::StreamStatus>();
            return OnStreamStatus(status != nullptr ? *status
                                                    : engine::StreamStatus{engine::StatusCode(message.wParam)});
        }
        case WM_DESTROY: OnDestroy(); break;
        case WM_TIMER: OnTimer(message.wParam); break;
        case WM_WMP_PLAYSTATE: OnWmpPlayState(PlayReport::Unpack(message.wParam)); break;
        case WM_WMP_OPENSTATE: OnWmpOpenState(media::OpenState(message.wParam)); break;
        case WM_WMP_MEDIAERROR: OnWmpMediaError(message.wParam); break;
        case WM_OTHER_PLAYER: OnOtherPlayer(); break;
        // This one is answered with 0 and kept from the base class.
        case kAnsweredWithoutEffect: break;
        default: return Control::ProcessWindowMessage(message);
    }
    return 0;
}

// Failed, Idle and Running are the three ways out. The font is loaded before the section is
// claimed, since OnDraw needs it for the idle message. Player, services and thread come after the
// claim, so an idle control starts none of them.
CQELAxCtrl::Creation CQELAxCtrl::OnCreate() {
    m_nCurrentChannel = kNoChannel;
    if (!LoadSettings()) return Creation::Failed;
    LoadLogoAndFont();
    CreateBrowserWindows();
    if (const Creation claim = ClaimOnePlayerSection(); claim != Creation::Running) return claim;

    // The directory has to be filled before the steps below take their server addresses from it.
    LoadServiceLocation(m_ServiceDirectory, m_deployment, m_strCommonDataDir);  // on failure the defaults stand
    if (!CreatePlayer() || !TakeServiceAddresses() || !SetUpChannelService() || !StartUpdateManager()) {
        return Creation::Failed;
    }
    // The thread starts last, because its callback uses m_pUpdateManager without a check.
    StartMasterInstanceThread();
    return Creation::Running;
}

bool CQELAxCtrl::LoadSettings() {
    try {
        m_deployment = LoadDeployment();
    } catch (const DeploymentError& error) {
        LogError("CQELAxCtrl::OnCreate - {}", error.what());
        return false;
    }
    const CAppEnvironment& environment = CAppEnvironment::GetInstance();
    m_strUserDataDir = environment.GetUserDataDir();
    m_strCommonDataDir = environment.GetCommonDataDir();
    m_strLanguage = environment.GetLanguage();
    // The peer id needs the service key and both data folders, so it is loaded after them.
    LoadPeerId();
    return !m_strUserDataDir.empty() && !m_strCommonDataDir.empty();
}

void CQELAxCtrl::LoadPeerId() {
    CPeerIdStore store(m_deployment.keys.service);
    store.SetLocations(kAppRegistryKey, m_strCommonDataDir, m_strUserDataDir,
                       CAppEnvironment::GetInstance().GetInstallDir());
    // Any result but 0 leads to a new id.
    if (store.Load() != 0) {
        store.Generate();
        store.Save();  // an id that can't be kept still serves this run
    }
    m_peerId = store.GetId();
}

void CQELAxCtrl::CreateBrowserWindows() {
    const Rect area = ui::GetClientRect(Handle());
    // Both browser windows start hidden over the whole client area. OnSize gives them their places
    // once there is a player, and CoverVideo and LayoutStatusBar show them.
    ui::HideWindow(m_CoverWindow.Create(Handle(), area, m_deployment.pages.home));
    m_CoverWindow.ShowWelcomePage();
    ui::HideWindow(m_StatusBar.Create(Handle(), area, m_deployment.pages.home));
    m_StatusBar.OpenLinksOutside();
}

CQELAxCtrl::Creation CQELAxCtrl::ClaimOnePlayerSection() {
    CSharedInstanceMemory section;
    if (!section.IsOpen()) return Creation::Failed;
    // A section that was already there belongs to another player. The local handle is then let go
    // on return, so an idle control doesn't hold the section itself.
    if (!section.Created()) {
        m_strStatus = text::kOnePlayer;
        m_bActive = false;
        return Creation::Idle;
    }
    section.WriteOwner(Handle(), m_peerId, SystemClock().WallSeconds());
    // Keeping the section in the member holds the claim until StopWorkers resets it.
    m_pSharedMemory = std::move(section);
    return Creation::Running;
}

// An engine that doesn't start is no failure here: it says so in the status strip.
bool CQELAxCtrl::CreatePlayer() {
    auto player = std::make_unique<CPlayer>();
    if (Failed(player->Init(Handle(), RendererKind::Wmp))) return false;
    player->CreateEngine(m_deployment.engine, Handle(), m_peerId, /*upnpWanted=*/true, m_nStreamPort);
    player->SetVolume(kInitialVolume);
    // The member is set only when the player is complete, so a failed Init leaves it null.
    // Statuses that arrive before this line skip the IsCurrent test in OnStreamStatus.
    m_pPlayer = std::move(player);
    return true;
}

bool CQELAxCtrl::TakeServiceAddresses() {
    CUserServiceInfo::GetInstance().SetAddresses(m_ServiceDirectory.GetArray(service::kUser));
    if (!m_StopAddressList.AddFromArray(m_ServiceDirectory.GetArray(service::kStreamChannelStop))) return false;
    // This takes the first address of the rotation. NotifyStreamStop moves on only when a server
    // doesn't take its notice.
    m_pStopAddress = m_StopAddressList.Next();
    m_pStreamChannelRecord = m_ServiceDirectory.GetServiceAddress(service::kStreamChannel);
    // CatalogueUrl uses this record without a check, so creation fails here if there is none.
    return m_pStreamChannelRecord != nullptr;
}

bool CQELAxCtrl::StartUpdateManager() {
    m_Listener.SetName("qelPlayerListener");
    m_Listener.SetTarget(Handle(), CWindowMessageListener::Mode::Send);
    m_pUpdateManager = std::make_unique<ads::CUpdateManager>();
    // The manager is given a pointer to m_Listener, so name and target are set first. An answer of
    // 0 means success.
    return m_pUpdateManager->Init(&m_Listener, m_ServiceDirectory.Country(), m_ServiceDirectory.GetArray(service::kAd),
                                  m_ServiceDirectory.GetArray(service::kDown), m_strUserDataDir,
                                  m_strCommonDataDir) == 0;
}

void CQELAxCtrl::StartMasterInstanceThread() {
    m_pInstanceManager = std::make_unique<localserver::CInstanceManager>();
    // Folder and settings are copied for the thread, but both managers are reached through this.
    // They must therefore outlive the thread.
    m_hMasterThread.Start("master", [this, folder = m_strUserDataDir, settings = m_deployment](std::stop_token stop) {
        const auto startUpdateCycle = [this] { m_pUpdateManager->Start(); };
        localserver::MasterInstanceThread(*m_pInstanceManager, startUpdateCycle, folder, settings, stop);
    });
}

void CQELAxCtrl::OnDestroy() {
    DestroyPlayer();
    m_hStatusFont.reset();
    m_hLogoBitmap.reset();
}

void CQELAxCtrl::OnOtherPlayer() {
    // The player goes before the workers: StopPlayback looks up the channel in the updater to
    // decide whether a stop notice is due.
    DestroyPlayer();
    m_bActive = false;
    StopWorkers();
    // With no player left, this only hides the cover window.
    CoverVideo(false);
    LayoutStatusBar(false);
    ShowStatusText(text::kOnePlayer);
}

void CQELAxCtrl::DestroyPlayer() {
    if (!m_pPlayer) return;
    // Playback is stopped while m_pPlayer is still set, since StopPlayback stops the engine
    // through it.
    StopPlayback();
    EndStartAd();
    m_pPlayer.reset();
}

// The master-instance thread goes first, since it uses the two managers. The section goes last: the next player may
// start only when this one has left the data folders alone.
void CQELAxCtrl::StopWorkers() {
    m_hMasterThread.Stop();
    m_pInstanceManager.reset();
    m_pUpdateManager.reset();
    m_pChannelUpdater.reset();
    m_pSharedMemory.reset();
}

}  // namespace qel::control
