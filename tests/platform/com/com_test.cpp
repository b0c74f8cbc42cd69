#include <gmock/gmock.h>

#include <cmath>

#include "platform/com/classes.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"
#include "platform/os/registry.h"
#include "tests/support/support.h"

namespace qel::com {
namespace {

struct ILamp : virtual IDispatch {
    static constexpr IID kIid = InterfaceId("ILamp");
    using Base = IDispatch;

    virtual HRESULT Label(const BSTR& text, int16_t times, BSTR* label) = 0;
    virtual HRESULT get_Level(int32_t* level) = 0;
    virtual HRESULT put_Level(int32_t level) = 0;
};

constexpr std::array kLampMembers{
    Method<&ILamp::Label>(1, "Label"),
    Getter<&ILamp::get_Level>(2, "Level"),
    Setter<&ILamp::put_Level>(2, "Level"),
};
constexpr TypeInfo kLampType{"ILamp", "A lamp", kLampMembers};

class Lamp : public Object<ILamp>, public Dispatches<kLampType> {
public:
    static constexpr CLSID kClsid = Guid("{0A0B0C0D-0001-0002-0003-00000000000F}");

    HRESULT Label(const BSTR& text, int16_t times, BSTR* label) override {
        for (int i = 0; i < times; ++i) *label += text;
        return times < 0 ? E_INVALIDARG : S_OK;
    }
    HRESULT get_Level(int32_t* level) override { return Give(level, m_level); }
    HRESULT put_Level(int32_t level) override { return Give(&m_level, level); }

private:
    void FinalRelease() override { Query<ILamp>(this); }  // a reference that comes and goes must not end it twice

