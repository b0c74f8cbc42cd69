/*
 * Turns a query map into a typed request. ParseRequest() picks the groups of keys that the type
 * needs, and a KeyReader copies them into the request while it remembers whether anything was
 * wrong. The request is handed out only after the last group is read, so a half-filled one never
 * leaves.
 */
#include "localserver/request.h"

#include <algorithm>
#include <limits>

#include "localserver/link_sequence.h"
#include "platform/os/text.h"

namespace qel::localserver {
namespace {

// These limits count decoded bytes, since the map already holds decoded values.
constexpr size_t kMaxGroupsLength = 127;
constexpr size_t kMaxLanguageLength = 15;
constexpr size_t kMaxUrlLength = 127;
constexpr size_t kMaxReportLength = 255;

// Looks for the last semicolon at index 127 or before. One at index 100 keeps 101 bytes, itself
// included; one at 127 keeps the 127 bytes ahead of it. Without any, the result is empty and
// Store() leaves the default in place.
std::string_view CutAtLastWholeItem(std::string_view groups) {
    if (groups.size() <= kMaxGroupsLength) return groups;
    const size_t separator = groups.rfind(';', kMaxGroupsLength);
    if (separator == std::string_view::npos) return {};
    return groups.substr(0, std::min(separator + 1, kMaxGroupsLength));
}

// Reads keys into a request. Any fault fails it for good, so Ok() is asked once.
class KeyReader {
public:
    KeyReader(const QueryMap& query, LocalServerRequest& request) : m_query(query), m_request(request) {}

    bool Ok() const { return m_ok; }

    // Which ads suit the viewer.
    void ReadAudience() {
        m_request.cid = Unsigned("cid");
        m_request.af = Unsigned("af");
        m_request.at = Unsigned("at");
        Store(m_request.gid, CutAtLastWholeItem(Optional("gid")), kMaxGroupsLength);
        // The control sends up to 32 bytes of language. A longer one is cut, not refused, so the programme still plays.
        Store(m_request.lang, Optional("lang").substr(0, kMaxLanguageLength), kMaxLanguageLength);
    }

    void ReadTracking() {
        Store(m_request.rpt, Required("rpt"), kMaxReportLength);
        Store(m_request.loc, Required("loc"), kMaxReportLength);
    }

    void ReadLink() {
        m_request.fid = Unsigned("fid");
        m_request.seq = Unsigned("seq");
        // The number must be below kLinkNumberCount. A negative one has wrapped to a large value
        // by now, so this one test covers both ends.
        if (m_request.seq >= kLinkNumberCount) m_ok = false;
    }

    void ReadStream() {
        m_request.port = Short("port");
        Store(m_request.url, Optional("url"), kMaxUrlLength);
    }

    void ReadBreakLength() { m_request.dur = Short("dur"); }

private:
    std::string_view Optional(std::string_view key) const {
        const auto found = m_query.find(key);
        return found == m_query.end() ? std::string_view() : found->second;
    }

    // Notes the fault but still returns the empty value, so reading goes on and callers need no
    // test of their own.
    std::string_view Required(std::string_view key) {
        const std::string_view value = Optional(key);
        if (value.empty()) m_ok = false;
        return value;
    }

    // A negative number wraps round, since our own links write some of these with a sign.
    uint32_t Unsigned(std::string_view key) {
        // The cap works only upwards: 5000000000 becomes 4294967295, while -1 passes min()
        // unchanged and the cast makes it 4294967295 too.
        return uint32_t(std::min<int64_t>(LeadingInt64(Required(key)), std::numeric_limits<uint32_t>::max()));
    }

    uint16_t Short(std::string_view key) { return uint16_t(LeadingInt(Required(key))); }

    // An empty value leaves the field as it was, which is how gid and lang keep their "*" when the
    // key is missing.
    void Store(std::string& field, std::string_view value, size_t maxLength) {
        if (value.size() > maxLength) m_ok = false;
        if (!value.empty()) field = value;
    }

    const QueryMap& m_query;
    // The caller's object, filled in place, so it must outlive the reader.
    LocalServerRequest& m_request;
    bool m_ok = true;
};

}  // namespace

std::optional<LocalServerRequest> ParseRequest(RequestType type, const QueryMap& query) {
    LocalServerRequest request{.type = type};
    KeyReader keys(query, request);
    // The groups write separate fields and share only the fault flag, so their order within a case
    // doesn't matter.
    switch (type) {
        case RequestType::GetStartAd: keys.ReadAudience(); break;
        case RequestType::MainPlaylist:
            keys.ReadStream();
            keys.ReadAudience();
            keys.ReadTracking();
            break;
        case RequestType::BreakPlaylist:
            keys.ReadBreakLength();
            keys.ReadAudience();
            keys.ReadTracking();
            break;
        case RequestType::StartAdPage:
        case RequestType::AdFile:
            keys.ReadLink();
            keys.ReadTracking();
            break;
    }
    if (!keys.Ok()) return std::nullopt;
    return request;
}

}  // namespace qel::localserver
