#include <fmt/core.h>

#include "tests/channels/catalogue.h"

namespace qel::channels {
namespace {

using enum ListResult;

const std::string kChannels = Ch(1) + Ch(2) + Ch(3);
const std::string kGroups = R"(<G ID="10" N="News"><GC>1</GC><G ID="11" N="Local"><GC>1</GC><GC>2</GC></G></G>)"
                            R"(<G ID="20" N="Sport"><GC>3</GC></G>)";
const std::string kBareGroups = R"(<G ID="10" N="News"><G ID="11" N="Local"/></G><G ID="20" N="Sport"/>)";
constexpr std::string_view kTree = "1 2 3 (10 News 1 (11 Local 1 2)) (20 Sport 3)";

struct ListCase {
    std::string_view what;
    std::string content;
    ListResult result;
    std::string_view events;
    std::string_view tree;
};

// Each case starts from kTree.
void CheckCases(std::string_view type, std::initializer_list<ListCase> cases) {
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        Catalogue catalogue;
        catalogue.Full(kChannels + kGroups);
        catalogue.events.Take();
        EXPECT_EQ(catalogue.ApplyNext(type, c.content), c.result);
        EXPECT_EQ(catalogue.events.Take(), c.events);
        EXPECT_EQ(catalogue.Tree(), c.tree);
        EXPECT_EQ(catalogue.state.version, c.result == Refused ? "3001" : "3002");
    }
}

TEST(ChannelList, TheFirstListBuildsTheTree) {
    Catalogue catalogue;
    EXPECT_EQ(catalogue.Full(kChannels + kGroups + "<LOCALE><COUNTRY>DE</COUNTRY></LOCALE><OTHER/>"), Full);
    EXPECT_EQ(catalogue.events.Take(),
              "added 1, added 2, added 3, group-added 0/10, joined 10/1, group-added 10/11, joined 11/1, joined 11/2, "
              "group-added 0/20, joined 20/3");
    EXPECT_EQ(catalogue.Tree(), kTree);
    EXPECT_EQ(catalogue.state.country, "DE");
}

TEST(ChannelList, AFullListReplacesTheCatalogue) {
    CheckCases(
        "FULL",
        {{"the same again", kChannels + kGroups, Full, "", kTree},
         {"no children", "", Full, "", kTree},
         {"a channel left out", Ch(2) + Ch(3) + kGroups, Full, "left 10/1, left 11/1, deleted 1",
          "2 3 (10 News (11 Local 2)) (20 Sport 3)"},
         {"a subtree left out", kChannels + R"(<G ID="20" N="Sport"><GC>3</GC></G>)", Full,
          "left 11/1, left 11/2, group-deleted 10/11, left 10/1, group-deleted 0/10", "1 2 3 (20 Sport 3)"},
         {"members change; strangers are skipped",
          kChannels + R"(<G ID="10" N="News"><GC>3</GC><GC>9</GC><GC>-1</GC><X ID="5" N="x"/><G ID="11" N="Local">)"
                      R"(<GC>2</GC><GC>2</GC></G></G><G ID="20" N="Sport"><GC>3</GC></G>)",
          Full, "joined 10/3, left 11/1, left 10/1", "1 2 3 (10 News 3 (11 Local 2)) (20 Sport 3)"},
         {"a group is moved, then renamed, and outlives its old parent",
          kChannels + R"(<G ID="20" N="Sport"><GC>3</GC><G ID="11" N="LOCAL"><GC>1</GC><GC>2</GC></G></G>)", Full,
          "detached 10/11, attached 20/11, renamed 11, left 10/1, group-deleted 0/10",
          "1 2 3 (20 Sport 3 (11 LOCAL 1 2))"},
         {"parent and child change places",
          kChannels + R"(<G ID="11" N="Local"><GC>1</GC><GC>2</GC><G ID="10" N="News"><GC>1</GC></G></G>)"
                      R"(<G ID="20" N="Sport"><GC>3</GC></G>)",
          Full, "detached 10/11, attached 0/11, detached 0/10, attached 11/10",
          "1 2 3 (20 Sport 3) (11 Local 1 2 (10 News 1))"},
         {"an id twice: the first counts", Ch(4) + Ch(4, "<N>Other</N>") + kChannels + kGroups, Refused, "added 4",
          "1 2 3 4 (10 News 1 (11 Local 1 2)) (20 Sport 3)"}});
}

TEST(ChannelList, AnIncrementChangesWhatItNamesAndRestatesTheGroups) {
    CheckCases("Increment",
               {{"no children", "", Increment, "", kTree},
                {"only the groups", kBareGroups, Increment, "", kTree},
                {"add, change and delete", Ch(4) + Ch(2, "<N>Two</N>") + R"(<CH FCHID="4096" I="d"/>)" + kBareGroups,
                 Increment, "added 4, changed 4/2, left 10/1, left 11/1, deleted 1",
                 "2 3 4 (10 News (11 Local 2)) (20 Sport 3)"},
                {"an absent channel is deleted", R"(<CHS CHID="9" I="D"/>)" + Ch(4) + kBareGroups, Refused, "added 4",
                 "1 2 3 4 (10 News 1 (11 Local 1 2)) (20 Sport 3)"},
                {"a group left out", R"(<G ID="10" N="News"><G ID="11" N="Local"/></G>)", Increment,
                 "left 20/3, group-deleted 0/20", "1 2 3 (10 News 1 (11 Local 1 2))"},
                {"members change only with an instruction",
                 kBareGroups + R"(<G ID="20" N="Sport"><GC I="a">1</GC><GC I="A">1</GC><GC I="d">3</GC><GC>2</GC>)"
                               R"(<GC I="X">2</GC><GC I="A">9</GC><GC I="D">9</GC></G>)",
                 Increment, "joined 20/1, left 20/3", "1 2 3 (10 News 1 (11 Local 1 2)) (20 Sport 1)"},
                {"a group is renamed, then moved; case is no rename",
                 R"(<G ID="10" N="NEWS"/><G ID="20" N="Sport"><G ID="11" N="Town"/><G ID="21" N="Golf"/></G>)",
                 Increment, "renamed 11, detached 10/11, attached 20/11, group-added 20/21",
                 "1 2 3 (10 News 1) (20 Sport 3 (11 Town 1 2) (21 Golf))"}});
}

TEST(ChannelList, ABadElementIsRefusedAndTheTreeStaysATree) {
    const std::string all = kChannels + kGroups;
    const auto inLocal = [](std::string_view element) {
        return fmt::format(R"({}<G ID="10" N="News"><GC>1</GC><G ID="11" N="Local"><GC>1</GC><GC>2</GC>{}</G></G>)"
                           R"(<G ID="20" N="Sport"><GC>3</GC></G>)",
                           kChannels, element);
    };
    for (const auto& [type, accepted] : {std::pair{"full", Full}, {"increment", Increment}}) {
        SCOPED_TRACE(type);
        CheckCases(type, {{"a group under itself", inLocal(R"(<G ID="11" N="x"/>)"), accepted, "", kTree},
                          {"a group under its descendant", inLocal(R"(<G ID="10" N="x"/>)"), accepted, "", kTree},
                          {"the root inside a group", inLocal(R"(<G ID="0" N="x"/>)"), accepted, "", kTree},
                          {"the root at the top", all + R"(<G ID="0" N="x"><GC I="A">1</GC></G>)", Refused, "", kTree},
                          {"a negative group id", all + R"(<G ID="-5" N="x"/>)", Refused, "", kTree},
                          {"no group id", all + R"(<G N="x"/>)", Refused, "", kTree},
                          {"no group name", all + R"(<G ID="5"/>)", Refused, "", kTree},
                          {"channel id 0", all + R"(<CH FCHID="4095"><N>x</N><NUM>4</NUM></CH>)", Refused, "", kTree},
                          {"an id beyond 31 bits", all + R"(<CH FCHID="17592186060800"><N>x</N><NUM>4</NUM></CH>)",
                           Refused, "", kTree},
                          {"the other kind's id", all + R"(<CHS FCHID="16384"><N>x</N><NUM>4</NUM></CHS>)", Refused, "",
                           kTree},
                          {"an empty name", all + Ch(4, "<N/>"), Refused, "", kTree},
                          {"number -1", all + Ch(4, "<NUM>-1</NUM>"), Refused, "", kTree},
                          {"no number", all + R"(<CHS CHID="4"><N>x</N></CHS>)", Refused, "", kTree},
                          {"no country", all + "<LOCALE><COUNTRY/></LOCALE>", Refused, "", kTree}});
    }
}

TEST(ChannelList, ABadHeadingIsRefusedWithItsText) {
    const auto list = [](std::string_view attributes) {
        return fmt::format("<x_get_channel_list_response {}>{}</x_get_channel_list_response>", attributes, Ch(9));
    };
    const std::pair<std::string, std::string_view> cases[] = {
        {"<html/>", "XML root name is not correct."},
        {list(R"(result="failed" version="w" docver="3.0" type="full")"), "XML file is not download successfully."},
        {list(R"(result="SUCCESS" version="v" docver="3.0" type="full")"), "Channel list is lastest. Ignored."},
        {list(R"(result="success" version="u" docver="3.0" type="full")"), "Channel list is lastest. Ignored."},
        {list(R"(result="success" version="w" docver="2.0" type="full")"), "docver isn't correct."},
        {list(R"(result="success" version="w" docver="3.0" type="part")"), "type isn't correct."},
        {list(R"(result="success" docver="3.0" type="full")"), ""},
        {list(R"(result="success" version="w" type="full")"), ""},
        {list(R"(result="success" version="w" docver="3.0")"), ""},
        {ListAnswer("full", std::string(1024, 'w'), Ch(9)), ""},
    };
    Catalogue catalogue;
    ASSERT_EQ(catalogue.Apply(Parsed(ListAnswer("full", "V", kChannels + kGroups))), Full);
    for (const auto& [answer, text] : cases) {
        SCOPED_TRACE(answer);
        testing::internal::CaptureStdout();
        const ListResult result = catalogue.Apply(Parsed(answer));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  text.empty() ? "" : fmt::format("CStaticUpdate::UpdateStaticInfo - {}\n", text));
        EXPECT_EQ(result, Refused);
        EXPECT_EQ(catalogue.Tree(), kTree);
        EXPECT_EQ(catalogue.state.version, "V");
    }
}

