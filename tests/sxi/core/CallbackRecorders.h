#pragma once
// Test callbacks of every kind that write what they hear into one list, for the callback manager's
// tests on both platforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sxi/core/CallbackManager.h"
#include "sxi/core/PowerSource.h"
#include "sxi/core/System.h"
#include "tests/support/Platform.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace callbacktest {

using Sxi::ICallback;

// Everything the test callbacks hear, in order.
inline std::vector<std::string> heard;

class SleepAndWake : public Sxi::ISystemSleepCallback, public Sxi::ISystemWakeCallback {
public:
    void OnUnregistered() override { heard.push_back("unregistered sleep/wake"); }
    void OnSystemSleep() override { heard.push_back("sleep"); }
    void OnSystemWake() override { heard.push_back("wake"); }
    ICallback* AsSleep() { return static_cast<Sxi::ISystemSleepCallback*>(this); }
    ICallback* AsWake() { return static_cast<Sxi::ISystemWakeCallback*>(this); }
};

class PowerState : public Sxi::IPowerStateChangedCallback {
public:
    void OnUnregistered() override { heard.push_back("unregistered power"); }
    void OnPowerStateChanged(Sxi::PowerSource* source) override {
        heard.push_back("power " + std::to_string(source->BatteryPercent()) + (source->IsOnBattery() ? " battery" : " mains"));
    }
};

class Drives : public Sxi::IDriveInsertedCallback, public Sxi::IDriveRemovedCallback {
public:
    void OnUnregistered() override { heard.push_back("unregistered drives"); }
    void OnDriveInserted(const Sxi::String* root) override { heard.push_back("inserted " + texttest::Utf8(*root)); }
    void OnDriveRemoved(const Sxi::String* root) override { heard.push_back("removed " + texttest::Utf8(*root)); }
    ICallback* AsInserted() { return static_cast<Sxi::IDriveInsertedCallback*>(this); }
    ICallback* AsRemoved() { return static_cast<Sxi::IDriveRemovedCallback*>(this); }
};

// A fresh machine and manager for each case, with one recorder of each kind.
class CallbackFixture : public ::testing::Test {
protected:
    void SetUp() override {
        heard.clear();
        Sxi::System::ResetCachedFacts();
    }
    void TearDown() override {
        Sxi::CallbackManager::Uninitialize();
        Sxi::System::ResetCachedFacts();
    }

    platform::ScopedMachine machine;
    // Outlive TearDown, whose Uninitialize tells the callbacks still registered.
    SleepAndWake sleeper;
    PowerState power;
    Drives drives;
};

}  // namespace callbacktest
