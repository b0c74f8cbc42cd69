/*
 * Checks the text that the control reads and writes: play addresses, local and track URLs, track
 * ids and the answer to a preload request. The cases are mostly tables of input and expected
 * result, with rejected input next to the accepted limits. Enciphered links are built here by
 * OpenSSL, so the parser is tested against an independent cipher and not against its own
 * counterpart.
 */
#include "prj/QELAx/urls.h"

#include "platform/os/hex.h"
#include "prj/QELAx/play_url.h"
#include "prj/QELAx/preload.h"
#include "tests/support/support.h"

namespace qel::control {
namespace {

const CipherKey kKey = Deployment::Keys().service;
const CPeerIdStore::Id kPeer = *HexToArray<8>("00110105223344AB");

std::string Enciphered(std::string_view address, const CipherKey& key = kKey) {
    return "qel://A" + BytesToHex(AsBytes(test::OpensslEncipher(key, address)));
}

TEST(PlayUrl, ReadsAllThreeForms) {
    const std::pair<std::string, PlayTarget> cases[] = {
        {"qel://0042", ChannelNumber{42}},
        {"qel://999999/", ChannelNumber{999999}},
        {"qelp://b.example:3940/101.0.0.0/", ChannelRequest{101, false, "qelp://b.example:3940/101.0.0.0"}},
        {" qelp://b:1/7", ChannelRequest{7, false, "qelp://b:1/7"}},
        {Enciphered("10.0.0.1:3940/5.15.15.15"), ChannelRequest{5, true, "qelp://10.0.0.1:3940/5.15.15.15"}},
        {Enciphered("b:1/5.0.0.0") + "&from=a-page-that-adds-its-own", ChannelRequest{5, true, "qelp://b:1/5.0.0.0"}},
    };
    for (const auto& [url, target] : cases) EXPECT_EQ(ParsePlayUrl(url, kKey), target) << url;
}

TEST(PlayUrl, RefusesEverythingElse) {
    // Many cases sit just past a limit: 999999 is a channel but the seven digits of 1234567
    // aren't, and 2147483648 is one more than an int32 holds. The enciphered form is stricter than
    // the plain one: it needs all four numbers, so b:1/5 is refused there.
    for (const std::string& url : std::vector<std::string>{
             "",
             "/",
             "http://b:1/5",
             "qel://",
             "qel://0",
             "qel://1234567",
             "qel://1x",
             "qel://-1",
             "qel://1//",
             "qelp://b/5",
             "qelp://b:1",
             "qelp://b:1/0.1.1.1",
             "qelp://b:1/x5",
             "qelp://b:1/2147483648",
             "qelp://" + std::string(100'000, 'b') + ":1/5",
             "qel://A",
             "qel://A0",
             "qel://A" + std::string(2400, 'F'),
             Enciphered("b:1/5.0.0.0", CipherKey{}),
             Enciphered("b:1/5"),
             Enciphered("b:1/5.0.0"),
             Enciphered("b:1/5.0.0.0.0"),
             Enciphered("b:1/5.0.0."),
             Enciphered("b:1/5.0.0.100"),
             Enciphered("b:1/5.150.15.15"),
             Enciphered("b/5.0.0.0"),
         }) {
        // Some inputs are 100,000 characters long, so the message shows the first 80.
        EXPECT_FALSE(ParsePlayUrl(url, kKey)) << url.substr(0, 80);
    }
}

TEST(LocalUrls, CarryTheAudienceWithOrdinaryValuesUntouchedAndOthersEncoded) {
    // The groups go in as 11, 10 and come out as 10;11; in ascending order, with a semicolon after
    // the last one too.
    Audience audience{101, {11, 10}, u"en", BuildContentId(kPeer, 101), "t.example:81/co/co.html"};
    EXPECT_EQ(StartAdUrl(2000, audience, true),
              "http://127.0.0.1:2000/getstartco?af=1&cid=101&gid=10;11;&lang=en&at=2");
    EXPECT_EQ(MainPlaylistUrl(2000, *LocalStream::Parse("8905/"), audience, false),
              "http://127.0.0.1:2000/main.asx?url=&af=0&port=8905&cid=101&gid=10;11;&lang=en&at=2"
              "&rpt=1/00110105223344ab/0/101/970/2&loc=t.example:81/co/co.html");

    // Encoding is selective: the quote, the # and the & become %22, %23 and %26, but / ? and =
    // stay as they are.
    audience = {7, {}, u"a&b", "r", "t/x?y=\"#"};
    EXPECT_EQ(StartAdPageUrl("http://localhost:2000/startco?fid=1&seq=0", audience),
              "http://localhost:2000/startco?fid=1&seq=0&loc=t/x?y=%22%23&rpt=r&cid=7&gid=&lang=a%26b&at=2");
    // Without a number the port is 8901; without the slash the text is refused.
    EXPECT_EQ(LocalStream::Parse("/")->DirectUrl(), "http://127.0.0.1:8901");
    EXPECT_FALSE(LocalStream::Parse("8905"));
}

TEST(TrackId, HoldsLocalTimeWithTheMonthCountedFromZero) {
    // TZ counts the other way round from the result: CST-8 lies east and is written +8. 1704038340
    // is 15:59 UTC on 31 December, so local time is 23:59 and the month is 11. In EST5, 14:05 UTC
    // on 1 March becomes 02-01 09:05.
    const auto trackIdIn = [](const char* zone, int64_t since1970) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        return BuildTrackId(kPeer, 103, std::chrono::seconds(since1970));
    };
    EXPECT_EQ(trackIdIn("CST-8", 1704038340), "1/00110105223344ab/0/103/970/11-31 23:59 +8/1/1");
    EXPECT_EQ(trackIdIn("EST5", 1709301900), "1/00110105223344ab/0/103/970/02-01 09:05 -5/1/1");
}

TEST(TrackUrl, CarriesTheEncipheredIdAndNamesNoPort) {
    // The port is 81 on purpose, so that its absence from the URLs below shows.
    const ServiceAddressInfo server{.host = "s.example", .port = 81, .path = "/streams/"};
    const std::string content = BytesToHex(AsBytes(test::OpensslEncipher(kKey, "id")));
    EXPECT_EQ(BuildTrackUrl(server, 103, TrackMode::Playlist, "id", kKey),
              "http://s.example/streams/103.asx?content=" + content);
    EXPECT_EQ(BuildTrackUrl(server, 103, TrackMode::StopNotice, "id", kKey),
              "http://s.example/streams/?c=103&content=" + content);
}

TEST(Preload, NeedsADurationAndAPage) {
    using enum PrerollResult;
    // An empty answer, a page without the element and a broken element are three different
    // results. The URL is unescaped, &amp; to &, and one of 256 characters is already malformed.
    const std::pair<std::string, PreloadAnswer> cases[] = {
        {"x<PRELOAD>\r\n<DUR>15</DUR>\r\n<URL>http://l/?a&amp;b</URL>\r\n</PRELOAD>", Preload{15s, "http://l/?a&b"}},
        {"", EmptyAnswer},
        {"<html/>", NoPreload},
        {"<PRELOAD><DUR>", Malformed},
        {"<PRELOAD><DUR>15</DUR></PRELOAD>", Malformed},
        {"<PRELOAD><URL>http://l/</URL></PRELOAD>", Malformed},
        {"<PRELOAD><DUR>1</DUR><URL>" + std::string(256, 'u') + "</URL></PRELOAD>", Malformed},
    };
    for (const auto& [answer, expected] : cases) EXPECT_EQ(ParsePreload(answer), expected) << answer;
}

}  // namespace
}  // namespace qel::control
