// What the control shows. The video area holds the renderer or the cover window; the strip under it holds the status
// bar's page or the control's own progress box and text, and always the logo.
#include "prj/QELAx/control.h"
#include "prj/QELAx/status_texts.h"

namespace qel::control {
namespace {

constexpr ui::Color kBlue{0x009CE6};
constexpr int kFontPadding = 8;
constexpr int kMargin = 2;
constexpr int kProgressBoxRight = 110;
constexpr int kProgressScale = 110;  // so a full buffer doesn't quite fill the box

constexpr std::string_view kLogo = R"(<svg xmlns="http://www.w3.org/2000/svg" width="44" height="18">
  <g fill="none" stroke="#009CE6" stroke-width="2" stroke-linecap="round">
    <circle cx="12" cy="9" r="6.5"/>
    <path d="M16.5 13.5 19 16 M23.5 11h8a4 4.2 0 1 0-1.2 3.2 M36 3v12.5"/>
  </g>
  <path d="M10 5.8v6.4L15.4 9z" fill="#FFFFFF"/>
</svg>)";

Size SizeOf(const std::optional<ui::Image>& image) {
    return image ? image->GetSize() : Size{};
}

Rect BottomStrip(const Rect& bounds, int height) {
    return {bounds.x, bounds.Bottom() - height, bounds.width, height};
}

}  // namespace

void CQELAxCtrl::LoadLogoAndFont() {
    m_hLogoBitmap = ui::Image::Decode(kLogo);
    m_hStatusFont = ui::Font::Desktop();
    if (m_bShowStatus) m_nStatusBarHeight = m_hStatusFont->Height() + kFontPadding;
}

HRESULT CQELAxCtrl::OnDraw(const ui::Canvas& canvas, const Rect& bounds) {
    if (!m_bShowStatus || !m_hStatusFont) return S_OK;
    const Rect strip = BottomStrip(bounds, m_nStatusBarHeight);
    if (m_bActive) {
        DrawStatusStrip(canvas, strip);
    } else {
        // Nothing of the player it was may show through the message, whatever brought a window back.
        ui::HideWindow(m_CoverWindow.Handle());
        ui::HideWindow(m_StatusBar.Handle());
        canvas.Fill(bounds, ui::Color::Black);
        canvas.DrawText(text::kOnePlayer, bounds, *m_hStatusFont, kBlue, ui::TextLayout::WrappedCentred);
    }
    if (m_hLogoBitmap) {
        const Size logo = m_hLogoBitmap->GetSize();
        canvas.DrawImage(*m_hLogoBitmap, {strip.Right() - logo.width, strip.y + (strip.height - logo.height) / 2});
    }
    return S_OK;
}

void CQELAxCtrl::DrawStatusStrip(const ui::Canvas& canvas, const Rect& strip) const {
    canvas.Fill(strip, ui::Color::Black);
    Rect line = Rect{strip.x, strip.y, strip.width - SizeOf(m_hLogoBitmap).width, strip.height}.Shrunk(kMargin);
    if (m_bDrawStatusText) {
        const Rect box{line.x, line.y, std::min(line.Right(), kProgressBoxRight) - line.x, line.height};
        canvas.Frame(box, kBlue);
        canvas.Fill({box.x, box.y, box.width * int(m_nBufferPercent) / kProgressScale, box.height}, kBlue);
        line = {box.Right() + kMargin, line.y, line.Right() - box.Right() - kMargin, line.height};
    }
    canvas.DrawText(m_strStatus, line, *m_hStatusFont, kBlue, ui::TextLayout::SingleLine);
}

LRESULT CQELAxCtrl::OnSize(Size size) {
    if (!m_pPlayer) return -1;
    const Rect video{0, 0, size.width, size.height - m_nStatusBarHeight};
    ui::MoveWindow(m_pPlayer->GetWindow(), video);
    ui::MoveWindow(m_CoverWindow.Handle(), video);
    ui::MoveWindow(m_StatusBar.Handle(), StatusBarRect());
    return 0;
}

Rect CQELAxCtrl::StatusBarRect() const {
    Rect bar = BottomStrip(ui::GetClientRect(Handle()), m_nStatusBarHeight);
    bar.width -= SizeOf(m_hLogoBitmap).width;
    return bar;
}

void CQELAxCtrl::LayoutStatusBar(bool show) {
    const HWND bar = m_StatusBar.Handle();
    if (!show) return ui::HideWindow(bar);
    ui::MoveWindow(bar, StatusBarRect());
    ui::BringWindowToTop(bar);
    ui::ShowWindow(bar);
}

void CQELAxCtrl::CoverVideo(bool cover) {
    const HWND coverWindow = m_CoverWindow.Handle();
    if (!m_pPlayer) return ui::HideWindow(coverWindow);
    const HWND video = m_pPlayer->GetWindow();
    m_bCovered = cover;
    ApplyMute();
    if (cover) {
        ui::MoveWindow(coverWindow, ui::GetClientRect(video));
        ui::BringWindowToTop(coverWindow);
    }
    ui::ShowWindow(cover ? coverWindow : video);
    ui::HideWindow(cover ? video : coverWindow);
}

void CQELAxCtrl::ApplyMute() {
    if (m_bMute || m_bCovered) {
        m_pPlayer->Mute();
    } else {
        m_pPlayer->Unmute();
    }
}

// The welcome page takes the start ad's place in the hidden cover window, which also ends a video ad.
void CQELAxCtrl::RevealProgramme() {
    CoverVideo(false);
    m_CoverWindow.ShowWelcomePage();
    LayoutStatusBar(true);
    m_bDrawStatusText = false;
    ui::InvalidateWindow(Handle());
}

void CQELAxCtrl::ShowWelcome(std::string_view status) {
    EndStartAd();  // or its timer would bring back the stopped channel's status bar
    m_CoverWindow.ShowWelcomePage();
    LayoutStatusBar(false);
    CoverVideo(false);
    ResetProgress();
    ShowStatusText(status);
    m_nCurrentChannel = kNoChannel;
}

void CQELAxCtrl::ShowStatusText(std::string_view status) {
    m_strStatus = status;
    ui::InvalidateWindow(Handle());
}

void CQELAxCtrl::ResetProgress() {
    m_bDrawStatusText = true;
    m_nBufferPercent = 0;
}

}  // namespace qel::control
