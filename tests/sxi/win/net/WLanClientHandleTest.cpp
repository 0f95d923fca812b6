// An adapter's session with the WLAN service: which systems get one, and what a failed close keeps.
#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/win/wlanapi.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "sxi/win/net/WLanClientHandle.h"

namespace Sxi::Networking {
namespace {

// Starts the library only after a test picks an OS through scenario text, so each case sees its
// own system version.
class ClientHandle : public ::testing::Test {
protected:
    // Resetting the cached facts before Initialize makes the library read the version just
    // applied.
    void Start(const char* os) {
        sim::ApplyScenarioText(*machine, os);
        System::ResetCachedFacts();
        Initialize();
    }
    // Pairs with the Initialize made by Start, or with the one after the cases loop.
    ~ClientHandle() override {
        Uninitialize();
        System::ResetCachedFacts();
    }
    sim::ScopedMachine machine;
};

TEST_F(ClientHandle, SystemsBeforeXpServicePackThreeDoNotAskTheService) {
    Start(R"({"os": {"version": "5.1.2600", "servicePack": "2.0", "64bit": false}})");
    WLanClientHandle handle;
    // The call count taken before Open shows that Open fails without calling WlanOpenHandle.
    int asked = machine->failures().Calls("WlanOpenHandle");
    EXPECT_FALSE(handle.Open());
    EXPECT_EQ(machine->failures().Calls("WlanOpenHandle"), asked);
    EXPECT_EQ(handle.Version(), 0u);
    EXPECT_TRUE(handle.Close()) << "nothing held";
}

TEST_F(ClientHandle, OpensWithTheSystemsVersionAndKeepsAHandleWhoseCloseFailed) {
    const struct {
        const char* os;
        uint32_t version;
    } kCases[] = {
        {R"({"os": {"version": "5.1.2600", "servicePack": "3.0", "64bit": false}})", 1},
        {R"({"os": {"version": "6.1.7601", "servicePack": "1.0", "64bit": true}})", 2},
    };
    // XP SP3 opens with client version 1, and 6.1 opens with version 2.
    for (const auto& c : kCases) {
        Start(c.os);
        WLanClientHandle handle;
        ASSERT_TRUE(handle.Open()) << c.os;
        EXPECT_EQ(handle.Version(), c.version);
        ASSERT_TRUE(handle.Open()) << "a second open closes the first handle";
        // The next WlanCloseHandle fails, so Close returns false and keeps both the handle and its
        // version for a later Close.
        machine->failures().Fail("WlanCloseHandle", ERROR_INVALID_HANDLE, 1);
        EXPECT_FALSE(handle.Close());
        EXPECT_TRUE(handle.IsOpen());
        EXPECT_EQ(handle.Version(), c.version);
        EXPECT_TRUE(handle.Close());
        EXPECT_FALSE(handle.IsOpen());
        EXPECT_EQ(handle.Version(), 0u);
        // Each case starts the library again, so the one started here is shut down. The Initialize
        // after the loop balances the fixture's Uninitialize.
        Uninitialize();
    }
    Initialize();
}

}  // namespace
}  // namespace Sxi::Networking
