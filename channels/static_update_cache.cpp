// Writes the store as ChannelList.xml: a full list in UTF-16LE without a byte-order mark, one element a line.
#include <fmt/core.h>

#include "channels/list_elements.h"
#include "channels/static_update.h"
#include "platform/os/bytes.h"
#include "platform/os/unicode.h"

namespace qel::channels {
namespace {

constexpr size_t kIndentWidth = 3;

struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<Element> children;
};

std::string EscapeXmlText(std::string_view text) {
    std::string escaped;
    for (const char c : XmlEscape(text)) escaped += c == '%' ? std::string_view("&#37;") : std::string_view(&c, 1);
    return escaped;
}

void WriteXmlElement(const Element& element, std::string& out, size_t depth) {
    const std::string indent(depth * kIndentWidth, ' ');
    out += fmt::format("{}<{}", indent, element.name);
    for (const auto& [name, value] : element.attributes) out += fmt::format(R"( {}="{}")", name, EscapeXmlText(value));

    if (!element.text.empty()) {
        out += fmt::format(">{}</{}>\n", EscapeXmlText(element.text), element.name);
    } else if (element.children.empty() && depth > 0) {
        out += "/>\n";
    } else {
        out += ">\n";
        for (const Element& child : element.children) WriteXmlElement(child, out, depth + 1);
        out += fmt::format("{}</{}>\n", indent, element.name);
    }
}

Element NumberElement(std::string name, int64_t value) {
    return {.name = std::move(name), .text = std::to_string(value)};
}

Element ChannelElement(const ChannelInfo& channel, ChannelStreamAddress address) {
    const bool isStream = channel.kind == ChannelKind::Stream;
    return {.name = isStream ? "CHS" : "CH",
            .attributes = {{isStream ? "CHID" : "FCHID", std::to_string(isStream ? channel.id : address.fchid)},
                           {"AF", std::to_string(channel.adFlag)}},
            .children = {
                {.name = "N", .attributes = {{"L", "zh-cn"}}, .text = WideToNarrow(channel.name)},
                {.name = "D", .attributes = {{"L", "zh-cn"}}, .text = WideToNarrow(channel.description)},
                NumberElement("NUM", int32_t(channel.number)),  // signed, as it is read
                {.name = "T", .text = channel.subscription ? "S" : "F"},
                NumberElement("B", channel.b),
                {.name = "C", .text = WideToNarrow(channel.c)},
                {.name = "PL", .text = WideToNarrow(channel.language)},
                NumberElement("STATUS", int32_t(channel.status)),
                NumberElement("QC", channel.quality),
            }};
}

// The members of `group` and then its subgroups.
void WriteGroup(const CStaticUpdate& store, const ChannelGroup& group, Element& element) {
    for (const uint32_t channel : group.channels.ToVector()) element.children.push_back(NumberElement("GC", channel));
    for (const uint32_t id : group.children.ToVector()) {
        const ChannelGroup& child = *store.FindGroup(id);
        element.children.push_back(
            {.name = "G", .attributes = {{"ID", std::to_string(id)}, {"N", WideToNarrow(child.info.name)}}});
        WriteGroup(store, child, element.children.back());
    }
}

}  // namespace

bool CStaticUpdate::WriteCache(const Path& path, std::string_view version) const {
    Element root{.name = std::string(kListRoot),
                 .attributes = {{"docver", std::string(kListDocver)},
                                {"result", "success"},
                                {"type", "full"},
                                {"version", std::string(version)}}};
    for (const auto& [id, entry] : m_channels) root.children.push_back(ChannelElement(*entry.record, entry.address));
    WriteGroup(*this, m_groups.at(kRootGroup), root);

    std::string text;
    WriteXmlElement(root, text, 0);
    ByteWriter file(std::endian::little);
    for (const char16_t unit : NarrowToWide(text)) file.U16(unit);
    return ReplaceFile(path, AsText(file.View()));
}

}  // namespace qel::channels
