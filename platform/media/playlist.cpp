#include "platform/media/playlist.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/os/text.h"

namespace qel::media {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSignature = "<asx";
constexpr size_t kLongestLeadIn = 1024;

struct Tag {
    std::string name;  // in lower case, like the attributes' names; an end tag's begins with "/"
    std::map<std::string, std::string> attributes;
    bool isEmptyElement = false;
};

bool SkipPrefix(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Cuts off what lies before `end`, or everything.
std::string_view TakeUntil(std::string_view& text, size_t end) {
    const std::string_view taken = text.substr(0, end);
    text.remove_prefix(taken.size());
    return taken;
}

void SkipBlanks(std::string_view& text) {
    TakeUntil(text, text.find_first_not_of(kBlanks));
}

std::string Unescape(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, char>, 5> kEntities{
        {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}}};
    std::string plain;
    while (!text.empty()) {
        const auto* entity =
            std::ranges::find_if(kEntities, [&](auto& known) { return text.starts_with(known.first); });
        const bool isKnown = entity != kEntities.end();
        plain += isKnown ? entity->second : text.front();
        text.remove_prefix(isKnown ? entity->first.size() : 1);
    }
    return plain;
}

std::string_view TakeValue(std::string_view& text) {
    for (const std::string_view quote : {"\"", "'"}) {
        if (!SkipPrefix(text, quote)) continue;
        const std::string_view value = TakeUntil(text, text.find(quote));
        SkipPrefix(text, quote);
        return value;
    }
    size_t end = text.find_first_of(" \t\r\n>");
    if (end != 0 && end != std::string_view::npos && text.substr(end - 1).starts_with("/>")) --end;
    return TakeUntil(text, end);
}

void TakeAttributes(std::string_view& text, Tag& tag) {
    for (SkipBlanks(text); !text.empty() && !SkipPrefix(text, ">"); SkipBlanks(text)) {
        tag.isEmptyElement = SkipPrefix(text, "/");
        const std::string name = ToLower(TakeUntil(text, text.find_first_of(" \t\r\n=/>")));
        SkipBlanks(text);
        if (!SkipPrefix(text, "=")) continue;
        SkipBlanks(text);
        tag.attributes[name] = Unescape(Trim(TakeValue(text)));
    }
}

std::optional<Tag> TakeTag(std::string_view& text) {
    TakeUntil(text, text.find('<'));
    while (SkipPrefix(text, "<!--")) {
        TakeUntil(text, text.find("-->"));
        TakeUntil(text, text.find('<'));
    }
    if (!SkipPrefix(text, "<")) return std::nullopt;
    Tag tag{.name = ToLower(TakeUntil(text, text.find_first_of(" \t\r\n/>", 1)))};
    TakeAttributes(text, tag);
    return tag;
}

// [[hours:]minutes:]seconds[.fraction]
std::optional<Milliseconds> ParseDuration(std::string_view text) {
    const auto fields = Split(TakeUntil(text, text.find('.')), ':');
    if (fields.empty() || fields.size() > 3) return std::nullopt;
    std::chrono::seconds whole{};
    for (const std::string_view field : fields) {
        const auto number = ParseNumber<uint16_t>(field);
        if (!number) return std::nullopt;
        whole = whole * 60 + std::chrono::seconds(*number);
    }
    SkipPrefix(text, ".");
    const auto thousandths = ParseNumber<uint16_t>((std::string(text) + "000").substr(0, 3));
    const Milliseconds duration = whole + Milliseconds(thousandths.value_or(0));
    return duration > 0ms ? std::optional(duration) : std::nullopt;
}

class PlaylistBuilder {
public:
    void Add(Tag tag) {
        if (tag.name == "entry" || tag.name == "/entry") {
            CloseEntry();
        } else if (tag.name == "ref" && !tag.attributes["href"].empty()) {
            m_entry.urls.push_back(tag.attributes["href"]);
        } else if (tag.name == "duration") {
            m_entry.duration = ParseDuration(tag.attributes["value"]);
        } else if (tag.name == "entryref" && !tag.attributes["href"].empty()) {
            CloseEntry();
            OpenList().push_back({.urls = {tag.attributes["href"]}});
        } else if (tag.name == "event" || tag.name == "/event") {
            CloseEntry();
            m_insideEvent = tag.name == "event" && !tag.isEmptyElement;
            if (m_insideEvent) OpenEvent(tag);
        }
    }

    Playlist Finish() {
        CloseEntry();
        return std::move(m_playlist);
    }

private:
    std::vector<PlaylistEntry>& OpenList() {
        return m_insideEvent ? m_playlist.events.back().entries : m_playlist.entries;
    }

    void OpenEvent(Tag& tag) {
        m_playlist.events.push_back(
            {.name = tag.attributes["name"], .resumes = !EqualsNoCase(tag.attributes["whendone"], "next")});
    }

    void CloseEntry() {
        if (!m_entry.urls.empty()) OpenList().push_back(std::move(m_entry));
        m_entry = {};
    }

    Playlist m_playlist;
    PlaylistEntry m_entry;
    bool m_insideEvent = false;
};

}  // namespace

std::optional<bool> IsPlaylist(std::string_view start) {
    std::string_view text = start;
    SkipPrefix(text, kByteOrderMark);
    SkipBlanks(text);
    if (text.size() < kSignature.size() && start.size() < kLongestLeadIn) return std::nullopt;
    return EqualsNoCase(text.substr(0, kSignature.size()), kSignature);
}

Playlist ParsePlaylist(std::string_view text) {
    PlaylistBuilder builder;
    while (auto tag = TakeTag(text)) builder.Add(std::move(*tag));
    return builder.Finish();
}

}  // namespace qel::media
