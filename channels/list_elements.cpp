#include "channels/list_elements.h"

#include "channels/answer_fields.h"
#include "platform/os/text.h"
#include "platform/os/unicode.h"

namespace qel::channels {
namespace {

constexpr int32_t kNoNumber = -1;
constexpr size_t kMaxCountryLength = 4095;

std::optional<std::u16string_view> ChildText(const CXmlElement& element, std::u16string_view name) {
    const CXmlElement* child = element.Child(name);
    return child != nullptr ? child->Text() : std::nullopt;
}

std::optional<int32_t> ChildNumber(const CXmlElement& element, std::u16string_view name) {
    const CXmlElement* child = element.Child(name);
    if (child == nullptr || child->IntValue() == kNoNumber) return std::nullopt;
    return child->IntValue();
}

}  // namespace

bool IsChannelElement(const CXmlElement& element) {
    return element.Name() == u"CH" || element.Name() == u"CHS";
}

std::optional<ChannelKey> ReadChannelKey(const CXmlElement& element) {
    if (element.Name() == u"CH") {
        const auto address = ReadFchid(element);
        if (!address) return std::nullopt;
        return ChannelKey{ChannelKind::PeerToPeer, *address};
    }
    const int32_t id = LeadingInt(element.NarrowAttribute(u"CHID").value_or(""));
    if (id <= 0) return std::nullopt;
    return ChannelKey{ChannelKind::Stream, {uint64_t(id) << ChannelStreamAddress::kChannelShift}};
}

std::optional<ChannelInfo> ReadChannel(const CXmlElement& element, const ChannelKey& key) {
    const auto name = ChildText(element, u"N");
    const auto number = ChildNumber(element, u"NUM");
    if (!name || !number) return std::nullopt;

    ChannelInfo channel{.id = key.Id(), .number = uint32_t(*number), .name = std::u16string(*name), .kind = key.kind};
    channel.description = ChildText(element, u"D").value_or(NarrowToWide(std::to_string(*number)));
    channel.subscription = EqualsNoCase(WideToNarrow(ChildText(element, u"T").value_or(u"")), "S");
    channel.c = ChildText(element, u"C").value_or(u"");
    if (const auto b = uint16_t(ChildNumber(element, u"B").value_or(0)); b != uint16_t(kNoNumber)) channel.b = b;
    if (const auto adFlag = element.NarrowAttribute(u"AF")) channel.adFlag = int16_t(LeadingInt(*adFlag));
    if (const auto language = ChildText(element, u"PL")) channel.language = *language;
    return channel;
}

void ReadLastLiveState(const CXmlElement& element, ChannelInfo& channel) {
    if (const auto status = ChildNumber(element, u"STATUS")) channel.status = uint32_t(*status);
    if (const auto quality = ChildNumber(element, u"QC")) channel.quality = uint16_t(*quality);
}

std::optional<GroupInfo> ReadGroup(const CXmlElement& element) {
    const auto id = element.NarrowAttribute(u"ID");
    const auto name = element.AttributeValue(u"N");
    if (element.Name() != u"G" || !id || !name || LeadingInt(*id) < 0) return std::nullopt;
    return GroupInfo{uint32_t(LeadingInt(*id)), std::u16string(*name)};
}

std::optional<std::string> ReadCountry(const CXmlElement& locale) {
    std::string country = WideToNarrow(ChildText(locale, u"COUNTRY").value_or(u""));
    if (country.empty() || country.size() > kMaxCountryLength) return std::nullopt;
    return country;
}

}  // namespace qel::channels
