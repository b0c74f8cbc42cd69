/*
 * Fetches the start ad's description and turns it into a duration and a page, or into the reason
 * why there is none. RequestPreload() blocks during the transfer and leaves all judging of the
 * text to ParsePreload().
 */
#include "prj/QELAx/preload.h"

#include "common/http_client.h"
#include "common/xml.h"

namespace qel::control {
namespace {

constexpr std::string_view kRootText = "<PRELOAD>";
constexpr size_t kMaxPageLength = 255;

// The page stands still meanwhile, and a channel is better without its ad than late.
constexpr HttpTimeouts kTimeouts{.total = 2s};

}  // namespace

PreloadAnswer ParsePreload(std::string_view answer) {
    if (answer.empty()) return PrerollResult::EmptyAnswer;
    // Tested before parsing, so that an answer without an ad is told apart from a broken one.
    if (answer.find(kRootText) == std::string_view::npos) return PrerollResult::NoPreload;
    CXmlDocument document;
    if (!document.LoadAnswer(answer, kRootText)) return PrerollResult::Malformed;

    const CXmlElement* duration = document.GetRoot()->Child(u"DUR");
    const CXmlElement* url = document.GetRoot()->Child(u"URL");
    std::string page = url != nullptr ? url->NarrowText() : "";
    // A page of 255 bytes passes and one of 256 is refused, not cut.
    if (duration == nullptr || page.empty() || page.size() > kMaxPageLength) return PrerollResult::Malformed;
    return Preload{std::chrono::seconds(duration->IntValue()), std::move(page)};
}

PreloadAnswer RequestPreload(const std::string& url) {
    CHttpClient client(kTimeouts);
    if (client.Init(nullptr, kAnswerKibibytes) != 0) return PrerollResult::NoTransferHandle;
    if (client.Get(url, {}) != 0) return PrerollResult::RequestFailed;
    return ParsePreload(client.Data());
}

}  // namespace qel::control
