// The one reader of INI files. Section and key names compare without regard to case.
#pragma once

#include <map>

#include "platform/os/files.h"

namespace qel {

class CIniReader {
public:
    static constexpr int kShortRead = -1;

    // 0, the error number when the file can't be opened, or kShortRead.
    int LoadFile(const Path& path);
    // Replaces what was read before. Lines that mean nothing are skipped.
    void Parse(std::string_view text);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string GetValue(std::string_view section, std::string_view key, std::string_view fallback) const;

private:
    using SectionAndKey = std::pair<std::string, std::string>;  // in lower case

    std::map<SectionAndKey, std::string> m_values;
};

}  // namespace qel
