/*
 * Implements the control that the host tests load: a window filled with one colour, which scripts
 * reach through the member table in kSwatchType. The exported Dll functions register its two class
 * ids and hand out the factories that create it. Page params fill the fields named in Persist, and
 * window messages and the destructor add entries to the diary, through which the tests follow the
 * control's life. UnsafeSwatch differs only in its class id and its safety flags.
 */
#include "tests/host/test_control.h"

#include <fmt/core.h>

#include "platform/com/classes.h"
#include "platform/os/registry.h"
#include "platform/os/unicode.h"
#include "platform/ui/control.h"
#include "platform/ui/message_box.h"

namespace qel::test {
namespace {

// Declared first because the class takes it as a template argument, and defined below, where the
// member table can name the class's methods.
extern const com::TypeInfo kSwatchType;

class Swatch : public com::Extends<ui::Control, com::IDispatch>, public com::Dispatches<kSwatchType> {
public:
    static constexpr com::CLSID kClsid = com::Guid(kSafeClass);

    explicit Swatch(uint32_t safety = com::kSafeForPages) : Extends(kClsid, safety) {
        Persist("Name", m_name);
        Persist("Color", m_color);
        Persist("Refuse", m_refuse);
    }
    // The members outlive the destructor's body, so Note can still use m_name here.
    ~Swatch() override { Note("released"); }

    HRESULT Join(const com::BSTR& left, const com::BSTR& right, com::BSTR* joined) {
        return Give(joined, left + right);
    }
    // Returns the script's own number as the HRESULT, so a test can provoke a chosen failure; 1 is
    // a success code and throws nothing.
    HRESULT Answer(int32_t result) { return result; }
    void Announce() { ui::ShowMessageBox(Handle(), "A notice", "Hello"); }
    HRESULT get_Color(uint32_t* color) { return Give(color, m_color); }
    HRESULT get_Width(int32_t* width) { return Give(width, m_size.width); }
    HRESULT get_IsActive(bool* active) { return Give(active, Handle() != HWND{}); }

    void put_Color(uint32_t color) {
        m_color = color;
        // Without this the window would keep showing the old colour until something else made it
        // redraw.
        ui::InvalidateWindow(Handle());
    }

private:
    LRESULT ProcessWindowMessage(const Message& message) override {
        // The refusal comes before the "created" note, so a refused window leaves only the later
        // steps in the diary.
        if (message.id == WM_CREATE && m_refuse) return kRefuseCreation;
        if (message.id == WM_CREATE) Note("created");
        if (message.id == WM_DESTROY) Note("destroyed");
        if (message.id == WM_SIZE) m_size = ui::SizeOf(message);
        return Control::ProcessWindowMessage(message);
    }

    HRESULT OnDraw(const ui::Canvas& canvas, const Rect& bounds) override {
        canvas.Fill(bounds, ui::Color{m_color});
        return S_OK;
    }

    // Adds one entry such as "a created; " by writing the whole diary anew.
    void Note(std::string_view step) const {
        ReplaceFile(DiaryFile(), fmt::format("{}{} {}; ", Diary(), WideToNarrow(m_name), step));
    }

    // Stands in the diary for a control that is released before a name param reaches it.
    com::BSTR m_name = u"nameless";
    uint32_t m_color = 0xFF0000;
    bool m_refuse = false;
    Size m_size;
};

struct UnsafeSwatch : Swatch {
    static constexpr com::CLSID kClsid = com::Guid(kUnsafeClass);

    UnsafeSwatch() : Swatch(com::INTERFACESAFE_FOR_UNTRUSTED_DATA) {}
};

// The getter and the setter of Color share id 4 because they are one property. Width and IsActive
// have no setter, so a script can't assign to them.
constexpr std::array kSwatchMembers{
    com::Method<&Swatch::Join>(1, "Join"),
    com::Method<&Swatch::Answer>(2, "Answer"),
    com::Method<&Swatch::Announce>(3, "Announce"),
    com::Getter<&Swatch::get_Color>(4, "Color"),
    com::Setter<&Swatch::put_Color>(4, "Color"),
    com::Getter<&Swatch::get_Width>(5, "Width"),
    com::Getter<&Swatch::get_IsActive>(6, "IsActive"),
};
const com::TypeInfo kSwatchType{"ISwatch", "A rectangle of one colour", kSwatchMembers};

std::array<std::string, 2> ClassKeys() {
    return {R"(CLSID\)" + Swatch::kClsid.ToString(), R"(CLSID\)" + UnsafeSwatch::kClsid.ToString()};
}

}  // namespace

extern "C" HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** factory) {
    if (clsid == UnsafeSwatch::kClsid) return com::GetClassObject<UnsafeSwatch>(clsid, iid, factory);
    return com::GetClassObject<Swatch>(clsid, iid, factory);
}

extern "C" HRESULT DllRegisterServer() {
    for (const std::string& name : ClassKeys()) {
        const auto key = RegistryKey::Create(Hive::ClassesRoot, name + R"(\InprocServer32)");
        // The address of kSwatchType, an object inside this module, is enough to find the module's
        // path.
        if (!key || !key->Set("", com::ModulePathOf(&kSwatchType).string())) return E_FAIL;
    }
    return S_OK;
}

extern "C" HRESULT DllUnregisterServer() {
    // The result is ignored, so unregistering reports success even when there was nothing to
    // delete.
    for (const std::string& name : ClassKeys()) RegistryKey::Delete(Hive::ClassesRoot, name);
    return S_OK;
}

}  // namespace qel::test
