/*
 * Checks that XML is read into elements with UTF-16 names and texts, and that unusable input
 * leaves no tree behind. Documents come from a buffer, a file or the part of an answer that starts
 * at a given root text. Escaping is checked by reading its output back through the same parser.
 */
#include "common/xml.h"

#include "tests/support/support.h"

namespace qel {
namespace {

using enum CXmlDocument::Result;

TEST(Xml, GivesNamesAttributesTextsAndChildren) {
    CXmlDocument document;
    ASSERT_EQ(document.LoadBuffer("<r a='&lt;\xC3\xA9'><n> -12x</n><e b=''/><n>2</n></r>"), Loaded);
    const CXmlElement& root = *document.GetRoot();

    EXPECT_EQ(root.Name(), u"r");
    EXPECT_EQ(root.AttributeValue(u"a"), u"<\u00E9");
    EXPECT_FALSE(root.AttributeValue(u"A"));
    // The number is read past the leading space and up to the first character that is no digit.
    EXPECT_EQ(root.Child(u"n")->IntValue(), -12);
    // An element without text gives no value, while an empty attribute is present with an empty
    // value.
    EXPECT_FALSE(root.ChildAt(1)->Text());
    EXPECT_EQ(root.ChildAt(1)->AttributeValue(u"b"), u"");
    EXPECT_EQ(root.ChildAt(3), nullptr);
    EXPECT_EQ(root.Child(u"N"), nullptr);
}

TEST(Xml, RecognisesTheEncodingByTheBytesWhateverIsDeclared) {
    // The views point into string literals, which last for the whole program, so no copy is
    // needed.
    const auto bytesOf = [](std::u16string_view wide) { return AsText(std::as_bytes(std::span(wide))); };
    for (const std::string_view bytes : {
             bytesOf(u"<?xml version='1.0' encoding='UTF-8'?><r>\u00E9\U0001F600</r>"),
             bytesOf(u"\uFEFF<r>\u00E9\U0001F600</r>"),
             std::string_view("<?xml version='1.0' encoding='UTF-16'?><r>\u00E9\U0001F600</r>"),
         }) {
        CXmlDocument document;
        ASSERT_EQ(document.LoadBuffer(bytes), Loaded);
        EXPECT_EQ(document.GetRoot()->Text(), u"\u00E9\U0001F600");
    }
}

TEST(Xml, RefusesMalformedAndTooDeepDocuments) {
    const auto nested = [](int depth) {
        std::string text = "<a/>";
        while (--depth > 0) text = "<a>" + text + "</a>";
        return text;
    };
    CXmlDocument document;
    // The deepest nesting accepted is 256 elements, counting the root.
    EXPECT_EQ(document.LoadBuffer(nested(256)), Loaded);
    for (const std::string& text : {nested(257), nested(5000), {""}, {"<a>"}, {"<a>\xFF</a>"}, {"<a/><b/>"}}) {
        EXPECT_EQ(document.LoadBuffer(text), Malformed) << text.substr(0, 20);
        // The document held a tree from the load above; a failed load has to drop it.
        EXPECT_EQ(document.GetRoot(), nullptr);
    }
    EXPECT_EQ(document.LoadFile(test::Root() / "missing"), CannotOpen);
}

TEST(Xml, LoadsAnAnswerFromItsRootText) {
    CXmlDocument document;
    EXPECT_TRUE(document.LoadAnswer("noise <X_R a='1'/>\n", "<X_R"));
    EXPECT_FALSE(document.LoadAnswer("<html/>", "<X_R"));
    // The document ends at the zero byte, so the second root text behind it is ignored. The length
    // 17 is given because a plain literal would end at that byte.
    EXPECT_EQ(AnswerDocument(std::string_view("noise <X_R/>\0<X_R", 17), "<X_R"), "<X_R/>");
    EXPECT_EQ(AnswerDocument("<html/>", "<X_R"), std::nullopt);
}

TEST(Xml, EscapedTextIsReadBackUnchangedOrMended) {
    // Tabs and line ends need character references, since an XML parser turns them into spaces in
    // attributes and a raw carriage return into a line feed in text. The last two bytes can't be
    // written in XML at all and come back as replacement characters.
    const std::string escaped = XmlEscape("<&>\"'\t\r\n%\U0001F600\x01\xFF");
    CXmlDocument document;
    ASSERT_EQ(document.LoadBuffer("<r a=\"" + escaped + "\">" + escaped + "</r>"), Loaded);
    EXPECT_EQ(document.GetRoot()->Text(), u"<&>\"'\t\r\n%\U0001F600\uFFFD\uFFFD");
    EXPECT_EQ(document.GetRoot()->AttributeValue(u"a"), document.GetRoot()->Text());
}

}  // namespace
}  // namespace qel
