/*
 * Writes and deletes the control's registry keys under ClassesRoot. Both directions walk the one
 * list that Entries() builds, so a key added there is also removed on unregistering. Each walk
 * stops at its first failure and undoes nothing.
 */
#include "prj/QELAx/registration.h"

#include <algorithm>

#include "platform/os/registry.h"
#include "prj/QELAx/type_library.h"

namespace qel::control {
namespace {

// Used both as a value of the class and as a key of its own. After a change, unregistering no
// longer finds the keys written under the former id.
constexpr com::GUID kAppId = com::Guid("9C1E5B52-7D0A-4E63-8B14-52F6A3C0D7E1");

struct Entry {
    std::string key;
    std::string value;
    std::string valueName;  // empty: the key's default value
};

std::vector<Entry> Entries(const std::string& module) {
    const std::string name = "CQELAxCtrl Object";
    const std::string progId = "QELAx.QELAxCtrl";
    // "QELAx.QELAxCtrl.1" names this version; the id without ".1" leads to it through its CurVer
    // key.
    const std::string versionedProgId = progId + ".1";
    const std::string clsid = kControlClsid.ToString();
    const std::string classKey = R"(CLSID\)" + clsid;
    const std::string libraryKey = R"(TypeLib\)" + kLibraryId.ToString();
    const std::string interfaceKey = R"(Interface\)" + IQELAxCtrl::kIid.ToString();
    return {
        {versionedProgId, name},
        {versionedProgId + R"(\CLSID)", clsid},
        {progId, name},
        {progId + R"(\CLSID)", clsid},
        {progId + R"(\CurVer)", versionedProgId},

        {classKey, name},
        {classKey, kAppId.ToString(), "AppID"},
        {classKey + R"(\ProgID)", versionedProgId},
        {classKey + R"(\VersionIndependentProgID)", progId},
        {classKey + R"(\InprocServer32)", module},
        {classKey + R"(\InprocServer32)", "apartment", "ThreadingModel"},
        {classKey + R"(\Control)"},
        {classKey + R"(\ToolboxBitmap32)", module + ", 1"},
        {classKey + R"(\MiscStatus)", "0"},
        {classKey + R"(\MiscStatus\1)", "131473"},  // site first, active when visible, redrawn on resize
        {classKey + R"(\TypeLib)", kLibraryId.ToString()},
        {classKey + R"(\Version)", "1.0"},

        {R"(AppID\)" + kAppId.ToString(), "QELAx"},
        {R"(AppID\QELAx.DLL)", kAppId.ToString(), "AppID"},

        {libraryKey},
        {libraryKey + R"(\1.0)", "QELAx 1.0 Type Library"},
        {libraryKey + R"(\1.0\0\win32)", module},
        {interfaceKey, std::string(kControlType.name)},
        {interfaceKey + R"(\TypeLib)", kLibraryId.ToString()},
    };
}

bool Write(const Entry& entry) {
    const auto key = RegistryKey::Create(Hive::ClassesRoot, entry.key);
    // An entry without a value, such as the Control key, only has its key created: its presence is
    // what counts.
    return key && (entry.value.empty() || key->Set(entry.valueName, entry.value));
}

bool Remove(const Entry& entry) {
    // The whole key goes, whichever of its values the entry names.
    return RegistryKey::Delete(Hive::ClassesRoot, entry.key);
}

}  // namespace

HRESULT RegisterServer(const Path& module) {
    return std::ranges::all_of(Entries(module), Write) ? S_OK : E_FAIL;
}

HRESULT UnregisterServer() {
    // The module's path occurs only in values, and deletion looks only at keys, so none is needed.
    return std::ranges::all_of(Entries({}), Remove) ? S_OK : E_FAIL;
}

}  // namespace qel::control
