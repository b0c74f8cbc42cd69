/*
 * Feeds handwritten service answers to the two parsers and compares everything they produce. An
 * answer that is unusable as a whole gives its own negative code, while a faulty entry inside a
 * good answer is dropped and its neighbours still count. No server, database or clock takes part.
 */
#include "ads/updater/ad_messages.h"

#include "tests/ads/rig.h"

namespace qel::ads {
namespace {

std::string VersionAnswer(std::string_view attributes, std::string_view children = "") {
    // The answer opens with a UTF-8 byte order mark, which the parser has to get past.
    return fmt::format("\xEF\xBB\xBF<?xml?><{0} {1}>{2}</{0}>", "X_GET_AD_VERSION_LIST_RESPONSE", attributes, children);
}

TEST(AdMessages, RefusesAVersionAnswerThatCantBeUsed) {
    const std::map<std::string, int> answers{
        {"", -1},
        {"<html/>", -2},
        {"<X_GET_AD_VERSION_LIST_RESPONSE result=", -3},
        {"<X_GET_AD_VERSION_LIST_RESPONSES/>", -5},
        {VersionAnswer(R"(result="failure")"), -6},
        {VersionAnswer(R"(result="success")"), -7},
        {VersionAnswer(R"(result="success" version="2008-03-01 17:05:0")"), -8},
    };
    for (const auto& [answer, code] : answers) {
        AdVersionList list;
        EXPECT_EQ(int(ParseADVersionMsg(answer, list)), code) << answer;
    }
}

TEST(AdMessages, ReadsAVersionList) {
    const std::string head = R"(result="Success" version="2008-03-01 17:05:09")";
    // Of the two entries for ad 2 the first wins, so its version is 5. Ad 3 has no V and is left
    // out.
    const std::string children = R"(<r>3600</r><AD ID="2" V="5"/><AD ID="2" V="6"/><AD ID="3"/><ad ID="1" V="7"/>)";
    AdVersionList list;
    ASSERT_EQ(ParseADVersionMsg(VersionAnswer(head, children), list), AnswerError::None);
    EXPECT_TRUE(list.version == 1204391109 && !list.unchanged && list.interval == 3600);
    EXPECT_EQ(list.ads, (AdVersions{{1, 7}, {2, 5}}));

    // The list still holds the interval and ads of the call before, so the parser must clear them
    // as well as pass over the children.
    ASSERT_EQ(ParseADVersionMsg(VersionAnswer(head + R"( type="UC")", children), list), AnswerError::None);
    EXPECT_TRUE(list.unchanged && !list.interval && list.ads.empty());
}

TEST(AdMessages, ReadsEachSoundAdAndSkipsTheRest) {
    std::vector<AdRecord> ads;
    ASSERT_EQ(ParseADInfoMsg(R"(<X_GET_AD_INFO_LIST_RESPONSE result="success">
        <AD><RL/></AD> <AD ID="8"/>
        <AD ID="9"><RL/><FT>x/../../y</FT></AD> <AD ID="9"><RL/><FT>x\y</FT></AD> <AD ID="9"><RL/><FT>..</FT></AD>
        <AD ID="1"><RL><U>http://b</U><u>http://a</u><X>no</X></RL><UT>65537</UT><AT>2</AT><FV>3</FV><DU>30</DU>
            <L start="1970-01-01 00:00:10" end="1970-01-01 00:01:00"/><AV>4</AV><C>aB</C><S>99</S><FT>JPG</FT>
            <CH>1-5</CH><G>7;9-10</G><LT>en;de</LT></AD>
        <ad ID="2"><RL/><L start="1970-01-01 00:10"/><CH/><G>*</G><LT>en;*</LT><DU>long</DU></ad>
        <AD ID="3"><RL/></AD></X_GET_AD_INFO_LIST_RESPONSE>)",
                             ads),
              AnswerError::None);
    // Ad 8 has no RL, and each ad 9 has a type that could lead to another folder. In ad 2 a start
    // without seconds and a DU that is no number fall back to the defaults, and "*" swallows the
    // "en" beside it.
    const std::vector<AdRecord> expected{
        {{.file_id = 1, .fileSize = 99, .fileVersion = 3, .externsion = u"jpg", .checksum = u"aB"},
         {.urls = {u"http://a", u"http://b"}},
         {4, 2, 65537, 30, 0, 10, 60, u"1-5", {7, 9, 10}, {u"de", u"en"}}},
        {{.file_id = 2}, {}, {.channels = u"*", .groups = {kAllNumbers}, .languages = {u"*"}}},
        {{.file_id = 3}, {}, {}},
    };
    EXPECT_EQ(ads, expected);
}

}  // namespace
}  // namespace qel::ads
