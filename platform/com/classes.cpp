/*
 * Turns names into class ids and class ids into objects. Classes built into the process are tried
 * first, then the shared module that the registry names for the id. Creating from a module and
 * registering one share the same path: load it, find an export by name and call it.
 */
#include "platform/com/classes.h"

#include <dlfcn.h>

#include <map>

#include "platform/os/log.h"
#include "platform/os/registry.h"
#include "platform/os/text.h"

namespace qel::com {
namespace {

struct BuiltInClass {
    std::function<ComPtr<IUnknown>()> make;
    std::string progId;
};

// Built on first use, so that a class can be registered while other static objects are still being
// set up.
std::map<CLSID, BuiltInClass>& BuiltInClasses() {
    static std::map<CLSID, BuiltInClass> classes;
    return classes;
}

std::optional<std::string> DefaultValue(const std::string& keyName) {
    const auto key = RegistryKey::Open(Hive::ClassesRoot, keyName);
    return key ? key->Get("") : std::nullopt;
}

// The module is never unloaded: the toolkit may still hold callbacks into it after its last object has gone.
template <typename Function>
Function* FindExport(const Path& module, const char* name) {
    std::error_code ignored;
    // An absolute path keeps dlopen from searching the library directories for a bare file name.
    // The handle is closed on return, but RTLD_NODELETE keeps the module mapped and the returned
    // function valid.
    const std::unique_ptr<void, DeleteWith<::dlclose>> library(
        ::dlopen(std::filesystem::absolute(module, ignored).c_str(), RTLD_NOW | RTLD_NODELETE));
    void* function = library ? ::dlsym(library.get(), name) : nullptr;
    // dlsym is skipped when loading failed, so the message belongs to the step that went wrong.
    if (function == nullptr) LogError("{}", ::dlerror());
    return reinterpret_cast<Function*>(function);
}

HRESULT CallExport(const Path& module, const char* name) {
    auto* function = FindExport<HRESULT()>(module, name);
    // A module that loads but lacks the export gives this error too.
    return function != nullptr ? function() : CO_E_DLLNOTFOUND;
}

HRESULT CreateFromModule(const Path& module, const CLSID& clsid, ComPtr<IUnknown>* object) {
    auto* getClassObject = FindExport<HRESULT(const CLSID&, const IID&, void**)>(module, "DllGetClassObject");
    if (getClassObject == nullptr) return CO_E_DLLNOTFOUND;
    void* factory = nullptr;
    if (const HRESULT result = getClassObject(clsid, IClassFactory::kIid, &factory); Failed(result)) return result;
    void* made = nullptr;
    // The factory is needed for this one call; the temporary pointer releases it at the end of the
    // statement.
    const HRESULT result = ComPtr<IClassFactory>::Adopt(factory)->CreateInstance(nullptr, IUnknown::kIid, &made);
    return Failed(result) ? result : Give(object, ComPtr<IUnknown>::Adopt(made));
}

}  // namespace

void RegisterClass(const CLSID& clsid, std::function<ComPtr<IUnknown>()> make, std::string_view progId) {
    // The first registration of an id stays; a later maker or ProgID for it is ignored.
    BuiltInClasses().try_emplace(clsid, BuiltInClass{std::move(make), std::string(progId)});
}

std::optional<CLSID> FindClass(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // Text that parses as an id is returned without checking that such a class exists.
    if (const auto clsid = GUID::Parse(name)) return clsid;
    for (const auto& [clsid, builtIn] : BuiltInClasses()) {
        // Classes registered without a ProgID can't match, since an empty name was turned away
        // above. A built-in ProgID hides the same name in the registry.
        if (EqualsNoCase(builtIn.progId, name)) return clsid;
    }
    return GUID::Parse(DefaultValue(fmt::format(R"({}\CLSID)", name)).value_or(""));
}

HRESULT CoCreateInstance(const CLSID& clsid, ComPtr<IUnknown>* object) {
    if (const auto builtIn = BuiltInClasses().find(clsid); builtIn != BuiltInClasses().end()) {
        return Give(object, builtIn->second.make());
    }
    const auto module = DefaultValue(fmt::format(R"(CLSID\{}\InprocServer32)", clsid.ToString()));
    return module ? CreateFromModule(*module, clsid, object) : REGDB_E_CLASSNOTREG;
}

HRESULT RegisterModule(const Path& module) {
    return CallExport(module, "DllRegisterServer");
}

HRESULT UnregisterModule(const Path& module) {
    return CallExport(module, "DllUnregisterServer");
}

Path ModulePathOf(const void* address) {
    Dl_info module{};
    std::error_code ignored;
    // The loader may report a relative path, which is resolved against the current directory. An
    // unknown address or a file that can't be found gives an empty path.
    return ::dladdr(address, &module) != 0 ? std::filesystem::canonical(module.dli_fname, ignored) : Path();
}

}  // namespace qel::com
