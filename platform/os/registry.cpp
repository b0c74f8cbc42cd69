#include "platform/os/registry.h"

#include "platform/os/folders.h"
#include "platform/os/text.h"

namespace qel {
namespace {

const char* HiveName(Hive hive) {
    switch (hive) {
        case Hive::ClassesRoot: return "HKEY_CLASSES_ROOT";
        case Hive::CurrentUser: return "HKEY_CURRENT_USER";
        case Hive::LocalMachine: return "HKEY_LOCAL_MACHINE";
    }
    return "";
}

Path KeyFolder(Hive hive, std::string_view name) {
    Path folder = LocationPath(Location::Registry) / HiveName(hive);
    for (const std::string_view key : Split(name, '\\')) folder /= AsFileName(key);
    return folder;
}

std::string ValueFile(std::string_view name) {
    return name.empty() ? "(default)" : AsFileName(name);
}

}  // namespace

std::optional<RegistryKey> RegistryKey::Open(Hive hive, std::string_view name) {
    Path folder = KeyFolder(hive, name);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
    return RegistryKey(std::move(folder));
}

std::optional<RegistryKey> RegistryKey::Create(Hive hive, std::string_view name) {
    MakeFolders(KeyFolder(hive, name));
    return Open(hive, name);
}

bool RegistryKey::Delete(Hive hive, std::string_view name) {
    std::error_code error;
    std::filesystem::remove_all(KeyFolder(hive, name), error);
    return !error;
}

std::optional<std::string> RegistryKey::Get(std::string_view name) const {
    return ReadFile(m_folder / ValueFile(name));
}

bool RegistryKey::Set(std::string_view name, std::string_view value) const {
    return ReplaceFile(m_folder / ValueFile(name), value);
}

}  // namespace qel
