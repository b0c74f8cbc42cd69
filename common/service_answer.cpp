#include "common/service_answer.h"

#include "platform/os/log.h"

namespace qel {

bool CheckRootName(const CXmlElement& root, std::string_view expected, std::string_view reader) {
    if (root.IsNamed(expected)) return true;
    Log("{} - XML root name is not correct.", reader);
    return false;
}

bool CheckResult(const CXmlElement& root, std::string_view reader) {
    if (root.AttributeIs(u"result", "success")) return true;
    Log("{} - XML file is not download successfully.", reader);
    return false;
}

}  // namespace qel
