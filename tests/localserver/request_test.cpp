#include "localserver/request.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/os/text.h"

namespace qel::localserver {
namespace {

constexpr std::string_view kEveryKey = "cid=1&af=1&at=2&port=3&dur=4&fid=5&seq=6&rpt=r&loc=l&url=u&gid=7&lang=en";

QueryMap Parsed(std::string_view text, std::string_view overrides = "") {
    QueryMap query;
    ParseQuery(query, text);
    ParseQuery(query, overrides);
    return query;
}

TEST(Query, DecodesValuesButNotNames) {
    EXPECT_EQ(Parsed("a=0&b=x%41y+z&c&%41=%zz%4%2f%&d=e=f&a=1"),
              (QueryMap{{"a", "1"}, {"b", "xAy z"}, {"c", ""}, {"%41", "%zz%4/%"}, {"d", "e=f"}}));
}

TEST(Query, EncodesOnlyWhatCouldBreakOutAndGetsEveryByteBack) {
    const std::string ordinary = "1/00ff/0;*,127.0.0.1:80/co/co.html?=é";
    EXPECT_EQ(EncodeQueryValue(ordinary), ordinary);
    EXPECT_EQ(EncodeQueryValue("\"'<>&#%+ \t\r\n\x7f"), "%22%27%3C%3E%26%23%25%2B%20%09%0D%0A%7F");

    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += char(byte);
    EXPECT_EQ(Parsed("v=" + EncodeQueryValue(everyByte)), (QueryMap{{"v", everyByte}}));
}

TEST(Request, NeedsExactlyTheKeysOfItsType) {
    const std::pair<RequestType, std::string_view> cases[] = {
        {RequestType::GetStartAd, "cid af at"},
        {RequestType::StartAdPage, "fid seq rpt loc"},
        {RequestType::MainPlaylist, "port cid rpt loc af at"},
        {RequestType::BreakPlaylist, "dur cid rpt loc af at"},
        {RequestType::AdFile, "fid seq rpt loc"},
    };
    for (const auto& [type, required] : cases) {
        for (const auto& [key, value] : Parsed(kEveryKey)) {
            const bool isOptional = std::ranges::count(Split(required, ' '), key) == 0;
            QueryMap query = Parsed(kEveryKey, key + "=");
            EXPECT_EQ(ParseRequest(type, query).has_value(), isOptional) << int(type) << " empty " << key;
            query.erase(key);
            EXPECT_EQ(ParseRequest(type, query).has_value(), isOptional) << int(type) << " without " << key;
        }
    }
}

TEST(Request, ReadsNumbersLenientlyAndLimitsTheLinkNumber) {
    const auto request =
        ParseRequest(RequestType::MainPlaylist, Parsed(kEveryKey, "port=70000&cid=12abc&af=x&at=-1&gid=&lang="));
    ASSERT_TRUE(request);
    EXPECT_EQ(std::tie(request->port, request->cid, request->af, request->at, request->gid, request->lang),
              std::tuple(4464, 12U, 0U, 0xFFFFFFFF, "*", "*"));

    EXPECT_TRUE(ParseRequest(RequestType::AdFile, Parsed(kEveryKey, "seq=1023")));
    for (const char* seq : {"seq=1024", "seq=-1", "seq=4294967296"}) {
        EXPECT_FALSE(ParseRequest(RequestType::AdFile, Parsed(kEveryKey, seq))) << seq;
    }
}

TEST(Request, RefusesALongTextButCutsTheGroupsAtAWholeItemAndTheLanguage) {
    const auto with = [](const std::string& key, const std::string& value) {
        return ParseRequest(RequestType::MainPlaylist, Parsed(kEveryKey, key + "=" + value));
    };
    for (const auto& [key, width] : std::map<std::string, size_t>{{"url", 127}, {"rpt", 255}, {"loc", 255}}) {
        EXPECT_TRUE(with(key, std::string(width, 'x'))) << key;
        EXPECT_FALSE(with(key, std::string(width + 1, 'x'))) << key;
    }

    const std::string language = "zh-Hant-TW-x-0123456789abcdefghi";
    for (const size_t length : {15, 16, 32}) {
        EXPECT_EQ(with("lang", language.substr(0, length)).value().lang, "zh-Hant-TW-x-01") << length;
    }

    const std::string start = std::string(122, '0') + "1;";
    EXPECT_EQ(with("gid", start + "234").value().gid, start + "234");
    EXPECT_EQ(with("gid", start + "234;5;").value().gid, start + "234");
    EXPECT_EQ(with("gid", start + "2345;").value().gid, start);
    EXPECT_EQ(with("gid", std::string(128, '1')).value().gid, "*");
}

}  // namespace
}  // namespace qel::localserver
