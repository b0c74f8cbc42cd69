/*
 * Runs the text and byte helpers over small inputs with known results, most of them at an edge:
 * cut sequences, full targets, odd digits and reads past the end. The strict Unicode conversions
 * stop at the first trouble and say which kind it was, while WideToNarrow and NarrowToWide put in
 * a replacement character and go on.
 */
#include "platform/os/text.h"

#include "platform/os/hex.h"
#include "platform/os/unicode.h"
#include "tests/support/support.h"

namespace qel {
namespace {

using enum ConversionResult;

TEST(Unicode, Utf8StopsAtTheSequenceThatIsCutIllegalOrTooMuch) {
    // The limit counts UTF-16 units, and left the source bytes from the failing sequence on. The
    // first row needs exactly 5 units, as the last character takes two. In the second, one unit is
    // free after the a, so that character stays whole in the source, 4 bytes. A cut sequence is
    // exhausted, as more bytes could complete it. Encoded surrogates, overlong forms and values
    // above U+10FFFF are illegal.
    const struct {
        std::string_view source;
        size_t limit;
        ConversionResult result;
        std::u16string_view converted;
        size_t left;
    } cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 5, Ok, u"a\u00E9\u20AC\U0001F600", 0},
        {"a\xF0\x9F\x98\x80", 2, TargetExhausted, u"a", 4},
        {"a\xE2\x82", 9, SourceExhausted, u"a", 2},
        {"a\xED\xA0\x80", 9, SourceIllegal, u"a", 3},
        {"\xC0\x80", 9, SourceIllegal, u"", 2},
        {"\xE0\x9F\xBF", 9, SourceIllegal, u"", 3},
        {"\xF4\x90\x80\x80", 9, SourceIllegal, u"", 4},
        {"\x80", 9, SourceIllegal, u"", 1},
        {"\xC3z", 9, SourceIllegal, u"", 2},
    };
    // The row is copied because the conversion shortens source to what is left.
    for (auto [source, limit, result, converted, left] : cases) {
        SCOPED_TRACE(BytesToHex(AsBytes(source)));
        std::u16string target;
        EXPECT_EQ(Utf8ToUtf16(source, target, limit), result);
        EXPECT_EQ(target, converted);
        EXPECT_EQ(source.size(), left);
    }
}

TEST(Unicode, Utf16NeedsItsSurrogatesInPairs) {
    const auto convert = [](std::u16string_view source, size_t limit = 99) {
        std::string target;
        const ConversionResult result = Utf16ToUtf8(source, target, limit);
        return std::pair(result, BytesToHex(AsBytes(target)));
    };
    EXPECT_EQ(convert(u"a\u00E9\u20AC\U0001F600"), std::pair(Ok, std::string("61C3A9E282ACF09F9880")));
    // Here the limit counts bytes: 1 goes to the a, and the euro sign needs 3 where 2 are free.
    EXPECT_EQ(convert(u"a\u20AC", 3), std::pair(TargetExhausted, std::string("61")));
    // A first surrogate at the very end may still get its partner, but one followed by z can't.
    EXPECT_EQ(convert(u"\xD83D").first, SourceExhausted);
    EXPECT_EQ(convert(u"\xD83Dz").first, SourceIllegal);
    EXPECT_EQ(WideToNarrow(u"a\xDE00z"), "a\uFFFDz");
    EXPECT_EQ(NarrowToWide("a\xFFz"), u"a\uFFFDz");
}

TEST(Hex, DecodesUpToTheFirstPairThatIsNone) {
    // Decoding works in pairs: 1G stops it after 0A, and the single f in 00f is dropped.
    for (const auto& [text, decoded] :
         {std::pair("0a1B", "0A1B"), {"0a1G", "0A"}, {"00f", "00"}, {"-1", ""}, {"0x", ""}}) {
        EXPECT_EQ(BytesToHex(HexToBytes(text)), decoded) << text;
    }
}

TEST(LeadingInt, ReadsAsFarAsTheDigitsGo) {
    // A number too large for 32 bits gives the largest value instead of wrapping.
    for (const auto& [text, value] :
         {std::pair(" \t-12x3", -12), {"+7", 7}, {"x1", 0}, {"", 0}, {"99999999999", INT32_MAX}}) {
        EXPECT_EQ(LeadingInt(text), value) << text;
    }
}

TEST(ByteReader, AReadBeyondTheEndFailsItForGood) {
    const Bytes bytes = ByteWriter().U16(0x0102).U8(3).Take();
    EXPECT_EQ(bytes, test::Hex("01 02 03"));
    // The writer put the high byte first, so reading 01 02 as little-endian gives 0x0201.
    ByteReader in(bytes, std::endian::little);
    EXPECT_EQ(in.U16(), 0x0201);
    // One byte is left, too few for two. The failure sticks, so the next U8 gives 0 as well,
    // though the byte 3 was never read.
    EXPECT_EQ(in.U16(), 0);
    EXPECT_EQ(in.U8(), 0);
    EXPECT_FALSE(in.Ok());
}

}  // namespace
}  // namespace qel