TEST(ChannelList, FieldsAreReadWithTheirDefaults) {
    Catalogue catalogue;
    catalogue.Full(R"(<CH FCHID="4096"><N>One</N><NUM>42</NUM><D/><B>65535</B><PL/><STATUS>-1</STATUS><QC>-1</QC></CH>)"
                   R"(<CHS CHID="2" AF="131070"><N>二</N><NUM>7</NUM><D>Two</D><T>s</T><B>300</B><C>c</C><PL>zh</PL>)"
                   R"(<STATUS>0</STATUS><QC>80</QC></CHS>)");
    EXPECT_EQ(*catalogue.store.GetChannel(1),
              (ChannelInfo{1, 42, u"One", u"42", false, false, 0, 0, 1, 1, u"", ChannelKind::PeerToPeer, u"en"}));
    EXPECT_EQ(*catalogue.store.GetChannel(2),
              (ChannelInfo{2, 7, u"二", u"Two", true, true, 80, 300, -2, 0, u"c", ChannelKind::Stream, u"zh"}));

    catalogue.Increment(Ch(3, "<STATUS>0</STATUS><QC>80</QC>"));
    EXPECT_EQ(catalogue.store.GetChannel(3)->status, 1u);
    EXPECT_EQ(catalogue.store.GetChannel(3)->quality, 0);
}

