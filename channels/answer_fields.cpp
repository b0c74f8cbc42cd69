#include "channels/answer_fields.h"

#include <limits>

#include "platform/os/log.h"
#include "platform/os/text.h"

namespace qel::channels {

const CXmlElement* RootNamed(const CXmlDocument& answer, std::string_view name) {
    const CXmlElement* root = answer.GetRoot();
    return root != nullptr && root->IsNamed(name) ? root : nullptr;
}

bool CheckDocver(const CXmlElement& root, std::string_view expected, std::string_view reader) {
    if (root.AttributeIs(u"docver", expected)) return true;
    if (root.AttributeValue(u"docver")) Log("{} - docver isn't correct.", reader);
    return false;
}

std::optional<ChannelStreamAddress> ReadFchid(const CXmlElement& element) {
    const int64_t fchid = LeadingInt64(element.NarrowAttribute(u"FCHID").value_or(""));
    const int64_t id = fchid >> ChannelStreamAddress::kChannelShift;
    if (id <= 0 || id > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return ChannelStreamAddress{uint64_t(fchid)};
}

}  // namespace qel::channels
