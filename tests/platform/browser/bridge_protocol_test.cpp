#include "platform/browser/bridge_protocol.h"

#include <gtest/gtest.h>

namespace qel::browser {
namespace {

TEST(BridgeProtocol, CarriesEveryKindOfValueBothWays) {
    const auto request = ParseBridgeRequest("sinvoke n3 n7 n2 e b1 n-1.5 s sa%20%25%E2%82%AC");
    ASSERT_TRUE(request);
    const auto& invoke = std::get<BridgeRequest::Invoke>(request->action);
    EXPECT_EQ(request->element, 3);
    EXPECT_EQ(invoke.member, 7);
    EXPECT_EQ(invoke.kind, com::InvokeKind::PropertyPut);
    EXPECT_TRUE(invoke.parameters.arguments == (Values{{}, true, -1.5, u"", u"a %€"}));
    EXPECT_EQ(FormatBridgeAnswer(E_FAIL, invoke.parameters.arguments), "n-2147467259 e b1 n-1.5 s sa%20%25%E2%82%AC");
}

TEST(BridgeProtocol, RefusesWhatTheScriptWouldNotSend) {
    for (const char* text :
         {"", "sremove", "sremove n-1", "sremove n1 e", "sexplode n1", "splace n1 n0 n0 n1", "splace n1 n0 n0 n1 nNaN",
          "sinvoke n1 n1 n3", "sinvoke n1 n1 n0 s%4", "sinvoke n1 n1 n0 x1", "sinvoke n1 n1 n0 n",
          "screate n1 snonsense", "screate n1 s5AFE0000-0000-4000-8000-000000000001 sname"}) {
        EXPECT_FALSE(ParseBridgeRequest(text)) << text;
    }
}

}  // namespace
}  // namespace qel::browser
