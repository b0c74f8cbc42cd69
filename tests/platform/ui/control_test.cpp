/*
 * Checks the properties and safety options that Control gives its derived types, using a small one
 * with two properties. Values come in from a property bag, go out through Save and are read into a
 * second control from the stream, so both ways of loading are covered.
 */
#include "platform/ui/control.h"

#include <gtest/gtest.h>

namespace qel::ui {
namespace {

struct Tuner : Control {
    explicit Tuner(uint32_t safety = 0) : Control({}, safety) {
        // Ties the name to the member itself, so loading changes the member and saving takes its
        // current value.
        Persist("Port", port);
        Persist("Station", station);
    }

    uint16_t port = 80;
    com::BSTR station;
};

TEST(Control, TakesWhatFitsFromABagAndCarriesItThroughAStream) {
    com::PropertyBag bag;
    bag.Write("_CX", u"2540");
    // Too large for 16 bits, so port keeps its 80 instead of wrapping to 4464. The name matches
    // "Port" in spite of its case.
    bag.Write("port", u"70000");
    bag.Write("station", u"Één");
    const auto first = com::Make<Tuner>();
    ASSERT_EQ(first->Load(bag), S_OK);
    EXPECT_EQ(first->port, 80);
    first->port = 65535;
    ByteWriter saved;
    ASSERT_EQ(first->Save(saved), S_OK);

    const auto second = com::Make<Tuner>();
    // With the last byte missing the load fails, and port stays at 80 although the stream holds
    // 65535.
    ByteReader cut(saved.View().first(saved.Size() - 1));
    EXPECT_EQ(second->Load(cut), E_FAIL);
    EXPECT_EQ(second->port, 80);
    ByteReader whole(saved.View());
    ASSERT_EQ(second->Load(whole), S_OK);
    Size extent;
    second->GetExtent(&extent);
    // The width came from _CX in the bag and went through the stream. The bag gave no height, so
    // 5080 is the control's own.
    EXPECT_EQ(extent, (Size{2540, 5080}));
    EXPECT_EQ(second->port, 65535);
    EXPECT_TRUE(second->station == u"Één");
}

TEST(Control, KeepsTheSafetyOptionsThatItSupports) {
    const com::IID& iid = com::IPersistPropertyBag::kIid;
    constexpr uint32_t kData = com::INTERFACESAFE_FOR_UNTRUSTED_DATA;
    // This control was made with safety 0 and supports no option, so switching one on fails.
    EXPECT_EQ(com::Make<Tuner>()->SetInterfaceSafetyOptions(iid, kData, kData), E_FAIL);

    const auto safe = com::Make<Tuner>(com::kSafeForPages);
    EXPECT_EQ(safe->SetInterfaceSafetyOptions(com::IDispatch::kIid, kData, kData), E_NOINTERFACE);
    // The first number selects which options to change and the second gives their values. Only
    // kData is selected, so the other option in kSafeForPages stays off.
    EXPECT_EQ(safe->SetInterfaceSafetyOptions(iid, kData, com::kSafeForPages), S_OK);
    uint32_t supported = 0;
    uint32_t enabled = 0;
    ASSERT_EQ(safe->GetInterfaceSafetyOptions(iid, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, 3);
    EXPECT_EQ(enabled, kData);
}

}  // namespace
}  // namespace qel::ui