    int32_t m_level = 0;
};

TEST(Guid, ReadsAndWritesItsText) {
    EXPECT_EQ(GUID::Parse("3ea4fa88-e0be-419A-a732-9b79b87a6ed0"), (GUID{0x3EA4FA88E0BE419A, 0xA7329B79B87A6ED0}));
    EXPECT_EQ(Lamp::kClsid.ToString(), "{0A0B0C0D-0001-0002-0003-00000000000F}");
    for (const char* bad : {"", "{}", "{3EA4FA88-E0BE-419A-A732-9B79B87A6ED0", "3EA4FA88-E0BE-419A-A732-9B79B87A6EDG",
                            "3EA4FA880E0BE-419A-A732-9B79B87A6ED0", "3EA4FA88-E0BE-419A-A732-9B79B87A-ED0"}) {
        EXPECT_FALSE(GUID::Parse(bad)) << bad;
    }
}

template <typename T>
void ExpectChanges(std::initializer_list<std::tuple<VARIANT, HRESULT, T>> cases) {
    for (int row = 0; const auto& [value, result, expected] : cases) {
        T out{};
        EXPECT_EQ(ChangeType(value, out), result) << "row " << row;
        EXPECT_TRUE(out == expected) << "row " << row;
        ++row;
    }
}

TEST(Variant, IsCoercedToTheDeclaredType) {
    const ComPtr<IUnknown> object = Make<Lamp>();
    ExpectChanges<int32_t>({{{}, S_OK, 0},
                            {true, S_OK, -1},
                            {2.5, S_OK, 2},
                            {3.5, S_OK, 4},
                            {u" -42 ", S_OK, -42},
                            {u"42px", DISP_E_TYPEMISMATCH, 0},
                            {u"", DISP_E_TYPEMISMATCH, 0},
                            {2147483648.0, DISP_E_OVERFLOW, 0},
                            {std::nan(""), DISP_E_OVERFLOW, 0},
                            {object, DISP_E_TYPEMISMATCH, 0}});
    ExpectChanges<uint16_t>({{u"65535", S_OK, 65535}, {65536, DISP_E_OVERFLOW, 0}, {-1, DISP_E_OVERFLOW, 0}});
    ExpectChanges<bool>({{u"-1", S_OK, true},
                         {u"True", S_OK, true},
                         {u"false", S_OK, false},
                         {0.25, S_OK, true},
                         {u"yes", DISP_E_TYPEMISMATCH, false}});
    ExpectChanges<BSTR>({{{}, S_OK, u""}, {4000000000u, S_OK, u"4000000000"}, {1.5, S_OK, u"1.5"}});
    ExpectChanges<ComPtr<IUnknown>>({{object, S_OK, object}, {1, DISP_E_TYPEMISMATCH, nullptr}});
}

TEST(Dispatch, CallsByTheTable) {
    const auto lamp = Query<IDispatch>(Make<Lamp>());
    DISPID id = 0;
    ASSERT_EQ(lamp->GetIDsOfNames("level", &id), S_OK);
    EXPECT_EQ(lamp->GetIDsOfNames("Colour", &id), DISP_E_UNKNOWNNAME);

    VARIANT result;
    const auto call = [&](DISPID member, InvokeKind kind, DISPPARAMS parameters) {
        return lamp->Invoke(member, kind, &parameters, &result);
    };
    EXPECT_EQ(call(id, InvokeKind::PropertyPut, {{u"7"}}), S_OK);
    EXPECT_EQ(call(id, InvokeKind::PropertyGet, {}), S_OK);
    EXPECT_TRUE(result == VARIANT(7));
    EXPECT_EQ(call(1, InvokeKind::Method, {{12, 2.0}}), S_OK);
    EXPECT_TRUE(result == VARIANT(u"1212"));

    EXPECT_EQ(call(1, InvokeKind::Method, {{u"a", -1}}), E_INVALIDARG);
    EXPECT_EQ(call(1, InvokeKind::Method, {{u"a"}}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(call(1, InvokeKind::Method, {{u"a", 1, 1}}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(call(1, InvokeKind::Method, {{u"a", u"b"}}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(call(1, InvokeKind::Method, {{u"a", 40000}}), DISP_E_OVERFLOW);
    EXPECT_EQ(call(1, InvokeKind::Method, {{u"a", 1}, {1}}), DISP_E_NONAMEDARGS);
    EXPECT_EQ(call(1, InvokeKind::PropertyGet, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(lamp->Invoke(1, InvokeKind::Method, nullptr, nullptr), E_POINTER);
    EXPECT_TRUE(result == VARIANT(u"1212"));
}

ComPtr<IClassFactory> LampFactory() {
    void* factory = nullptr;
    EXPECT_EQ(GetClassObject<Lamp>(Lamp::kClsid, IClassFactory::kIid, &factory), S_OK);
    return ComPtr<IClassFactory>::Adopt(factory);
}

TEST(Object, HasOneIdentityAndLocksItsModuleWhileItLives) {
    void* made = nullptr;
    EXPECT_EQ(GetClassObject<Lamp>(CLSID{}, IClassFactory::kIid, &made), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(LampFactory()->CreateInstance(nullptr, IConnectionPoint::kIid, &made), E_NOINTERFACE);
    EXPECT_EQ(ModuleLocks::CanUnloadNow(), S_OK);

    ASSERT_EQ(LampFactory()->CreateInstance(nullptr, ILamp::kIid, &made), S_OK);
    auto lamp = ComPtr<ILamp>::Adopt(made);
    EXPECT_EQ(Query<IUnknown>(lamp), Query<IUnknown>(Query<IDispatch>(lamp)));
    EXPECT_EQ(ModuleLocks::CanUnloadNow(), S_FALSE);
    lamp = nullptr;
    EXPECT_EQ(ModuleLocks::CanUnloadNow(), S_OK);

    LampFactory()->LockServer(true);
    EXPECT_EQ(ModuleLocks::CanUnloadNow(), S_FALSE);
    LampFactory()->LockServer(false);
}

TEST(Object, TakesTheIdentityOfWhatAggregatesIt) {
    {
        const auto outer = Make<ConnectionPoint<ILamp>>();
        void* made = nullptr;
        EXPECT_EQ(LampFactory()->CreateInstance(outer.Get(), ILamp::kIid, &made), CLASS_E_NOAGGREGATION);
        ASSERT_EQ(LampFactory()->CreateInstance(outer.Get(), IUnknown::kIid, &made), S_OK);
        const auto inner = ComPtr<IUnknown>::Adopt(made);
        EXPECT_EQ(Query<IUnknown>(Query<ILamp>(inner)), Query<IUnknown>(outer));
    }
    EXPECT_EQ(ModuleLocks::CanUnloadNow(), S_OK);
}

TEST(ConnectionPoint, DoesNotCallASinkThatLeftDuringTheEvent) {
    struct Quitter : Lamp {
        HRESULT put_Level(int32_t /*level*/) override { return point->Unadvise(victim); }
        IConnectionPoint* point = nullptr;
        uint32_t victim = 0;
    };
    const auto point = Make<ConnectionPoint<ILamp>>();
    const auto quitter = Make<Quitter>();
    const auto leaving = Make<Lamp>();
    const auto staying = Make<Lamp>();
    uint32_t cookie = 0;
    quitter->point = point.Get();
    EXPECT_EQ(point->Advise(point.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
    point->Advise(quitter.Get(), &cookie);
    point->Advise(leaving.Get(), &quitter->victim);
    point->Advise(staying.Get(), &cookie);

    point->Fire(&ILamp::put_Level, 5);

    std::array<int32_t, 2> levels{};
    leaving->get_Level(&levels[0]);
    staying->get_Level(&levels[1]);
    EXPECT_THAT(levels, testing::ElementsAre(0, 5));
}

TEST(Classes, AreBuiltInOrNamedByTheRegistry) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(Lamp::kClsid, &object), REGDB_E_CLASSNOTREG);
    const std::string clsid = Lamp::kClsid.ToString();
    RegistryKey::Create(Hive::ClassesRoot, R"(Test.Lamp\CLSID)")->Set("", clsid);
    RegistryKey::Create(Hive::ClassesRoot, R"(CLSID\)" + clsid + R"(\InprocServer32)")->Set("", "/no/such.so");
    EXPECT_EQ(FindClass("Test.Lamp"), Lamp::kClsid);
    EXPECT_EQ(FindClass("Test.Other"), std::nullopt);
    EXPECT_EQ(CoCreateInstance(Lamp::kClsid, &object), CO_E_DLLNOTFOUND);

    constexpr CLSID kBuiltIn{1, 2};
    RegisterClass(kBuiltIn, Make<Lamp>, "Built.In");
    EXPECT_EQ(FindClass("built.in"), kBuiltIn);
    EXPECT_EQ(CoCreateInstance(kBuiltIn, &object), S_OK);
    EXPECT_TRUE(Query<ILamp>(object));
}

}  // namespace
}  // namespace qel::com
