// A connection's bytes, through the HTTP parser and the query into every page that a request's values can reach.
#include <cstdlib>

#include "common/number_set.h"
#include "localserver/ad_pages.h"
#include "localserver/ad_report.h"
#include "localserver/playlists.h"
#include "platform/httpd/request.h"
#include "platform/os/bytes.h"

namespace qel::localserver {
namespace {

constexpr uint16_t kPort = 5000;

void Require(bool condition) {
    if (!condition) std::abort();
}

// Builds the playlists and ad pages for a request and keeps only their quotes, angle brackets,
// ampersands, hashes, spaces and line breaks, so that two requests can be compared by markup
// alone.
std::string MarkupOf(const LocalServerRequest& request) {
    const std::string link = BuildAdFileLink(kPort, request.fid, request.seq, request);
    std::string text = BuildMainAsx(kPort, request) + BuildEventAsx(kPort, {{request.fid, 0, request.dur}}, request);
    for (const char* extension : {"gif", "swf", "wmv"}) text += BuildAdPage(extension, link, "");
    std::erase_if(text, [](char c) { return std::string_view("\"'<>&# \r\n").find(c) == std::string_view::npos; });
    return text;
}

void Answer(const LocalServerRequest& request) {
    // The request on the right shares only af with the real one, so a single unescaped quote from
    // another value makes the two strings differ.
    Require(MarkupOf(request) == MarkupOf({.af = request.af}));  // no value adds to the markup

    QueryMap link;
    ParseQuery(link, BuildAdFileLink(kPort, request.fid, request.seq, request));
    // The link must survive a round trip: parsing it gives back the rpt and loc that went into it.
    Require(link["rpt"] == request.rpt && link["loc"] == request.loc);

    NumberSet groups;
    CollectNumberSet(request.gid, groups);
    BuildAdReportUrl({request.fid, request.loc, request.rpt}, {}, {});
}

void Serve(std::string_view bytes) {
    httpd::RequestParser whole;
    httpd::RequestParser inHalves;
    inHalves.Feed(bytes.substr(0, bytes.size() / 2));
    const auto state = whole.Feed(bytes);
    // Where the bytes are cut must not matter: 7 bytes arrive at once in one parser and as 3 and 4
    // in the other, and both must end in the same state with the same body.
    Require(inHalves.Feed(bytes.substr(bytes.size() / 2)) == state && inHalves.Get().body == whole.Get().body);
    if (state != httpd::RequestParser::State::HeadRead) return;

    QueryMap query;
    ParseQuery(query, whole.Get().query);
    // Both go into one map, so a request can take some values from the URL and others from the
    // body.
    ParseQuery(query, whole.Get().body);
    for (const RequestType type :
         {RequestType::GetStartAd, RequestType::MainPlaylist, RequestType::BreakPlaylist, RequestType::AdFile}) {
        if (const auto request = ParseRequest(type, query)) Answer(*request);
    }
}

}  // namespace
}  // namespace qel::localserver

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    qel::localserver::Serve(qel::AsText({data, size}));
    return 0;
}
