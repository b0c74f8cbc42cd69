/*
 * Checks the file that the channel store writes of itself and its way back through the list
 * parser. The first test fixes the exact bytes; the others write a catalogue, load the file into a
 * fresh one and compare the two, or make the write fail. Since the cache is an ordinary full list,
 * whatever the store accepts must also survive being read as one.
 */
#include <fmt/core.h>
#include <sys/mount.h>

#include "tests/channels/catalogue.h"

namespace qel::channels {
namespace {

TEST(ListCache, IsAFullListInUtf16WithAnElementALine) {
    const Path file = test::Root() / "ChannelList.xml";
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.store.WriteCache(file, "1"));
    EXPECT_EQ(ReadFile(file),
              AsUtf16Le(uR"(<X_GET_CHANNEL_LIST_RESPONSE docver="3.0" result="success" type="full" version="1">
</X_GET_CHANNEL_LIST_RESPONSE>
)"));

    // The channel gives only a few fields, and the cache spells out the rest with their defaults.
    // FCHID 5054723 belongs to channel 1234, as 1234 * 4096 + 259, and is written back with its
    // low bits. GC comes before the nested groups, whatever their order in the list.
    catalogue.Full(R"(<CH FCHID="5054723" AF="-3"><N>&amp;&lt;%&gt;😀</N><NUM>7</NUM><T>S</T></CH>)"
                   R"(<G ID="2" N="&quot;"><G ID="3" N="b"><G ID="4" N="c"/></G><GC>1234</GC></G>)");
    ASSERT_TRUE(catalogue.store.WriteCache(file, "<2>"));
    EXPECT_EQ(ReadFile(file),
              AsUtf16Le(uR"(<X_GET_CHANNEL_LIST_RESPONSE docver="3.0" result="success" type="full" version="&lt;2&gt;">
   <CH FCHID="5054723" AF="-3">
      <N L="zh-cn">&amp;&lt;&#37;&gt;😀</N>
      <D L="zh-cn">7</D>
      <NUM>7</NUM>
      <T>S</T>
      <B>0</B>
      <C/>
      <PL>en</PL>
      <STATUS>1</STATUS>
      <QC>0</QC>
   </CH>
   <G ID="2" N="&quot;">
      <GC>1234</GC>
      <G ID="3" N="b">
         <G ID="4" N="c"/>
      </G>
   </G>
</X_GET_CHANNEL_LIST_RESPONSE>
)"));
}

TEST(ListCache, GivesBackEveryFieldAtAnyLength) {
    std::string text;
    // Each repeat makes ten UTF-16 units, so each text has 10,000. The line breaks have to be
    // written as character references, because an XML parser turns a bare carriage return into a
    // line feed and both into spaces in an attribute.
    for (int i = 0; i < 1000; ++i) text += "&amp;&lt;&gt;&quot;'%&#10;&#13;😀";
    Catalogue written;
    // Members and groups come in falling order, 2 before 1 and 10 before 5, so a cache that sorted
    // them would give another tree.
    written.Full(R"(<CHS CHID="1" AF="0"><NUM>-7</NUM><B>65534</B><STATUS>0</STATUS><QC>80</QC><N>)" + text +
                 "</N><D>" + text + "</D><C>" + text + "</C><PL>" + text + "</PL></CHS>" + Ch(2) + R"(<G ID="10" N=")" +
                 text + R"("><GC>2</GC><GC>1</GC></G><G ID="5" N=""/>)");
    const Path file = test::Root() / "ChannelList.xml";
    ASSERT_TRUE(written.store.WriteCache(file, written.state.version));

    Catalogue read;
    ASSERT_EQ(read.Apply(Parsed(ReadFile(file).value())), ListResult::Full);
    EXPECT_EQ(read.Tree(), written.Tree());
    EXPECT_EQ(*read.store.GetChannel(1), *written.store.GetChannel(1));
    EXPECT_EQ(read.state.version, written.state.version);
}

TEST(ListCache, NoGroupGoesDeeperThanTheCacheCanBeReadBack) {
    // The deepest group that holds a channel, and the list's last event, which is the step before the one left out.
    const auto check = [](const std::string& groups, std::string_view lastEvent) {
        Catalogue written;
        ASSERT_EQ(written.Full(Ch(1) + groups), ListResult::Full);
        const std::string events = written.events.Take();
        EXPECT_EQ(events.substr(events.rfind(", ") + 2), lastEvent);
        const std::set<uint32_t> holders = written.store.GetChannelGroups(1);
        ASSERT_EQ(holders.size(), 1u);
        size_t depth = 0;
        // Climbs from the one group that holds channel 1 to the root. With the list's own element
        // outside and the GC inside, 254 groups make 256 nested elements in the file.
        for (uint32_t group = *holders.begin(); group != kRootGroup; group = written.store.FindGroup(group)->parent) {
            ++depth;
        }
        EXPECT_EQ(depth, 254u);

        const Path file = test::Root() / "ChannelList.xml";
        ASSERT_TRUE(written.store.WriteCache(file, written.state.version));
        CXmlDocument cache;
        ASSERT_TRUE(cache.Load(file));
        Catalogue read;
        ASSERT_EQ(read.Apply(cache), ListResult::Full);
        EXPECT_EQ(read.Tree(), written.Tree());
    };

    // Each G after the first adds a group at the top and moves the chain so far under it.
    std::string chain = R"(<G ID="2" N="g"><G ID="1" N="g"><GC>1</GC></G></G>)";
    // After the step for id 254 the chain is 254 groups deep. Id 255 is still added at the top,
    // but moving 254 under it would make 255 levels, so the addition is the last event.
    for (int id = 3; id <= 255; ++id) chain += fmt::format(R"(<G ID="{}" N="g"><G ID="{}" N="g"/></G>)", id, id - 1);
    {
        SCOPED_TRACE("a move");
        check(chain, "group-added 0/255");
    }

    // The groups nest in the list itself.
    std::string nested = R"(<G ID="254" N="g"><GC>1</GC><G ID="255" N="g"/></G>)";
    for (int id = 253; id >= 1; --id) nested = fmt::format(R"(<G ID="{}" N="g">{}</G>)", id, nested);
    {
        SCOPED_TRACE("an addition");
        check(nested, "joined 254/1");
    }
}

TEST(ListCache, AFailedWriteSaysSoAndLeavesTheOldFile) {
    const Path disk = test::Root() / "disk";
    Catalogue catalogue;
    EXPECT_FALSE(catalogue.store.WriteCache(disk / "ChannelList.xml", "1"));

    MakeFolders(disk);
    // The mount needs the right to mount file systems. It gives a disk of 64 KB, and the 100,000
    // letters below take 200,000 bytes in UTF-16, so the second write runs out of room. The old
    // file can survive only if the new one doesn't overwrite it in place.
    ASSERT_EQ(::mount("none", disk.c_str(), "tmpfs", 0, "size=64k"), 0);
    EXPECT_TRUE(catalogue.store.WriteCache(disk / "ChannelList.xml", "1"));
    const auto old = ReadFile(disk / "ChannelList.xml");
    catalogue.Full(Ch(1, "<D>" + std::string(100'000, 'd') + "</D>"));
    EXPECT_FALSE(catalogue.store.WriteCache(disk / "ChannelList.xml", "2"));
    EXPECT_EQ(ReadFile(disk / "ChannelList.xml"), old);
    ::umount(disk.c_str());
}

}  // namespace
}  // namespace qel::channels
