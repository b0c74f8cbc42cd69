/*
 * Builds two HTML pages afresh for each request: a single line for the player's status bar that
 * names the channel being watched, and a home page that lists the line-up. AddPages() ties each to
 * its path on the web server. Both take the channel names from kLineup and escape them before they
 * go into the markup.
 */
#include "tools/qelnet/pages.h"

#include <fmt/core.h>

#include <algorithm>

#include "common/xml.h"
#include "platform/os/text.h"
#include "tools/qelnet/lineup.h"

namespace qel::qelnet {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";

// A player may be given the full address of a channel that the line-up lacks.
std::string_view NameOf(std::optional<uint32_t> id) {
    // An id that no channel has leaves the search at the end of the line-up, which mustn't be
    // dereferenced, so the page says "Qel" instead.
    const auto* channel = std::ranges::find(kLineup, id, &Channel::id);
    return channel == kLineup.end() ? "Qel" : channel->name;
}

WebAnswer MessagePage(const WebRequest& request) {
    // The colour is padded to six hex digits, so 0x1B2440 becomes #1b2440. The arguments are
    // numbered because the name is used twice.
    return {fmt::format(R"(<!DOCTYPE html>
<title>{1}</title>
<body style="margin: 0; padding: 0 10px; height: 100vh; overflow: hidden; display: flex; align-items: center; gap: 8px;
             white-space: nowrap; background: #{0:06x}; color: #aab4d4; font: 11px 'DejaVu Sans', sans-serif">
  <span style="width: 7px; height: 7px; border-radius: 50%; background: #ff5a5f"></span>
  <span>You are watching <b style="color: white">{1}</b></span>
  <a href="/" target="_blank" style="margin-left: auto; color: #8fb8ff; text-decoration: none">All channels ›</a>
</body>
)",
                        kMessageColour, XmlEscape(NameOf(ParseNumber<uint32_t>(request.Field("c"))))),
            kHtml};
}

WebAnswer HomePage(const WebRequest& /*request*/) {
    std::string items;
    for (const Channel& channel : kLineup) {
        // `value` makes the ordered list show the channel's own number instead of counting up from
        // 1.
        items += fmt::format("    <li value=\"{}\">{}</li>\n", channel.number, XmlEscape(channel.name));
    }
    return {fmt::format(R"(<!DOCTYPE html>
<title>Qel networks</title>
<body style="max-width: 30em; margin: 4em auto; background: #{:06x}; color: white; font: 18px/1.8 sans-serif">
  <h1>Qel networks</h1>
  <p>Live television, shared among its viewers. Our channels:</p>
  <ol>
{}  </ol>
</body>
)",
                        kMessageColour, items),
            kHtml};
}

}  // namespace

void AddPages(WebServer& web) {
    web.Add(fmt::format("{}/channel", kMessagePath), MessagePage);
    web.Add("/", HomePage);
}

}  // namespace qel::qelnet
