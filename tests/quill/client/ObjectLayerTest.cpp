// The object layer: QUILL::Device's URL and settings, owning and viewing QUILL::Struct wrappers,
// the array views and the value classes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "quill/client/Array.h"
#include "quill/client/Device.h"
#include "quill/client/Struct.h"
#include "quill/client/Values.h"
#include "quill/generated/Orla.h"
#include "tests/quill/client/RawHttpServer.h"
#include "tests/quill/runtime/LogCapture.h"

namespace {

using namespace QUILL::Velmor_orla_router;
using namespace QUILL::Velmor_orla_wirelessap;

// The caller frees the buffer BuildUrl returns. A null result becomes "(null)", so a failed
// expectation prints text instead of building a std::string from a null pointer.
std::string Built(const QUILL::Device& device) {
    char* url = device.BuildUrl();
    std::string text = url ? url : "(null)";
    free(url);
    return text;
}

// A parse failure shows up as a non-fatal expectation naming the input, and the value is returned
// anyway.
QUILL::IPAddressValue Address(const char* text) {
    QUILL::IPAddressValue value;
    EXPECT_TRUE(value.Parse(text)) << text;
    return value;
}

TEST(DeviceTest, BuildsTheUrlFromHostPortAndScheme) {
    QUILL::Device device;
    // A default Device has no host, port 0 and http, yet it still builds a URL instead of failing.
    EXPECT_EQ(Built(device), "http://:0");
    ASSERT_TRUE(device.SetHostAddress(Address("192.168.1.1")));
    device.SetPort(80);
    EXPECT_EQ(Built(device), "http://192.168.1.1:80");
    device.SetHttps(true);
    device.SetPort(443);
    EXPECT_EQ(Built(device), "https://192.168.1.1:443");

    // While an explicit URL is set, it wins over host, port and scheme.
    ASSERT_TRUE(device.SetUrl("https://update.example.invalid/query"));
    EXPECT_EQ(Built(device), "https://update.example.invalid/query");
    device.SetPort(8080);  // drops the explicit URL
    EXPECT_EQ(Built(device), "https://192.168.1.1:8080");
    ASSERT_TRUE(device.SetUrl("http://x.invalid/"));
    // ClearUrl also returns to the host and port form, keeping the https flag and port 8080 set
    // earlier.
    device.ClearUrl();
    EXPECT_EQ(Built(device), "https://192.168.1.1:8080");
    // A default, blank IPAddressValue clears the host, and the setter still reports success.
    ASSERT_TRUE(device.SetHostAddress(QUILL::IPAddressValue()));
    device.SetHttps(false);
    EXPECT_EQ(Built(device), "http://:8080");
    EXPECT_TRUE(device.SetPassword(nullptr));
    EXPECT_TRUE(device.SetUsername("kelpo"));
}

TEST(DeviceTest, KeepsOneClientForAllItsCalls) {
    quilltest::LogCapture log;
    quilltest::RawHttpServer server;
    server.Reply(quilltest::RawHttpServer::Response(200, "{\"result\": \"OK\"}"));
    QUILL::Device device;
    ASSERT_TRUE(device.SetUrl(server.Url().c_str()));
    device.SetUsername("kelpo");
    device.SetPassword("secret");
    for (int i = 0; i < 2; ++i) {
        QUILL::Velmor_orla_core::CheckAdminPasswordResponseStruct response;
        int result = -2;
        EXPECT_EQ(QUILL::Velmor_orla_core::CheckAdminPassword(&device, &response, &result, 5), QUILL_CLIENT_OK);
        EXPECT_EQ(result, 0);
    }
    int created = 0;
    // Two calls are made but only one "Created request" line is logged, while the server sees two
    // requests, so the Device reuses its client across calls.
    for (const quilltest::LogLine& line : log.client) created += line.text.rfind("Created request", 0) == 0;
    EXPECT_EQ(created, 1);
    EXPECT_EQ(server.Requests().size(), 2u);
    // Call rejects null module, input and output with INVALID_ARG.
    EXPECT_EQ(device.Call(5, nullptr, 0, nullptr, nullptr), QUILL_CLIENT_INVALID_ARG);
}

TEST(StructTest, AViewOfNullGivesDefaults) {
    // A view of nullptr gives defaults without dereferencing: false, -1, null child views, a zero
    // address, an empty list. Its setters return false, and resetting a child gives a null view.
    GetWANStatusOutputStruct view(nullptr);
    EXPECT_EQ(view.Get(), nullptr);
    EXPECT_FALSE(view.GetIsDetectingWANType());
    EXPECT_EQ(view.GetWanStatus(), -1);
    EXPECT_EQ(view.GetWanConnection().Get(), nullptr);
    char text[16];
    EXPECT_STREQ(view.GetWanConnection().GetIpAddress().ToText(text, sizeof text), "0.0.0.0");
    EXPECT_TRUE(view.GetSupportedWANTypes().Begin() == view.GetSupportedWANTypes().End());
    EXPECT_FALSE(view.SetIsDetectingWANType(true));
    EXPECT_EQ(view.ResetWanConnection().Get(), nullptr);
}

TEST(StructTest, OwnersFreeTheirChildrenAndViewsNothing) {
    GetWANStatusOutputStruct owner;
    owner.SetWanStatus(WANStatus::kConnected);
    WANConnectionInfoStruct connection = owner.ResetWanConnection();
    connection.SetIpAddress(Address("203.0.113.7"));
    {
        GetWANStatusOutputStruct view(owner.Get());
        EXPECT_FALSE(view.IsOwner());
        view.Reset();  // turns the view into an empty owner; the viewed tree stays
        EXPECT_TRUE(view.IsOwner());
        // After Reset the former view owns a fresh node with element -1.
        EXPECT_EQ(view.Get()->element, -1);
    }
    // Neither the view's Reset nor its destruction touched the owner's tree, because a view frees
    // nothing.
    EXPECT_EQ(owner.GetWanStatus(), WANStatus::kConnected);
    char text[16];
    EXPECT_STREQ(owner.GetWanConnection().GetIpAddress().ToText(text, sizeof text), "203.0.113.7");

    // A copy of an owner is a deep copy; a copy of a view views the same node.
    GetWANStatusOutputStruct copy = owner;
    EXPECT_NE(copy.Get(), owner.Get());
    // The copy keeps its values after the original is cleared, so the two share no nodes.
    owner.Clear();
    EXPECT_EQ(copy.GetWanStatus(), WANStatus::kConnected);
    GetWANStatusOutputStruct view(copy.Get());
    GetWANStatusOutputStruct viewCopy = view;
    EXPECT_EQ(viewCopy.Get(), copy.Get());
}

TEST(StructTest, CopyFromReplacesTheMembers) {
    GetWANSettingsOutputStruct source;
    source.SetMtu(1492);
    PPPoESettingsStruct pppoe;
    pppoe.SetServiceName("isp");
    source.SetPppoeSettings(pppoe);

    QUILL::Velmor_orla_router::GetWANSettingsResponseStruct owner;  // element 194
    owner.SetError("old");
    // CopyFrom takes the source's members and its element (-1), and the old error member is gone.
    ASSERT_TRUE(owner.CopyFrom(source));
    EXPECT_EQ(owner.Get()->element, -1);
    EXPECT_FALSE(owner.HasError());
    // Reading the response node as the output type works because its members are now the output's.
    GetWANSettingsOutputStruct copied(owner.Get());
    EXPECT_EQ(copied.GetMtu(), 1492);
    EXPECT_STREQ(copied.GetPppoeSettings().GetServiceName(), "isp");

    QUILL::Velmor_orla_router::GetWANSettingsResponseStruct emptied;
    emptied.SetError("x");
    // Copying from null removes the members but keeps the node's own element.
    EXPECT_TRUE(emptied.CopyFrom(static_cast<const QUILL_Member*>(nullptr)));
    EXPECT_EQ(emptied.Get()->element, 194);
    EXPECT_FALSE(emptied.HasError());
    QUILL::Struct view(source.Get());
    // Unlike the owner above, a view accepts a copy from null while the viewed node keeps its
    // members and its element.
    EXPECT_TRUE(view.CopyFrom(static_cast<const QUILL_Member*>(nullptr)));
    EXPECT_EQ(view.Get()->element, -1);
    EXPECT_EQ(source.GetMtu(), 1492);
}

TEST(StructTest, ABlankAddressIsWrittenAsBlankAndReadAsZero) {
    quilltest::LogCapture log;
    WANConnectionInfoStruct connection(nullptr);
    // QUILL::Struct(-1) owns an empty root node, and info writes into that node as a view.
    QUILL::Struct owner(-1);
    WANConnectionInfoStruct info(owner.Get());
    ASSERT_TRUE(info.SetIpAddress(QUILL::IPAddressValue()));
    // A blank address is stored as a member of type QUILL_TYPE_BLANK, not as an address value.
    EXPECT_EQ(owner.Get()->value.structValue.first->type, QUILL_TYPE_BLANK);
    // Reading the blank member back as an address gives a non-blank zero address and logs a type
    // mismatch, which the log check below expects.
    QUILL::IPAddressValue read = info.GetIpAddress();
    EXPECT_FALSE(read.IsBlank());
    char text[16];
    EXPECT_STREQ(read.ToText(text, sizeof text), "0.0.0.0");
    EXPECT_NE(log.MemberText(1).find("different type"), std::string::npos);
}

TEST(ArrayTest, IteratesOnlyItsOwnItems) {
    QUILL::StringArray<285> list;
    list.Append("DHCP");
    QUILL_XML_Append_Int(list.Get(), 267, 5);  // a foreign child
    list.Append("PPPoE");
    std::string seen;
    // Both iteration and Count skip the foreign int child, so only the two strings appear.
    for (auto it = list.Begin(); it != list.End(); it++) seen += std::string(*it) + ";";
    EXPECT_EQ(seen, "DHCP;PPPoE;");
    EXPECT_EQ(list.Count(), 2u);

    GetRadioInfoOutputStruct output;
    QUILL::StructArray<RadioInfoStruct, 324> radios = output.ResetRadios();
    QUILL::Struct item(-1);
    RadioInfoStruct radio(item.Get());
    radio.SetRadioID("RADIO_2.4GHz");
    // Append stores a copy of radio and returns a view of that copy, so the settings written
    // through added land in the list's first entry.
    RadioInfoStruct added = radios.Append(radio);
    added.ResetSettings().SetSsid("Home");
    // Changing radio after Append leaves the first entry alone, which lets one wrapper build every
    // item.
    radio.SetRadioID("RADIO_5GHz");
    radios.Append(radio);
    std::string ids;
    for (auto it = output.GetRadios().Begin(); it != output.GetRadios().End(); ++it) ids += std::string((*it).GetRadioID()) + ";";
    EXPECT_EQ(ids, "RADIO_2.4GHz;RADIO_5GHz;");
    EXPECT_STREQ((*output.GetRadios().Begin()).GetSettings().GetSsid(), "Home");

    // Set copies the whole list; the source stays as it was.
    SetRadioSettingsStruct input;
    QUILL::StructArray<NewRadioSettingsStruct, 323> newRadios;
    NewRadioSettingsStruct entry;
    entry.SetRadioID("RADIO_5GHz");
    newRadios.Append(entry);
    EXPECT_EQ(input.SetRadios(newRadios).Count(), 1u);
    EXPECT_EQ(newRadios.Count(), 1u);
}

TEST(ValueTest, AddressesPrintIntoSmallBuffers) {
    char text[16];
    EXPECT_STREQ(Address("255.255.255.255").ToText(text, 16), "255.255.255.255");
    // The buffer must also hold the terminating NUL: 15 characters need 16 bytes. A buffer that is
    // too small gives null, not truncated text.
    EXPECT_EQ(Address("255.255.255.255").ToText(text, 15), nullptr);
    EXPECT_STREQ(QUILL::Struct::WriteText(Address("10.0.0.1"), text, sizeof text), "10.0.0.1");
    // A blank address prints as empty text, unlike the non-blank zero address read earlier, which
    // prints as 0.0.0.0.
    EXPECT_STREQ(QUILL::IPAddressValue().ToText(text, sizeof text), "");
    QUILL::IPAddressValue unchanged = Address("1.2.3.4");
    // A failed parse, whether from an octet over 255 or from null, keeps the previous value.
    EXPECT_FALSE(unchanged.Parse("1.2.3.400"));
    EXPECT_FALSE(unchanged.Parse(nullptr));
    EXPECT_STREQ(unchanged.ToText(text, sizeof text), "1.2.3.4");

    QUILL::MACAddressValue blank;
    QUILL::MACAddressValue zero;
    ASSERT_TRUE(zero.Parse("00:00:00:00:00:00"));
    EXPECT_FALSE(blank == zero);  // the blank flags differ
    // A blank MAC has no bytes to expose.
    EXPECT_EQ(blank.Bytes(), nullptr);
    QUILL::MACAddressValue mac;
    ASSERT_TRUE(mac.Parse("a0:b1:c2:d3:e4:f5"));
    char macText[18];
    // The hex digits come out in upper case whatever case was parsed; 17 characters plus NUL fill
    // the buffer.
    EXPECT_STREQ(mac.ToText(macText, sizeof macText), "A0:B1:C2:D3:E4:F5");

    QUILL::UUIDValue uuid;
    EXPECT_TRUE(uuid.IsNull());
    ASSERT_TRUE(uuid.Parse("00112233-4455-6677-8899-aabbccddeeff"));
    const QUILL::UUIDValue& self = uuid;
    // Self-assignment must keep the parsed value rather than clearing it.
    uuid = self;
    EXPECT_FALSE(uuid.IsNull());
    char uuidText[37];
    EXPECT_STREQ(uuid.ToText(uuidText, sizeof uuidText), "00112233-4455-6677-8899-aabbccddeeff");
}

}  // namespace
