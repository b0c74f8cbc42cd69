// How the control follows a play: the engine's statuses, the media player's events and the two timers.
#include "engine/spmsg/broker_messages.h"
#include "prj/QELAx/control.h"
#include "prj/QELAx/status_texts.h"

namespace qel::control {

using engine::StatusCode;
using engine::StreamEndInfo;

// Statuses that don't belong to the current play are dropped, so a late one can't overwrite the
// new channel's text. Most codes only change the text; StreamReady leads on to the media player,
// and Ended decides what is shown next.
LRESULT CQELAxCtrl::OnStreamStatus(const engine::StreamStatus& status) {
    if (m_pPlayer && !m_pPlayer->IsCurrent(status)) return 0;
    switch (status.code) {
        case StatusCode::Starting: ShowStatusText(text::kStarting); break;
        case StatusCode::EngineReady: ShowStatusText(text::kReady); break;
        case StatusCode::Connecting: ShowStatusText(text::kConnecting); break;
        case StatusCode::StartFailed: ShowStatusText(text::kStartFailed); break;
        case StatusCode::MediaError: ShowStatusText(text::kCannotConnect); break;
        case StatusCode::Buffering:
        case StatusCode::Playing:
            if (const auto* record = std::get_if<engine::spstatus>(&status.argument)) {
                // The fill is stored before the text, whose redraw shows both. Without a record in
                // the argument, neither changes.
                m_nBufferPercent = record->bufferFill;
                ShowStatusText(text::kBuffering);
            }
            break;
        case StatusCode::StreamReady:
            if (const auto* localUrl = std::get_if<std::string>(&status.argument)) OnStreamReady(*localUrl);
            break;
        case StatusCode::Ended: return OnStreamEnded(std::get_if<StreamEndInfo>(&status.argument));
    }
    return 0;
}

// The media player gets the local server's playlist, which wraps the stream in ad breaks. Without a catalogue record or
// without that server it opens the engine's port itself.
void CQELAxCtrl::OnStreamReady(std::string_view localUrl) {
    const auto stream = LocalStream::Parse(localUrl);
    const channels::ChannelRef record = FindChannel(m_nCurrentChannel);
    // A missing record is fine for direct play or before the first list. Otherwise the channel has
    // left the catalogue and nothing is opened.
    if (!stream || (!record && !m_bDirectPlay && !m_bFirstListPending)) return;

    std::string url = stream->DirectUrl();
    // Port 0 means there is no local server to ask, so the direct URL stands.
    if (const uint16_t serverPort = record ? m_pInstanceManager->GetPort() : 0) {
        const Audience audience =
            AudienceOf(m_nCurrentChannel, m_pChannelUpdater->GetChannelGroups(record->id), record->language);
        url = MainPlaylistUrl(serverPort, *stream, audience, (record->adFlag & channels::kAdFlagAdBreaks) != 0);
    }
    PlayWithWatchdog(url, /*watchdog=*/false);
}

LRESULT CQELAxCtrl::OnStreamEnded(const StreamEndInfo* end) {
    if (end == nullptr || !m_pPlayer) {
        ResetProgress();
        ShowStatusText(text::kStopped);
        return -1;
    }
    DisarmWatchdog();
    // The flags are compared as a whole, so an end that carries any further flag doesn't count.
    const bool byItself = end->flags == StreamEndInfo::kEndedByItself;
    const bool notSubscribed = byItself && end->error == engine::kDenyNotSubscribed;
    const bool noBroker = byItself && end->error == engine::kErrorNoBroker;
    // This error counts whoever ended the stream, and its text wins over the others.
    const bool noSuchChannel = end->error == engine::kDenyNoSuchChannel;
    const auto status = noSuchChannel ? text::kNoSuchChannel : notSubscribed ? text::kNotSubscribed : text::kStopped;

    // This comes before ShowWelcome, which clears the channel number that StopPlayback needs.
    if (notSubscribed || noBroker) StopPlayback();
    if (noBroker) m_pChannelUpdater->NextPeerService();
    // The welcome page waits until both the engine and the media player are done.
    if (byItself && !m_pPlayer->IsStreaming() && !m_pPlayer->IsPlaying()) {
        ShowWelcome(status);
    } else {  // the media player still plays out what it holds
        if (!noSuchChannel) ResetProgress();
        ShowStatusText(status);
    }
    return 0;
}

void CQELAxCtrl::OnWmpPlayState(PlayReport report) {
    if (!m_pPlayer) return;
    // The mute is repeated at each report while the cover is up, so the programme isn't heard
    // under the ad.
    if (m_bCovered) m_pPlayer->Mute();
    if (report.state != media::PlayState::Playing || !report.bufferingDone) return;

    DisarmWatchdog();
    // The flag is cleared even when the ad is still showing, which tells OnTimer that the
    // programme already plays. Only the first report after a start can reveal it.
    if (std::exchange(m_bUncoverOnPlay, false) && !m_bStartAdShowing) RevealProgramme();
    ApplyMute();
    ui::InvalidateWindow(Handle());
}

void CQELAxCtrl::OnWmpOpenState(media::OpenState state) {
    using enum media::OpenState;
    // The media player forgets its mute with new media.
    if ((state == PlaylistChanged || state == MediaOpening) && m_pPlayer && m_bMute) m_pPlayer->Mute();
    if (state == BeginCodecAcquisition) {
        // This state is handled as if the stream had ended by itself.
        const StreamEndInfo end{.flags = StreamEndInfo::kEndedByItself};
        OnStreamEnded(&end);
    }
}

// On a peer-to-peer channel it is the engine that says when all is lost.
void CQELAxCtrl::OnWmpMediaError(WPARAM reason) {
    if (reason != 0 || !m_pPlayer || !IsStreamChannel(m_nCurrentChannel)) return;
    // The stop notice needs the channel number, so playback stops before ShowWelcome clears it.
    StopPlayback();
    m_pPlayer->PostStatus(StatusCode::MediaError);
    ShowWelcome(text::kStopped);
}

void CQELAxCtrl::OnTimer(WPARAM timer) {
    if (timer == kWatchdogTimer) Refresh();
    if (timer == kStartAdTimer) {
        EndStartAd();
        // Whichever comes last reveals the programme. If a 10 s ad is running and play begins at 3
        // s, the flag is clear at 10 s and the video is shown here. If play begins at 12 s, the
        // cover stays and OnWmpPlayState lifts it.
        if (!m_bUncoverOnPlay) RevealProgramme();
    }
}

}  // namespace qel::control
