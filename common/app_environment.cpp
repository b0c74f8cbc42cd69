#include "common/app_environment.h"

#include "platform/os/folders.h"
#include "platform/os/product.h"
#include "platform/os/registry.h"

namespace qel {
namespace {

std::optional<std::string> ReadMachineValue(std::string_view name) {
    constexpr size_t kMaxLength = 259;
    const auto key = RegistryKey::Open(Hive::LocalMachine, kAppRegistryKey);
    auto value = key ? key->Get(name) : std::nullopt;
    if (value && value->ends_with('\n')) value->pop_back();  // as `echo` and editors leave it
    if (value && value->size() > kMaxLength) return std::nullopt;
    return value;
}

Path MakeDataDir(Location location) {
    const Path folder = AppFolderIn(LocationPath(location));
    return MakeFolders(folder) ? folder : Path();
}

}  // namespace

CAppEnvironment& CAppEnvironment::GetInstance() {
    static CAppEnvironment environment;
    return environment;
}

void CAppEnvironment::Reset() {
    m_installDir = PathFromText(ReadMachineValue("Install").value_or(""));
    m_userDataDir = MakeDataDir(Location::UserData);
    m_commonDataDir = MakeDataDir(Location::CommonData);
    m_language = ReadMachineValue("Language").value_or("en-us");
}

CUserServiceInfo& CUserServiceInfo::GetInstance() {
    static CUserServiceInfo info;
    return info;
}

int CUserServiceInfo::SetAddresses(const ServiceRecords& records) {
    if (!m_addresses.AddFromArray(records)) return m_state = kNoServer;
    m_currentAddress = *records.front();
    return 0;
}

}  // namespace qel
