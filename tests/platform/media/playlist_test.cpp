/*
 * Feeds playlist text to ParsePlaylist and compares the entries and events that come out, then
 * checks how IsPlaylist judges a text by its beginning. An entry holds one or more addresses and
 * perhaps a duration, and an event has a name and entries of its own.
 */
#include "platform/media/playlist.h"

#include <gmock/gmock.h>

namespace qel::media {
namespace {

using testing::ElementsAre;

TEST(Playlist, ReadsTheLocalServersMainPlaylist) {
    const Playlist playlist = ParsePlaylist(
        "<ASX VERSION=3.0>\r\n<ENTRY CLIENTSKIP=\"NO\" SKIPIFREF=\"NO\">\r\n<REF HREF=\"http://localhost:8901/\"/>\r\n"
        "</ENTRY>\r\n<EVENT NAME=\"adEvent90\" WHENDONE=\"RESUME\">\r\n<ENTRY CLIENTSKIP=\"NO\">\r\n"
        "<REF HREF=\"http://localhost:8000/event.asx?dur=90&gid=1;2;&lang=en&loc=h/t\"/>\r\n"
        "<DURATION VALUE=\"00:01:30\"/>\r\n</ENTRY>\r\n</EVENT>\r\n</ASX>");
    // The entry inside the event must not show up in the main list, so one entry is left here.
    EXPECT_THAT(playlist.entries, ElementsAre(PlaylistEntry{{"http://localhost:8901/"}}));
    ASSERT_EQ(playlist.events.size(), 1);
    EXPECT_EQ(playlist.events[0].name, "adEvent90");
    EXPECT_TRUE(playlist.events[0].resumes);
    // 00:01:30 becomes 90 s, and the bare & and ; in the address stay as written.
    EXPECT_THAT(playlist.events[0].entries,
                ElementsAre(PlaylistEntry{{"http://localhost:8000/event.asx?dur=90&gid=1;2;&lang=en&loc=h/t"}, 90s}));
}

TEST(Playlist, ForgivesWhatPeopleWriteByHand) {
    // A new entry tag closes an open one, and the end of the text closes the rest. Two refs in one
    // entry share that entry, and an entry without an address is dropped. In the duration 1:02.5
    // the parts make 60 s + 2.5 s = 62,500 ms, while "soon" and 0 count as no duration.
    const std::vector<std::pair<std::string_view, std::vector<PlaylistEntry>>> cases{
        {"<asx><Entry><ref Href = 'a>b' /><ref href=http://h/c?d=1/></Entry>", {{{"a>b", "http://h/c?d=1"}}}},
        {"<entry><ref href=\"a?b&amp;c&d\">", {{{"a?b&c&d"}}}},
        {"<!-- <entryref href=a> --><entryref href=b><event name=x/><entryref href=c>", {{{"b"}}, {{"c"}}}},
        {"<entry><title>x</title></entry><entry><ref></entry>", {}},
        {"<entry><duration value=1:02.5><ref href=a><entry><ref href=b>", {{{"a"}, 62500ms}, {{"b"}}}},
        {"<entry><ref href=a><duration value=soon><entry><ref href=b><duration value=0>", {{{"a"}}, {{"b"}}}},
        {"<entry><ref href=\"a", {{{"a"}}}},
    };
    for (const auto& [text, entries] : cases) EXPECT_EQ(ParsePlaylist(text).entries, entries) << text;
}

TEST(Playlist, IsKnownByItsFirstBytes) {
    EXPECT_EQ(IsPlaylist("\xEF\xBB\xBF\r\n<Asx"), true);
    EXPECT_EQ(IsPlaylist("<html>"), false);
    // So far this fits the tag but doesn't complete it, so the answer is left open until more
    // bytes come.
    EXPECT_EQ(IsPlaylist("  <AS"), std::nullopt);
    // Waiting has a bound: after 2000 blanks the answer is no, not undecided.
    EXPECT_EQ(IsPlaylist(std::string(2000, ' ')), false);
}

}  // namespace
}  // namespace qel::media
