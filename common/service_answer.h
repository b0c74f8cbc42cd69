// The two checks with which the readers of a service's XML answer begin. A failure is logged in the reader's name.
#pragma once

#include "common/xml.h"

namespace qel {

bool CheckRootName(const CXmlElement& root, std::string_view expected, std::string_view reader);
bool CheckResult(const CXmlElement& root, std::string_view reader);

}  // namespace qel
