// The generated action calls and structure classes, through a target that answers from canned reply
// texts (read by the client's reply path): how the reply's result becomes the call's result code and
// the caller's result value, and what response views give for missing members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quill/client/Client.h"
#include "quill/generated/Orla.h"
#include "quill/runtime/Writer.h"

namespace {

using namespace QUILL::Velmor_orla_core;

// Answers every call with the next canned reply, or with a fixed client result.
class CannedTarget : public QUILL::ITarget {
public:
    // Replies are used front first; once the list is empty, every call gets "{}".
    std::vector<std::string> replies;
    // Any code other than QUILL_CLIENT_OK is returned before a reply is read, so the output node
    // is left untouched.
    int failWith = QUILL_CLIENT_OK;
    // Records each call's method index in call order, including calls that fail.
    std::vector<int> calls;

    int Call(int, const QUILL_Module* module, int methodIndex, QUILL_Member* input, QUILL_Member* output) override {
        calls.push_back(methodIndex);
        // The generated calls pass an input node even for actions without inputs, such as
        // GetDeviceInfo.
        EXPECT_NE(input, nullptr);
        if (failWith != QUILL_CLIENT_OK) return failWith;
        std::string reply = replies.empty() ? "{}" : replies.front();
        if (!replies.empty()) replies.erase(replies.begin());
        // Each call gets a fresh reader over its own reply text, which stays alive until the read
        // below returns.
        QUILL_MemoryReader reader = {reply.data(), reply.size(), 0};
        return QUILL_Client_ReadResponseStream(&QUILL_MemoryReader_Read, &reader, module, methodIndex, output, 0);
    }
};

// A complete GetDeviceInfo output with an empty services list.
const char kDeviceInfo[] =
    "{\"result\": \"OK\", \"output\": {\"manufacturer\": \"Corvane\", \"modelNumber\": \"CVR1900\", "
    "\"hardwareVersion\": \"1\", \"description\": \"Router\", \"serialNumber\": \"12345678\", "
    "\"firmwareVersion\": \"1.0\", \"firmwareDate\": \"2024-01-02T03:04:05Z\", \"services\": []}}";

TEST(ActionCalls, ANullTargetIsAnInvalidArgumentAndLeavesTheResult) {
    CheckAdminPasswordResponseStruct response;
    int result = 1234;
    // A null target is rejected before anything is sent, and the caller's result is left as it
    // was.
    EXPECT_EQ(CheckAdminPassword(nullptr, &response, &result, 5), QUILL_CLIENT_INVALID_ARG);
    EXPECT_EQ(result, 1234);
    SetAdminPasswordStruct input;
    SetAdminPasswordResponseStruct setResponse;
    EXPECT_EQ(SetAdminPassword(nullptr, &input, &setResponse, &result, 5), QUILL_CLIENT_INVALID_ARG);
    EXPECT_EQ(result, 1234);
}

TEST(ActionCalls, AnOkReplyReturnsZeroAndTheOutput) {
    CannedTarget target;
    target.replies = {kDeviceInfo};
    GetDeviceInfoResponseStruct response;
    int result = -2;
    EXPECT_EQ(GetDeviceInfo(&target, &response, &result, 5), QUILL_CLIENT_OK);
    EXPECT_EQ(result, 0);
    // Exactly one call was made, with the GetDeviceInfo action index.
    EXPECT_EQ(target.calls, std::vector<int>{QUILL::OrlaAction::GetDeviceInfo});
    EXPECT_STREQ(response.GetOutput().GetSerialNumber(), "12345678");
    EXPECT_EQ(response.GetOutput().GetFirmwareDate(), 1704164645);
    // A reply without sideEffects gives false from HasSideEffects and an empty list, not a
    // failure.
    EXPECT_FALSE(response.HasSideEffects());
    EXPECT_TRUE(response.GetSideEffects().Begin() == response.GetSideEffects().End());
}

TEST(ActionCalls, EachActionReadsAnErrorNameInItsOwnList) {
    struct Case {
        const char* text;
        int getDeviceInfo;
        int factoryReset;
    } cases[] = {
        {"_ErrorNotReady", 5, 8},
        {"_ErrorUnauthorized", 7, 10},
        {"Error", 1, 1},
        {"ErrorDeviceBusy", -1, 2},  // FactoryReset's own name; not in GetDeviceInfo's list
        {"NoSuchResult", -1, -1},
    };
    // Each reply is queued twice because every pass makes two calls on the same target, one for
    // each action. The same name maps to a different number in each action's list: _ErrorNotReady
    // is 5 for GetDeviceInfo and 8 for FactoryReset. A name missing from an action's list gives -1
    // but is still RESULT_NOT_OK.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string reply = std::string("{\"result\": \"") + c.text + "\"}";
        CannedTarget target;
        target.replies = {reply, reply};
        GetDeviceInfoResponseStruct info;
        int result = 0;
        EXPECT_EQ(GetDeviceInfo(&target, &info, &result, 5), QUILL_CLIENT_RESULT_NOT_OK);
        EXPECT_EQ(result, c.getDeviceInfo);
        // An error reply has no output: a view of null with defaults.
        EXPECT_EQ(info.GetOutput().Get(), nullptr);
        EXPECT_EQ(info.GetOutput().GetModelNumber(), nullptr);
        EXPECT_FALSE(info.GetOutput().HasServices());
        FactoryResetResponseStruct reset;
        EXPECT_EQ(FactoryReset(&target, &reset, &result, 5), QUILL_CLIENT_RESULT_NOT_OK);
        EXPECT_EQ(result, c.factoryReset);
    }
}

