// XML documents as small read-only trees. A document and its elements belong to the thread that loaded it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/os/files.h"

namespace qel {

// Valid while its document is loaded. Names are matched exactly.
class CXmlElement {
public:
    std::u16string_view Name() const { return m_name; }
    std::optional<std::u16string_view> AttributeValue(std::u16string_view name) const;
    // None when the element has no character content.
    std::optional<std::u16string_view> Text() const;
    // The text's leading number, else 0.
    int32_t IntValue() const;

    std::optional<std::string> NarrowAttribute(std::u16string_view name) const;
    std::string NarrowText() const;

    // These two take the given name, or value, in either letter case.
    bool IsNamed(std::string_view name) const;
    bool AttributeIs(std::u16string_view name, std::string_view value) const;

    std::span<const CXmlElement> Children() const { return m_children; }
    size_t ChildCount() const { return m_children.size(); }
    const CXmlElement* ChildAt(size_t index) const;
    // The first of that name.
    const CXmlElement* Child(std::u16string_view name) const;

private:
    friend class XmlTreeBuilder;

    struct Attribute {
        std::u16string name;
        std::u16string value;
    };

    std::u16string m_name;
    std::vector<Attribute> m_attributes;
    std::u16string m_text;
    std::vector<CXmlElement> m_children;
};

// The reader refuses a document whose elements nest deeper than this, the root being the first level.
inline constexpr size_t kMaxXmlDepth = 256;

class CXmlDocument {
public:
    enum class Result { Loaded = 0, CannotOpen = 2, Malformed = 3 };

    // The bytes are UTF-16 when they start with a byte-order mark or a wide `<`, and UTF-8 otherwise, whatever a
    // declaration says. A malformed document is logged.
    Result LoadBuffer(std::string_view bytes);
    Result LoadFile(const Path& path);
    bool Load(const Path& path) { return LoadFile(path) == Result::Loaded; }
    // Loads a service's answer from where `rootText` first stands; false without it.
    bool LoadAnswer(std::string_view answer, std::string_view rootText);
    void Clear() { m_root.reset(); }

    const CXmlElement* GetRoot() const { return m_root ? &*m_root : nullptr; }

private:
    std::optional<CXmlElement> m_root;
};

// What LoadAnswer reads of a service's answer: from where `rootText` first stands to the end, or to a NUL, which a
// server may send as its text's terminator. None without `rootText`.
std::optional<std::string_view> AnswerDocument(std::string_view answer, std::string_view rootText);

// Makes UTF-8 text fit for an element or an attribute value, of XML or HTML. What XML can't hold becomes U+FFFD.
std::string XmlEscape(std::string_view text);

}  // namespace qel
