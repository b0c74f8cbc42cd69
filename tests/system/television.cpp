/*
 * Judges the player by what is on the screen, and prepares the operator and the page that it
 * needs. Expected texts are drawn here with the desktop font and compared with a region of the
 * screen, while a live programme is recognised by its many colours and its changes from shot to
 * shot. The geometry helpers split a control into video and status strip, and the checks use them
 * to find their regions. The fixture's constructor comes first, since drawing needs the display
 * and the page needs the registered module. After that the operator must exist before anything
 * waits for the catalogue.
 */
#include "tests/system/television.h"

#include <fmt/core.h>

#include <set>

#include "ads/database/db_operator.h"
#include "platform/os/folders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/toolkit.h"
#include "tools/qelnet/ad_service.h"

namespace qel::test {
namespace {

constexpr Rgb kBlue = 0x009CE6;
constexpr Rgb kUndecoded = 0x808080;
constexpr int kLogoWidth = 44;

int StripHeight() {
    // The strip follows the desktop font, so nothing may assume a fixed height. With a font 16
    // high it takes 24, and a control 290 high keeps 266 for the video.
    return ui::Font::Desktop().Height() + 8;
}

// On a surface of the display's own, where glyphs are placed and smoothed as they are in a window.
Picture Draw(std::string_view text, Size size, ui::TextLayout layout) {
    const ui::Font font = ui::Font::Desktop();
    // GDK clears such a surface, and without an alpha channel that means black. ShowsText counts
    // on this background.
    const std::unique_ptr<cairo_surface_t, DeleteWith<cairo_surface_destroy>> surface(
        gdk_window_create_similar_surface(gdk_get_default_root_window(), CAIRO_CONTENT_COLOR, size.width, size.height));
    const std::unique_ptr<cairo_t, DeleteWith<cairo_destroy>> context(cairo_create(surface.get()));
    ui::Canvas(context.get()).DrawText(text, {0, 0, size.width, size.height}, font, ui::Color{kBlue}, layout);

    cairo_surface_t* image = cairo_surface_map_to_image(surface.get(), nullptr);
    const auto* pixels = reinterpret_cast<const Rgb*>(cairo_image_surface_get_data(image));
    // The pixels are copied before the unmapping, after which the mapped image may no longer be
    // read. The rows are taken as lying one after another without gaps.
    Picture picture{size, {pixels, pixels + size.width * size.height}};
    cairo_surface_unmap_image(surface.get(), image);
    return picture;
}

testing::AssertionResult ShowsText(const Rect& region, const Picture& text) {
    // The tolerance grows with the part of the picture that isn't background: text covering 10 %
    // allows a difference of 0.005. A fixed limit could let a short text go missing on a wide
    // line.
    const double ink = 1 - text.ShareOf(0x000000);
    return Shows(region, [&](const Picture& shown) { return shown.DifferenceFrom(text) < ink / 20; });
}

// Judging every pixel would take the cores from the player, above all under a sanitizer.
Picture Thinned(const Picture& picture) {
    constexpr int kStep = 4;
    // The division drops the remainder, so x * kStep stays inside the picture: 480x266 becomes
    // 120x66, a sixteenth of the pixels.
    Picture thinned{{picture.size.width / kStep, picture.size.height / kStep}};
    for (int y = 0; y < thinned.size.height; ++y) {
        for (int x = 0; x < thinned.size.width; ++x) thinned.pixels.push_back(picture.At(x * kStep, y * kStep));
    }
    return thinned;
}

bool IsColourful(const Picture& picture) {
    std::set<Rgb> colours;
    // Keeps the top three bits of each colour channel, so that slight shades of one colour count
    // once: 0x9F and 0x85 both become 0x80.
    for (const Rgb pixel : picture.pixels) colours.insert(pixel & 0xE0E0E0);
    return colours.size() > 20 && picture.ShareOf(picture.DominantColor()) < 0.6;
}

}  // namespace

std::string PlayerElement(std::string_view id, std::string_view parameters) {
    // The parameters go in as they are, without escaping, so they must be finished HTML. Page
    // scripts reach the control by its id.
    return fmt::format(R"(<object id="{}" classid="clsid:3EA4FA88-E0BE-419A-A732-9B79B87A6ED0" width="{}" )"
                       R"(height="{}">{}</object>)",
                       id, kPlayerSize.width, kPlayerSize.height, parameters);
}

Rect VideoArea(const Rect& control) {
    return {control.x, control.y, control.width, control.height - StripHeight()};
}

Rect StatusStrip(const Rect& control) {
    return {control.x, control.Bottom() - StripHeight(), control.width - kLogoWidth, StripHeight()};
}

testing::AssertionResult ShowsStatus(const Rect& control, std::string_view text) {
    constexpr int kProgressBox = 110;
    Rect line = StatusStrip(control).Shrunk(2);
    // Leaves out the progress box, whose filling changes while a channel starts and would spoil
    // the comparison of the text.
    line = {line.x + kProgressBox, line.y, line.width - kProgressBox, line.height};
    return ShowsText(line, Draw(text, {line.width, line.height}, ui::TextLayout::SingleLine)) << " (" << text << ")";
}

testing::AssertionResult ShowsOnePlayerMessage(const Rect& control) {
    const Picture message = Draw(
        "You can only watch one Qel player at a time.\nPlease stop your other Qel player (it may "
        "be on a web page) before starting a new one.",
        {control.width, control.height}, ui::TextLayout::WrappedCentred);
    // The message is centred in the whole control, so it is laid out at that size and cut
    // afterwards. Laid out in the video area alone, it would sit higher.
    const Rect video = VideoArea(control);
    return ShowsText(video, message.Crop({0, 0, video.width, video.height}));
}

testing::AssertionResult ShowsLivePicture(const Rect& video) {
    std::optional<Picture> last;
    int changes = 0;
    return Shows(video, [&](const Picture& shot) {
        const Picture picture = Thinned(shot);
        // This fails the test even if a later shot is good, because an EXPECT isn't undone by the
        // result of the wait.
        EXPECT_LT(picture.ShareOf(kUndecoded, 8), 0.1) << "the picture began before its first key frame";
        if (!IsColourful(picture)) return false;
        // `last` stays as it was for a shot that hardly differs, so slow changes add up until they
        // count.
        if (last && picture.DifferenceFrom(*last) < 0.001) return false;
        last = picture;
        // The first colourful shot counts too, so four are needed, each different from the one
        // counted before it.
        return ++changes > 3;
    });
}

Television::Television() {
    UseDesktop();
    RegisterModule("QELAx.so");
}

void Television::TurnOn(std::string_view parameters) {
    // Keeps an operator that the test has already started with settings of its own.
    if (!station) station.emplace(options);
    OpenPage(PlayerElement("tv", parameters));
    WaitForCatalogue();
}

void Television::OpenPage(const std::string& body) {
    // emplace destroys the old page before it opens the new one. The body must contain an element
    // with the id "tv".
    page.emplace("<!DOCTYPE html><body>" + body);
    tv = page->Box("tv");
}

void Television::WaitForCatalogue() {
    const size_t ticks = station->Channels().LiveRequestCount();
    // One more request wouldn't show that its answer has been taken in, so a second one is
    // awaited.
    EXPECT_TRUE(WaitUntil([&] { return station->Channels().LiveRequestCount() >= ticks + 2; }));
}

void Television::WaitForAds() {
    const Path folder = AppFolderIn(LocationPath(Location::UserData));
    EXPECT_TRUE(WaitUntil([&] {
        // The database is opened anew for each try and closed after it, as the player is writing
        // to it meanwhile. A failed open or load counts as not ready yet.
        ads::CDBOperator database;
        ads::AdMap stored;
        return database.Open(folder) == 0 && database.LoadAds(ads::AdStatus::Stored, stored) == 0 &&
               stored.size() == qelnet::OfferedAds(options.startAds).size();
    }));
}

testing::AssertionResult Television::ShowsWelcome(std::string_view status) {
    // The first check that fails is returned, so the message tells which part of the welcome
    // screen is missing.
    if (auto shown = ShowsStatus(status); !shown) return shown;
    if (auto dark = Shows(VideoArea(tv), 0x000000, 0.999); !dark) return dark;
    return page->Becomes("tv.IsStreaming", "false");
}

}  // namespace qel::test
