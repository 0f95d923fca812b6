/*
 * Checks the adapter value types against their expected results. It covers the text produced for
 * each set of type bits, how Create narrows a given type or yields an empty adapter, and how a
 * wired adapter behaves when passed through the IpNetworkAdapter and Adapter views and back. Each
 * table row pairs an input with its expected result, and the failure message streams the input so
 * a failing row names itself.
 */
#include "sxi/core/net/Adapter.h"

#include <gtest/gtest.h>

#include "sxi/core/net/WiredIpAdapter.h"
#include "tests/sxi/win/system/TextSupport.h"

namespace {

using Sxi::String;
using namespace Sxi::Networking;
using testsupport::Utf8;

TEST(SxiAdapterValues, TypeTextsCreateAndSharedRecords) {
    const struct {
        AdapterType type;
        const char* text;
    } kTexts[] = {{0, "Unknown"},
                  {0x41, "IpNetworkAdapter|Wired|"},
                  {0x81, "IpNetworkAdapter|Wireless"},
                  {0x2, "Bluetooth|"},
                  {0x4, "Ieee1394|"},
                  {0x8, "PPPoE|"},
                  {0x30, ""},  // bits without a text
                  {0x80000000, ""}};
    // The rows fix the exact texts: 0x41 ends with a trailing bar, while 0x81 does not. 0x30 and
    // 0x80000000 both expect empty text, so bits without a text add nothing.
    for (auto& c : kTexts) EXPECT_EQ(Utf8(AdapterTypeToString(c.type)), c.text) << c.type;

    const struct {
        AdapterType given;
        bool empty;
        AdapterType made;
    } kCreate[] = {{0x80000000, true, 0}, {0, false, 0}, {0x2, false, 0x2}, {0x83, false, 0x81},
                   {0x41, false, 0x41},   {0x1, false, 0x1}, {0x45, false, 0x41}, {0x7, false, 0x1}};
    // Create narrows the given bits: 0x83 gives 0x81, 0x45 gives 0x41 and 0x7 gives 0x1.
    // 0x80000000 gives an empty adapter of type 0, while type 0 itself gives a non-empty adapter
    // of type 0.
    for (auto& c : kCreate) {
        Adapter adapter = Adapter::Create("{00000000-0000-0000-0000-000000000001}", c.given);
        EXPECT_EQ(adapter.IsEmpty(), c.empty) << c.given;
        EXPECT_EQ(adapter.Type(), c.made) << c.given;
    }
    Adapter none(0x41, String());
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.Type(), 0u) << "an empty id makes the empty adapter, whatever the type";
    EXPECT_TRUE(Adapter::Create(String(), 0x41).IsEmpty());

    WiredIpAdapter wired = WiredIpAdapter::FromId("{00000000-0000-0000-0000-000000000002}");
    EXPECT_EQ(wired.Type(), 0x41u);
    IpNetworkAdapter ip = wired;
    Adapter plain = ip;
    // This round trip goes through the base views and back, and must keep pointing at the original
    // wired adapter's record.
    WiredIpAdapter again{IpNetworkAdapter(plain)};
    EXPECT_TRUE(again.SharesWith(wired)) << "views share the record";
    // FromId on IpNetworkAdapter makes type 0x1 alone, without the 0x40 bit that the wired FromId
    // adds.
    EXPECT_EQ(IpNetworkAdapter::FromId("{00000000-0000-0000-0000-000000000002}").Type(), 0x1u);
    EXPECT_FALSE(IpNetworkAdapter::FromId("{00000000-0000-0000-0000-000000000002}").SharesWith(wired))
        << "two adapters made apart are two records";
}

}  // namespace
