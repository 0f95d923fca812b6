// The null Wi-Fi back end: every operation fails, and there is one instance per process.
#include <gtest/gtest.h>

#include "sxi/core/net/WifiProxy.h"

namespace Sxi::Networking {
namespace {

// Every proxy operation is called once against a sample WPA2/AES profile. Queries expect false,
// zero, -1 or an empty value, and each power, autosave, connect, save or delete call expects
// false.
TEST(NullWifiProxy, EveryOperationAnswersItsFailureValue) {
    // The singleton is bound to a WifiProxy reference, so each call is made through the WifiProxy
    // type rather than NullWifiProxy.
    WifiProxy& proxy = *NullWifiProxy::Instance();
    const WLanConnectionProfile profile("Home", "test-pass-1", WLanAuthenticationWpa2Psk, WLanEncryptionAes,
                                        WLanEncryptionAes);
    EXPECT_FALSE(proxy.IsAutoConfigEnabled());
    EXPECT_FALSE(proxy.IsPoweredOn());
    EXPECT_EQ(proxy.SupportedWLanTypes(), 0u);
    EXPECT_TRUE(proxy.SupportedSecurity().IsEmpty());
    EXPECT_FALSE(proxy.Supports24GHz());
    EXPECT_FALSE(proxy.Supports5GHz());
    EXPECT_FALSE(proxy.IsAutosaveEnabled());
    EXPECT_FALSE(proxy.SetPower(true));
    EXPECT_FALSE(proxy.SetAutosave(true));
    EXPECT_FALSE(proxy.IsAutosaveEnabled()) << "the refused setting is not kept";
    EXPECT_FALSE(proxy.ConnectAndSave(profile));
    EXPECT_FALSE(proxy.Connect(profile));
    EXPECT_FALSE(proxy.Disconnect());
    EXPECT_TRUE(proxy.Scan("Home", Bssid(), false).IsEmpty());
    EXPECT_TRUE(proxy.GetConnectedBeacon().IsEmpty());
    EXPECT_EQ(proxy.GetProfileCount(), 0);
    EXPECT_TRUE(proxy.GetProfiles().IsEmpty());
    EXPECT_TRUE(proxy.GetProfile("Home").IsEmpty());
    EXPECT_TRUE(proxy.GetProfileAt(0).IsEmpty());
    EXPECT_FALSE(proxy.DeleteProfile(profile));
    EXPECT_FALSE(proxy.DeleteProfileAt(0));
    EXPECT_FALSE(proxy.DeleteProfiles("Home"));
    EXPECT_FALSE(proxy.SaveProfile(profile, 0));
    // IndexOfProfile answers -1 for not found, unlike the count, which answers 0.
    EXPECT_EQ(proxy.IndexOfProfile(profile), -1);
    EXPECT_TRUE(proxy.AdapterId().IsEmpty());
}

// Comparing the pointers from two calls checks that Instance hands out the same object each time.
TEST(NullWifiProxy, IsOneInstanceForTheProcess) {
    EXPECT_EQ(NullWifiProxy::Instance(), NullWifiProxy::Instance());
}

}  // namespace
}  // namespace Sxi::Networking
