#include "common/xml.h"

#include <expat.h>

#include <algorithm>

#include "platform/os/log.h"
#include "platform/os/text.h"
#include "platform/os/unicode.h"

namespace qel {

class XmlTreeBuilder {
public:
    std::optional<CXmlElement> Parse(std::string_view bytes) {
        XML_SetUserData(m_parser.get(), this);
        XML_SetElementHandler(m_parser.get(), OnStart, OnEnd);
        XML_SetCharacterDataHandler(m_parser.get(), OnText);
        if (XML_Parse(m_parser.get(), bytes.data(), int(bytes.size()), XML_TRUE) == XML_STATUS_OK) {
            return std::move(m_document.m_children.front());
        }
        const XML_Error error = m_parser ? XML_GetErrorCode(m_parser.get()) : XML_ERROR_NO_MEMORY;
        Log("Unable to load xml file (error code #{}: {})", int(error), XML_ErrorString(error));
        return std::nullopt;
    }

private:
    static XmlTreeBuilder& From(void* user) { return *static_cast<XmlTreeBuilder*>(user); }

    static void OnStart(void* user, const char* name, const char** attributes) {
        XmlTreeBuilder& self = From(user);
        if (self.m_open.size() > kMaxXmlDepth) XML_StopParser(self.m_parser.get(), XML_FALSE);
        CXmlElement& element = self.m_open.back()->m_children.emplace_back();
        element.m_name = NarrowToWide(name);
        for (; *attributes != nullptr; attributes += 2) {
            element.m_attributes.push_back({NarrowToWide(attributes[0]), NarrowToWide(attributes[1])});
        }
        self.m_open.push_back(&element);
    }

    static void OnEnd(void* user, const char* /*name*/) { From(user).m_open.pop_back(); }

    static void OnText(void* user, const char* text, int length) {
        From(user).m_open.back()->m_text += NarrowToWide({text, size_t(length)});
    }

    // Naming an encoding makes expat ignore the declared one; it still recognises UTF-16 by the first two bytes.
    std::unique_ptr<XML_ParserStruct, DeleteWith<XML_ParserFree>> m_parser{XML_ParserCreate("UTF-8")};
    CXmlElement m_document;
    std::vector<CXmlElement*> m_open{&m_document};  // only the innermost gains children, so these never move
};

std::optional<std::u16string_view> CXmlElement::AttributeValue(std::u16string_view name) const {
    const auto attribute = std::ranges::find(m_attributes, name, &Attribute::name);
    if (attribute == m_attributes.end()) return std::nullopt;
    return attribute->value;
}

std::optional<std::u16string_view> CXmlElement::Text() const {
    if (m_text.empty()) return std::nullopt;
    return m_text;
}

int32_t CXmlElement::IntValue() const {
    return LeadingInt(NarrowText());
}

std::optional<std::string> CXmlElement::NarrowAttribute(std::u16string_view name) const {
    const auto value = AttributeValue(name);
    if (!value) return std::nullopt;
    return WideToNarrow(*value);
}

std::string CXmlElement::NarrowText() const {
    return WideToNarrow(m_text);
}

bool CXmlElement::IsNamed(std::string_view name) const {
    return EqualsNoCase(WideToNarrow(m_name), name);
}

bool CXmlElement::AttributeIs(std::u16string_view name, std::string_view value) const {
    const auto actual = NarrowAttribute(name);
    return actual && EqualsNoCase(*actual, value);
}

const CXmlElement* CXmlElement::ChildAt(size_t index) const {
    return index < m_children.size() ? &m_children[index] : nullptr;
}

const CXmlElement* CXmlElement::Child(std::u16string_view name) const {
    const auto child = std::ranges::find(m_children, name, &CXmlElement::Name);
    return child == m_children.end() ? nullptr : &*child;
}

CXmlDocument::Result CXmlDocument::LoadBuffer(std::string_view bytes) {
    m_root = XmlTreeBuilder().Parse(bytes);
    return m_root ? Result::Loaded : Result::Malformed;
}

CXmlDocument::Result CXmlDocument::LoadFile(const Path& path) {
    Clear();
    const auto bytes = ReadFile(path);
    return bytes ? LoadBuffer(*bytes) : Result::CannotOpen;
}

bool CXmlDocument::LoadAnswer(std::string_view answer, std::string_view rootText) {
    Clear();
    const auto document = AnswerDocument(answer, rootText);
    return document && LoadBuffer(*document) == Result::Loaded;
}

std::optional<std::string_view> AnswerDocument(std::string_view answer, std::string_view rootText) {
    const size_t start = answer.find(rootText);
    if (start == std::string_view::npos) return std::nullopt;
    const std::string_view text = answer.substr(start);
    return text.substr(0, text.find('\0'));
}

std::string XmlEscape(std::string_view text) {
    std::u16string escaped;
    for (const char16_t c : NarrowToWide(text)) {
        switch (c) {
            case '&': escaped += u"&amp;"; break;
            case '<': escaped += u"&lt;"; break;
            case '>': escaped += u"&gt;"; break;
            case '"': escaped += u"&quot;"; break;
            case '\'': escaped += u"&#39;"; break;
            case '\t': escaped += u"&#9;"; break;  // a parser would turn these three into spaces or line feeds
            case '\n': escaped += u"&#10;"; break;
            case '\r': escaped += u"&#13;"; break;
            default: escaped += c < ' ' || c > u'\uFFFD' ? u'\uFFFD' : c;
        }
    }
    return WideToNarrow(escaped);
}

}  // namespace qel
