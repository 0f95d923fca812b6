// The pop-ups' own rules: the FAQ topic of a support button, the error-details values and text.
#include "apps/win/Popup.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/Scenario.h"
#include "host/win/wide.h"
#include "setup/router/Hotspot.h"
#include "sxi/core/Library.h"
#include "tests/apps/win/WinAppTest.h"

namespace {

using PopupTest = wintest::WinAppTest;

// Builds a std::u16string from the text's units and its reported length, so that EXPECT_EQ can
// compare it with u"" literals and print both sides when they differ.
std::u16string PopupTestText(const SuiString& text) { return std::u16string(text.c_str(), static_cast<size_t>(text.GetLength())); }

TEST_F(PopupTest, TheFaqTopicIsTheIdAfterItsPrefixAndOneCharacter) {
    struct Case {
        const char16_t* id;
        const char16_t* topic;
    };
    // The topic is whatever follows "LaunchHotspotFAQ" and one more character of any kind. So '-'
    // is skipped just like '_' ("-Wiring-2" gives "Wiring-2"), and an id that ends at the
    // separator, or has none, gives an empty topic.
    const Case cases[] = {
        {u"LaunchHotspotFAQ_Power", u"Power"},
        {u"LaunchHotspotFAQ_", u""},
        {u"LaunchHotspotFAQ", u""},
        {u"LaunchHotspotFAQ-Wiring-2", u"Wiring-2"},
    };
    for (const Case& c : cases) EXPECT_EQ(PopupTestText(CustomerSupportPopup::FaqTopicOfId(c.id)), c.topic);
}

TEST_F(PopupTest, ErrorDetailsShowTheCodeAndCopyOnlyVisibleRows) {
    WriteResource("lcid\\1033\\ErrorDetails.sui", R"(<VerticalPanel>
  <RowGridPanel Id="DetailsGrid">
    <Row><Text Text="Error code:"/><Text Text="~ErrorCode"/></Row>
    <Row Collapsed="true"><Text Text="Hidden"/><Text Text="row"/></Row>
    <Row><Text Text="WAN:"/><Text Text="~WanType"/></Row>
  </RowGridPanel>
  <Button Id="CopyDetails" Text="Copy"/>
  <Button Id="Cancel" Text="Close"/>
</VerticalPanel>)");
    // A nonzero code is shown as "0x" followed by eight upper-case hex digits. A code of zero
    // gives an empty ErrorCode rather than the fallback "?".
    ErrorDetailsPopup failed(static_cast<int32_t>(0x82BF0104u));
    EXPECT_EQ(PopupTestText(failed.GetExpressionPropertyString(u"ErrorCode", u"?")), u"0x82BF0104");
    ErrorDetailsPopup fine(0);
    EXPECT_EQ(PopupTestText(fine.GetExpressionPropertyString(u"ErrorCode", u"?")), u"");
    ASSERT_TRUE(failed.IsLoaded());
    // Each visible row is copied as its label, a space, its value and CRLF, as the first row's
    // expected text shows. The collapsed row is left out.
    const std::u16string details = PopupTestText(failed.DetailsText());
    EXPECT_NE(details.find(u"Error code: 0x82BF0104\r\n"), std::u16string::npos) << hostwin::ToUtf8(details);
    EXPECT_EQ(details.find(u"Hidden"), std::u16string::npos);
}

// The computer's adapter to the router has no address yet (no lease): the details show no address
// rather than the plainly wrong 0.0.0.0, and the screen hides the empty rows.
TEST_F(PopupTest, ErrorDetailsOfAnAdapterWithoutAnAddressLeaveTheAddressesEmpty) {
    // The framework is started before the scenario and the Hotspot singleton are used;
    // Sxi::Uninitialize at the end stops it again.
    ASSERT_TRUE(Sxi::Initialize());
    sim::ApplyScenarioText(*machine, R"({"adapters": [{"id": "{5E1D07A2-3C44-4F0B-9A61-2B7C9D11E117}",
                                                       "kind": "wired", "mac": "00-1B-21-AA-BB-17"}]})");
    Hotspot& router = Hotspot::Instance();
    // The singleton is reset before and after, so that the adapter set here does not reach other
    // tests.
    router.Reset();
    router.SetRouterAdapter(Sxi::String("{5E1D07A2-3C44-4F0B-9A61-2B7C9D11E117}"));
    ASSERT_FALSE(router.GetRouterAdapter().IsEmpty());
    {
        // The inner block destroys the pop-up before the router is reset and the framework is
        // stopped.
        ErrorDetailsPopup details(static_cast<int32_t>(0x82BF010Du));
        for (const char16_t* name : {u"ComputerIpAddress", u"LanIpAddress", u"WanIpAddress"})
            EXPECT_EQ(PopupTestText(details.GetExpressionPropertyString(name, u"?")), u"") << hostwin::ToUtf8(name);
    }
    router.Reset();
    Sxi::Uninitialize();
}

}  // namespace
