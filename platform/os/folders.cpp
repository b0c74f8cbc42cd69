#include "platform/os/folders.h"

#include <fmt/core.h>

#include <cstdlib>

#include "platform/os/product.h"

namespace qel {
namespace {

Path XdgFolder(const char* variable, const char* underHome) {
    if (const auto folder = EnvironmentVariable(variable)) return *folder;
    return Path(EnvironmentVariable("HOME").value_or("/")) / underHome;
}

Path RunFolder() {
    if (const auto folder = EnvironmentVariable("XDG_RUNTIME_DIR")) return Path(*folder) / "qel";
    return fmt::format("/tmp/qel-{}", ::geteuid());
}

}  // namespace

Path LocationPath(Location location) {
    if (const auto root = EnvironmentVariable("QEL_ROOT")) return LocationPathUnder(*root, location);
    switch (location) {
        case Location::UserData: return XdgFolder("XDG_DATA_HOME", ".local/share");
        case Location::CommonData: return XdgFolder("XDG_CONFIG_HOME", ".config");
        case Location::Registry: return XdgFolder("XDG_STATE_HOME", ".local/state") / "qel/registry";
        case Location::Run: return RunFolder();
    }
    return {};
}

Path LocationPathUnder(const Path& root, Location location) {
    switch (location) {
        case Location::UserData: return root / "user";
        case Location::CommonData: return root / "common";
        case Location::Registry: return root / "registry";
        case Location::Run: return root / "run";
    }
    return {};
}

Path AppFolderIn(const Path& location) {
    return location / kMakerName / kAppName;
}

Path ProgramFolder() {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return value;
}

}  // namespace qel