TEST(ActionCalls, AFailedExchangeKeepsItsCodeAndReportsNoResult) {
    CannedTarget target;
    target.failWith = QUILL_CLIENT_CONNECTION;
    IsAdminPasswordDefaultResponseStruct response;
    int result = 99;
    // A failed exchange passes its code straight through and sets the result to -1, unlike the
    // null target above, which leaves the result untouched.
    EXPECT_EQ(IsAdminPasswordDefault(&target, &response, &result, 5), QUILL_CLIENT_CONNECTION);
    EXPECT_EQ(result, -1);
    // The response node is left without any members.
    EXPECT_EQ(response.Get()->value.structValue.first, nullptr);

    // A reply that fails validation is the client's error, not 0x8000.
    target.failWith = QUILL_CLIENT_OK;
    target.replies = {"{\"result\": \"OK\"}"};
    // This OK reply carries no output at all. A null result pointer is accepted.
    EXPECT_EQ(IsAdminPasswordDefault(&target, &response, nullptr, 5), QUILL_CLIENT_RESPONSE_INVALID);
}

TEST(ActionCalls, SideEffectsAreReadInOrder) {
    CannedTarget target;
    target.replies = {"{\"result\": \"OK\", \"sideEffects\": [\"WirelessInterruption\", \"DeviceRestart\"]}"};
    QUILL::Velmor_orla_wirelessap::SetRadioSettingsStruct input;
    input.ResetRadios();
    QUILL::Velmor_orla_wirelessap::SetRadioSettingsResponseStruct response;
    int result = -2;
    ASSERT_EQ(QUILL::Velmor_orla_wirelessap::SetRadioSettings(&target, &input, &response, &result, 5), QUILL_CLIENT_OK);
    std::string effects;
    auto list = response.GetSideEffects();
    // The post-increment form of the iterator works as well.
    for (auto it = list.Begin(); it != list.End(); it++) effects += std::string(*it) + ";";
    EXPECT_EQ(effects, "WirelessInterruption;DeviceRestart;");
}

TEST(GeneratedStructs, InputsKeepSchemaOrderWhateverTheOrderOfTheSetters) {
    using namespace QUILL::Velmor_orla_router;
    SetWANSettingsStruct input;
    input.SetMtu(1492);
    PPPoESettingsStruct pppoe;
    pppoe.SetReconnectAfterSeconds(20);
    pppoe.SetMaxIdleMinutes(1);
    pppoe.SetBehavior(PPPConnectionBehavior::kKeepAlive);
    pppoe.SetServiceName("");
    pppoe.SetPassword("pw");
    pppoe.SetUsername("user");
    input.SetPppoeSettings(pppoe);
    input.SetWanType(WANType::kPPPoE);
    std::string body;
    QUILL::GrowBuffer buffer;
    // A null first argument is accepted, and the body is written as compact JSON into the growing
    // buffer.
    ASSERT_EQ(QUILL_Client_WriteRequestTo(nullptr, &QUILL_Buffer_Append, buffer.Buffer(), OrlaModule(),
                                          QUILL::OrlaAction::SetWANSettings, input.Get(), QUILL_WRITE_JSON | QUILL_WRITE_COMPACT),
              QUILL_CLIENT_OK);
    // The mtu was set first and the PPPoE members in reverse, yet the body follows schema order:
    // wanType, pppoeSettings, mtu, and username through reconnectAfterSeconds.
    EXPECT_STREQ(buffer.Data(),
                 "{\"wanType\":\"PPPoE\",\"pppoeSettings\":{\"username\":\"user\",\"password\":\"pw\",\"serviceName\":\"\","
                 "\"behavior\":\"KeepAlive\",\"maxIdleMinutes\":1,\"reconnectAfterSeconds\":20},\"mtu\":1492}");
    // The caller's members came back after the write.
    EXPECT_EQ(input.GetMtu(), 1492);
    EXPECT_STREQ(input.GetPppoeSettings().GetUsername(), "user");

    SetWANSettingsStruct incomplete;
    incomplete.SetWanType(WANType::kDHCP);  // mtu is required
    QUILL::GrowBuffer unused;
    EXPECT_EQ(QUILL_Client_WriteRequestTo(nullptr, &QUILL_Buffer_Append, unused.Buffer(), OrlaModule(),
                                          QUILL::OrlaAction::SetWANSettings, incomplete.Get(), QUILL_WRITE_JSON),
              QUILL_CLIENT_REQUEST_INVALID);
}

}  // namespace
