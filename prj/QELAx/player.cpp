/*
 * Directs the engine and the renderer so that one play replaces another. A new play first goes
 * through Stop(), which also renumbers m_play, so that statuses of the earlier play are no longer
 * current.
 */
#include "prj/QELAx/player.h"

#include "prj/QELAx/play_url.h"

namespace qel::control {

CPlayer::~CPlayer() {
    // The renderer goes first, as it may still be reading the stream that the engine serves.
    if (m_renderer) {
        m_renderer->Stop();
        m_renderer->Destroy();
    }
    if (m_engine) m_engine->StopThreads();
}

HRESULT CPlayer::Init(HWND owner, RendererKind kind) {
    m_renderer = MakeRenderer(kind);
    // A renderer without a window is dropped, so a non-null m_renderer has had its window created.
    if (m_renderer && m_renderer->Create(owner) == HWND{}) m_renderer.reset();
    return m_renderer ? S_OK : E_FAIL;
}

engine::StartResult CPlayer::CreateEngine(const Deployment::Engine& settings, HWND statusWindow,
                                          const engine::PeerId& peerId, bool upnpWanted, uint16_t port) {
    m_statusWindow = statusWindow;
    m_engine = std::make_unique<engine::CStreamEngine>(settings);
    m_engine->SetWindow(statusWindow);
    m_engine->SetPeerId(peerId);
    m_engine->SetUpnpEnabled(upnpWanted);
    m_engine->SetEnginePort(port);
    return m_engine->Start();
}

HRESULT CPlayer::PlayUrl(const std::string& url, PlayMode mode, StopEngine stopEngine, uint64_t userValue) {
    if (!IsEngineStarted()) return E_FAIL;
    if (mode == PlayMode::Direct) return PlayDirect(url, stopEngine);
    if (url.starts_with(kPeerScheme)) return PlayThroughEngine(url, stopEngine, userValue);
    // No Stop() here: m_play keeps its number, so statuses of the engine's present play stay
    // current.
    if (url.starts_with("http://127.0.0.1")) return m_renderer->Play(url);
    return S_OK;
}

HRESULT CPlayer::PlayDirect(const std::string& url, StopEngine stopEngine) {
    if (Failed(Stop(stopEngine))) return E_FAIL;
    if (const HRESULT result = m_renderer->Play(url); Failed(result)) return result;
    // Carries the number that Stop() has just set, so it goes stale with the next stop or play.
    PostStatus(engine::StatusCode::Connecting);
    return S_OK;
}

HRESULT CPlayer::PlayThroughEngine(const std::string& url, StopEngine stopEngine, uint64_t userValue) {
    if (Failed(Stop(stopEngine))) return E_FAIL;
    m_engine->SetChannelUrl(url);
    // Split into low and high halves: 0x0000000100000002 is passed as 2 and 1.
    m_engine->SetUserValue(uint32_t(userValue), uint32_t(userValue >> 32));
    if (!m_engine->Play()) return E_FAIL;
    m_play = m_engine->PlayNumber();
    return S_OK;
}

HRESULT CPlayer::Stop(StopEngine stopEngine) {
    if (const HRESULT result = m_renderer->Stop(); Failed(result)) return result;
    // Unsigned wrap-around is intended: the first stop gives 4294967295, the next 4294967294, far
    // from the engine's numbers.
    m_play = --m_lastStop;
    return !IsEngineStarted() || stopEngine == StopEngine::No || m_engine->StopThreads() ? S_OK : E_FAIL;
}

HRESULT CPlayer::Refresh() {
    if (IsEngineStarted() && !m_engine->RefreshStatus()) return E_FAIL;
    return m_renderer->Refresh();
}

void CPlayer::PostStatus(engine::StatusCode code) const {
    engine::PostStreamStatus(m_statusWindow, {.code = code, .play = m_play});
}

}  // namespace qel::control
