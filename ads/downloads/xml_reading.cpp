#include "ads/downloads/xml_reading.h"

#include "ads/downloads/time_text.h"
#include "common/service_answer.h"
#include "platform/os/log.h"
#include "platform/os/text.h"

namespace qel::ads {

AnswerError LoadResponse(CXmlDocument& document, std::string_view answer, std::string_view rootName,
                         std::string_view caller, std::string_view announcedAs) {
    constexpr size_t kLoggedLength = 200;
    if (answer.empty()) return AnswerError::Empty;
    const std::string rootText = fmt::format("<{}", rootName);
    if (answer.find(rootText) == std::string_view::npos) return AnswerError::NoRootText;
    if (!announcedAs.empty()) Log("{} - Got {}, now parsing...", caller, announcedAs);
    if (!document.LoadAnswer(answer, rootText)) {
        Log("{} - Failed to load xml content '{}'.", caller, answer.substr(0, kLoggedLength));
        return AnswerError::Malformed;
    }
    if (!CheckRootName(*document.GetRoot(), rootName, caller)) return AnswerError::WrongRoot;
    return CheckResult(*document.GetRoot(), caller) ? AnswerError::None : AnswerError::NotSuccess;
}

const CXmlElement* FindChild(const CXmlElement& parent, std::string_view name) {
    for (const CXmlElement& child : parent.Children()) {
        if (child.IsNamed(name)) return &child;
    }
    return nullptr;
}

uint32_t NumberOf(std::string_view text) {
    return uint32_t(LeadingInt64(text));
}

uint32_t NumberOf(const CXmlElement& element) {
    return NumberOf(element.NarrowText());
}

std::optional<int64_t> TimeAttribute(const CXmlElement& element, std::u16string_view name) {
    return ParseUtcTimeString(element.AttributeValue(name).value_or(u""));
}

}  // namespace qel::ads
