#include "platform/os/ini_reader.h"

#include "platform/os/text.h"

namespace qel {

int CIniReader::LoadFile(const Path& path) {
    const File file = OpenFile(path, "rb");
    if (!file) return errno;
    const auto text = ReadRest(file.get());
    if (!text) return kShortRead;
    Parse(*text);
    return 0;
}

void CIniReader::Parse(std::string_view text) {
    m_values.clear();
    std::string section;
    for (const std::string_view rawLine : Split(text, '\n')) {
        const std::string_view line = Trim(rawLine);
        if (line.starts_with(';') || line.starts_with('#')) continue;
        if (line.starts_with('[')) {
            if (const size_t end = line.find(']'); end != line.npos) section = ToLower(Trim(line.substr(1, end - 1)));
        } else if (const size_t equals = line.find('='); equals != line.npos && equals > 0) {
            m_values[{section, ToLower(Trim(line.substr(0, equals)))}] = Trim(line.substr(equals + 1));
        }
    }
}

std::optional<std::string> CIniReader::Find(std::string_view section, std::string_view key) const {
    const auto entry = m_values.find({ToLower(section), ToLower(key)});
    if (entry == m_values.end()) return std::nullopt;
    return entry->second;
}

std::string CIniReader::GetValue(std::string_view section, std::string_view key, std::string_view fallback) const {
    return Find(section, key).value_or(std::string(fallback));
}

}  // namespace qel