TEST(ChannelList, AChangeNamesItsFieldsAndSparesTheRecordThatAReaderHolds) {
    const std::pair<std::string, std::string_view> cases[] = {
        {Ch(1, "<NUM>5</NUM><D>1</D>"), "changed 2/1"},
        {Ch(1, "<N>channel</N>"), "changed 4/1"},
        {Ch(1, "<D>d</D>"), "changed 8/1"},
        {Ch(1, "<T>S</T>"), "changed 48/1"},
        {Ch(1, "<B>1</B>"), "changed 128/1"},
        {R"(<CH FCHID="4096" AF="3"><N>Channel</N><NUM>1</NUM></CH>)", "changed 256/1"},
        {Ch(1, "<C>c</C>"), "changed 1024/1"},
        {R"(<CHS CHID="1"><N>Channel</N><NUM>1</NUM></CHS>)", "changed 2048/1"},
        {Ch(1, "<PL>fr</PL>"), "changed 4096/1"},
    };
    for (const auto& [element, event] : cases) {
        SCOPED_TRACE(element);
        Catalogue catalogue;
        catalogue.Full(Ch(1, "<QC>9</QC>"));
        catalogue.events.Take();
        const ChannelRef held = catalogue.store.GetChannel(1);
        const ChannelInfo before = *held;

        catalogue.Full(element);
        catalogue.Full(element);
        EXPECT_EQ(catalogue.events.Take(), event);
        EXPECT_EQ(catalogue.store.GetChannel(1)->quality, 9);
        EXPECT_EQ(*held, before);
    }
}

