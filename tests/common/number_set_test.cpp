/*
 * Pins down the small language of semicolon-separated numbers, ranges and stars. NumberSetContains
 * tests one number against an expression, CollectNumberSet lists the numbers, and ParseStringSet
 * splits plain texts.
 */
#include "common/number_set.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

NumberSet Collected(std::string_view expression) {
    NumberSet numbers;
    CollectNumberSet(expression, numbers);
    return numbers;
}

TEST(NumberSet, MatchesWellFormedItemsOnly) {
    for (const auto* covering : {u"1;5-9", u"-7", u"7-", u"*", u"x;;7;8", u"0-4294967295"}) {
        EXPECT_TRUE(NumberSetContains(7, covering));
    }
    // Reversed or doubled ranges, stray letters and spaces make an item match nothing; they don't
    // spoil its neighbours, as "x;;7;8" shows above.
    for (const auto* other : {u"8-", u"9-5", u"7-8-9", u"a7", u" 7", u"**", u"-", u""}) {
        EXPECT_FALSE(NumberSetContains(7, other));
    }
    // A number too large for 32 bits matches 0.
    EXPECT_TRUE(NumberSetContains(0, u"99999999999"));
}

TEST(NumberSet, CollectsClosedRangesUpToItsBound) {
    const std::pair<std::string_view, NumberSet> cases[] = {
        {"3;1-2;5-", {1, 2, 3}},       {"-2", {0, 1, 2}},
        {"4;*;9", {kAllNumbers}},      {"4294967294-4294967295", {4294967294, 4294967295}},
        {"-65536;-4294967295;7", {7}},
    };
    for (const auto& [expression, numbers] : cases) EXPECT_EQ(Collected(expression), numbers) << expression;
    // The range fills the set to its bound, and the 0 after it is not added.
    EXPECT_EQ(Collected("1-65536;0").size(), 65536);
}

TEST(StringSet, KeepsItemsAsTheyAreUnlessAStarIsAmongThem) {
    std::set<std::u16string> texts;
    ParseStringSet(u"en-us;; fr-fr", texts);
    EXPECT_EQ(texts, (std::set<std::u16string>{u"en-us", u" fr-fr"}));
    ParseStringSet(u"de-de;*;it-it", texts);
    EXPECT_EQ(texts, std::set<std::u16string>{u"*"});
}

}  // namespace
}  // namespace qel
