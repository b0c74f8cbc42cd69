// The registry: a folder for each key and a file for each value. Values are replaced atomically, so any thread or
// process may use it.
#pragma once

#include "platform/os/files.h"

namespace qel {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine };

class RegistryKey {
public:
    // `name` is a chain of key names joined by `\`, matched exactly.
    static std::optional<RegistryKey> Open(Hive hive, std::string_view name);
    static std::optional<RegistryKey> Create(Hive hive, std::string_view name);
    // With everything under it; true when the key is gone afterwards.
    static bool Delete(Hive hive, std::string_view name);

    // A value is text or raw bytes. The empty name is the key's default value.
    std::optional<std::string> Get(std::string_view name) const;
    bool Set(std::string_view name, std::string_view value) const;

private:
    explicit RegistryKey(Path folder) : m_folder(std::move(folder)) {}

    Path m_folder;
};

}  // namespace qel
