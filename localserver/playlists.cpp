/*
 * Builds the texts the local server answers with, by filling templates and keeping nothing between
 * calls. A main playlist points at the live stream and may carry events whose links lead back to
 * this server; an event playlist then lists the ad files, with addresses from BuildAdFileLink().
 * The request's rpt and loc are copied into the event and file links, so a later request brings
 * them back.
 */
#include "localserver/playlists.h"

#include <fmt/core.h>

namespace qel::localserver {
namespace {

constexpr uint32_t kAdBreaksFlag = 1;
constexpr int kBreakLengthStep = 30;
constexpr int kLongestBreak = 300;

// The hour field is fixed at 00, so the input should stay below 3600: 90 gives 00:01:30 and 300
// gives 00:05:00.
std::string FormatDuration(int seconds) {
    return fmt::format("00:{:02}:{:02}", seconds / 60, seconds % 60);
}

std::string TrackingKeys(const LocalServerRequest& request) {
    return fmt::format("rpt={}&loc={}", EncodeQueryValue(request.rpt), EncodeQueryValue(request.loc));
}

// The link repeats every key that a break request must have, so dropping one makes ParseRequest()
// refuse it. `at` goes out signed: 4294967295 is written as -1, and the reader wraps it back.
std::string BuildAdEvent(uint16_t serverPort, int seconds, const LocalServerRequest& request) {
    const std::string link =
        fmt::format("http://localhost:{}/event.asx?dur={}&cid={}&gid={}&lang={}&af={}&at={}&{}", serverPort, seconds,
                    request.cid, EncodeQueryValue(request.gid), EncodeQueryValue(request.lang), request.af,
                    int32_t(request.at), TrackingKeys(request));
    return fmt::format(
        "<EVENT NAME=\"adEvent{}\" WHENDONE=\"RESUME\">\r\n"
        "<ENTRY CLIENTSKIP=\"NO\">\r\n"
        "<REF HREF=\"{}\"/>\r\n"
        "<DURATION VALUE=\"{}\"/>\r\n"
        "</ENTRY>\r\n"
        "</EVENT>",
        seconds, link, FormatDuration(seconds));
}

}  // namespace

std::string BuildAdFileLink(uint16_t serverPort, uint32_t fid, uint32_t seq, const LocalServerRequest& request) {
    return fmt::format("http://localhost:{}/co?fid={}&seq={}&{}", serverPort, fid, seq, TrackingKeys(request));
}

std::string BuildPreload(uint16_t serverPort, uint32_t fid, uint32_t seq, uint32_t seconds) {
    return fmt::format(
        "<PRELOAD>\r\n"
        "<DUR>{}</DUR>\r\n"
        "<URL>http://localhost:{}/startco?fid={}&amp;seq={}</URL>\r\n"
        "</PRELOAD>",
        int32_t(seconds), serverPort, int32_t(fid), seq);
}

std::string BuildMainAsx(uint16_t serverPort, const LocalServerRequest& request) {
    std::string events;
    // The whole value is compared, not one bit, so any number other than 1 gives a playlist
    // without events.
    if (request.af == kAdBreaksFlag) {
        // Runs over 30, 60 and so on up to and including 300, which makes ten events, adEvent30 to
        // adEvent300.
        for (int seconds = kBreakLengthStep; seconds <= kLongestBreak; seconds += kBreakLengthStep) {
            events += BuildAdEvent(serverPort, seconds, request);
        }
    }
    // The stream's address uses the request's port, not the server's. Encoding leaves slashes
    // alone, so a path keeps its parts.
    return fmt::format(
        "<ASX VERSION=3.0>\r\n"
        "<ENTRY CLIENTSKIP=\"NO\" SKIPIFREF=\"NO\">\r\n"
        "<REF HREF=\"http://localhost:{}/{}\"/>\r\n"
        "</ENTRY>\r\n"
        "{}\r\n"
        "</ASX>",
        request.port, EncodeQueryValue(request.url), events);
}

std::string BuildEventAsx(uint16_t serverPort, const std::vector<BreakEntry>& entries,
                          const LocalServerRequest& request) {
    std::string text;
    for (const BreakEntry& entry : entries) {
        text += fmt::format(
            "<ENTRY CLIENTSKIP=\"NO\" SKIPIFREF=\"NO\">\r\n"
            "<REF HREF=\"{}\"/>\r\n"
            "<DURATION VALUE=\"{}\"/>\r\n"
            "</ENTRY>",
            BuildAdFileLink(serverPort, entry.fid, entry.seq, request), FormatDuration(entry.seconds));
    }
    return fmt::format("<ASX VERSION=3.0>\r\n{}\r\n</ASX>", text);
}

}  // namespace qel::localserver
