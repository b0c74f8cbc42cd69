// The whole system as a viewer meets it: the control in a page in qelhost, and the stand-in operator behind it.
#pragma once

#include "tests/support/hosted_page.h"
#include "tools/qelnet/lineup.h"
#include "tools/qelnet/operator.h"

namespace qel::test {

inline constexpr Size kPlayerSize{480, 290};

// The element of a control with that id.
std::string PlayerElement(std::string_view id, std::string_view parameters = "");

// The control's own drawing, compared with the same text drawn here.
[[nodiscard]] testing::AssertionResult ShowsStatus(const Rect& control, std::string_view text);
[[nodiscard]] testing::AssertionResult ShowsOnePlayerMessage(const Rect& control);
// A picture of many colours, which the flat cards of the ads are not, that keeps changing.
[[nodiscard]] testing::AssertionResult ShowsLivePicture(const Rect& video);

Rect VideoArea(const Rect& control);
// Without the logo's corner.
Rect StatusStrip(const Rect& control);

class Television : public testing::Test {
protected:
    Television();

    // Starts the operator, unless it runs, and opens a page whose control is `tv`.
    void TurnOn(std::string_view parameters = "");
    void OpenPage(const std::string& body);
    // Until the player knows the channels and the peer services.
    void WaitForCatalogue();
    void WaitForAds();

    std::string Evaluate(const std::string& script) { return page->Evaluate(script); }
    // "ok", or what it threw.
    std::string Call(const std::string& script) { return Evaluate(script + "; 'ok'"); }
    [[nodiscard]] testing::AssertionResult ShowsStatus(std::string_view text) const {
        return test::ShowsStatus(tv, text);
    }
    [[nodiscard]] testing::AssertionResult ShowsProgramme() const { return ShowsLivePicture(VideoArea(tv)); }
    [[nodiscard]] testing::AssertionResult ShowsWelcome(std::string_view status);
    size_t Viewers(uint32_t channel) { return station->PeerService().Viewers(qelnet::StreamIdOf(channel)).size(); }

    qelnet::Options options{
        .root = Root(), .channelRefresh = 1s, .startAds = qelnet::StartAds::None, .sources = {.channels = 1}};
    std::optional<qelnet::Operator> station;
    std::optional<HostedPage> page;
    Rect tv;
};

}  // namespace qel::test