TEST(ChannelList, TheStreamAddressSpellsTheFchidOfTheLatestList) {
    Catalogue catalogue;
    const std::pair<int, std::string_view> cases[] = {
        {1234 * 4096 + 259, "1234.1.0.3"}, {1234 * 4096 + 0x2A7, "1234.2.10.7"}, {1234 * 4096 + 4095, "1234.15.15.15"}};
    for (const auto& [fchid, address] : cases) {
        catalogue.Full(fmt::format(R"(<CH FCHID="{}"><N>x</N><NUM>1</NUM></CH>)", fchid));
        EXPECT_EQ(catalogue.store.GetStreamAddress(1234).value().ToString(), address);
    }
    catalogue.Full(R"(<CHS CHID="1234"><N>x</N><NUM>1</NUM></CHS>)");
    EXPECT_FALSE(catalogue.store.GetStreamAddress(1234));
}

TEST(ChannelList, ANumberLeadsToTheChannelThatHasItNow) {
    Catalogue catalogue;
    const auto idsOfNumbers5And6 = [&](const std::string& list) {
        catalogue.Full(list);
        const auto idOf = [](const ChannelRef& channel) { return channel ? channel->id : 0; };
        return fmt::format("{} {}", idOf(catalogue.store.GetChannelByNum(5)), idOf(catalogue.store.GetChannelByNum(6)));
    };
    const auto numbered = [](uint32_t id, int number) { return Ch(id, fmt::format("<NUM>{}</NUM>", number)); };

    EXPECT_EQ(idsOfNumbers5And6(numbered(1, 5)), "1 0");
    EXPECT_EQ(idsOfNumbers5And6(numbered(1, 6) + numbered(2, 5)), "2 1");
    EXPECT_EQ(idsOfNumbers5And6(numbered(1, 5) + numbered(2, 6)), "1 2") << "swapped";
    EXPECT_EQ(idsOfNumbers5And6(numbered(3, 6) + numbered(2, 6)), "0 3") << "shared";
    EXPECT_EQ(idsOfNumbers5And6(numbered(4, 6)), "0 4") << "replaced";
}

TEST(UpdateNotifier, AListenerHearsItsOwnCodesOnceAndCanStillReadWhatIsDeleted) {
    Catalogue catalogue;
    std::vector<ChannelRef> heard;
    CCallbackUpdateListener listener(
        [&](uint32_t /*code*/, int32_t w, const std::any& /*l*/) { heard.push_back(catalogue.store.GetChannel(w)); });
    listener.AddCode(UPDATE_CHANNEL_DELETED);
    catalogue.notifier.AddListener(listener);
    catalogue.notifier.AddListener(listener);

    catalogue.Full(Ch(1));
    const ChannelRef first = catalogue.store.GetChannel(1);
    catalogue.Full(Ch(2));
    EXPECT_THAT(heard, testing::ElementsAre(first));
    EXPECT_EQ(catalogue.events.Take(), "added 1, added 2, deleted 1");
}

}  // namespace
}  // namespace qel::channels
