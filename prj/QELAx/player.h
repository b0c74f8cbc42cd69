// Both halves of playback behind one object: the engine, which serves a channel's stream on a local port, and the
// renderer, which plays a URL. The control's thread only.
#pragma once

#include "engine/spsc/stream_engine.h"
#include "prj/QELAx/media_renderer.h"

namespace qel::control {

enum class PlayMode {
    ByScheme = 0,  // "qelp://" to the engine, "http://127.0.0.1" to the renderer, and anything else nowhere
    Direct = 1,    // any URL to the renderer
};

enum class StopEngine : bool { No, Yes };

class CPlayer {
public:
    ~CPlayer();

    // All else needs this to have succeeded.
    HRESULT Init(HWND owner, RendererKind kind);
    // Blocks while the engine starts. After a failure no URL plays. Port 0 leaves the choice to the engine.
    engine::StartResult CreateEngine(const Deployment::Engine& settings, HWND statusWindow,
                                     const engine::PeerId& peerId, bool upnpWanted, uint16_t port);

    HRESULT PlayUrl(const std::string& url, PlayMode mode, StopEngine stopEngine, uint64_t userValue = 0);
    HRESULT Stop(StopEngine stopEngine);
    HRESULT Refresh();
    bool IsStreaming() const { return IsEngineStarted() && m_engine->IsStreaming(); }

    // Statuses are posted, so one may arrive when its play has been stopped or replaced.
    bool IsCurrent(const engine::StreamStatus& status) const { return status.play == 0 || status.play == m_play; }
    void PostStatus(engine::StatusCode code) const;

    HRESULT Mute() { return m_renderer->Mute(); }
    HRESULT Unmute() { return m_renderer->Unmute(); }
    HWND GetWindow() { return m_renderer->GetWindow(); }
    int32_t GetVolume() { return m_renderer->GetVolume(); }
    HRESULT SetVolume(int32_t volume) { return m_renderer->SetVolume(volume); }
    bool IsPlaying() { return m_renderer->IsPlaying(); }
    HRESULT SetFullScreen(bool fullScreen) { return m_renderer->SetFullScreen(fullScreen); }
    bool IsFullScreen() { return m_renderer->IsFullScreen(); }

private:
    bool IsEngineStarted() const { return m_engine && m_engine->IsStarted(); }
    HRESULT PlayDirect(const std::string& url, StopEngine stopEngine);
    HRESULT PlayThroughEngine(const std::string& url, StopEngine stopEngine, uint64_t userValue);

    HWND m_statusWindow{};
    std::unique_ptr<engine::CStreamEngine> m_engine;
    std::unique_ptr<IMediaRenderer> m_renderer;

    // The engine numbers its plays upwards from 1. The time after each stop gets a number too, counted downwards.
    uint32_t m_play = 0;
    uint32_t m_lastStop = 0;
};

}  // namespace qel::control
