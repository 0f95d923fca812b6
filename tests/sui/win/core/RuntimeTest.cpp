/*
 * Exercises the framework runtime's global settings and its element-type registry through the Sui
 * functions. It checks the defaults answered when no runtime exists, settings clamped and stored
 * while one runs, shutdown callbacks, repeated and cross-thread initialization, GDI+ start-up and
 * its failure, and how the static registration table becomes the registry. Each test owns a
 * simulated machine through sim::ScopedMachine. Every test that calls SuiInitialize also calls
 * SuiUninitialize before it ends.
 */
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/SuiRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/gdiplus.h"
#include "sui/win/core/ElementRegistrations.h"
#include "sui/win/core/ItemElements.h"
#include "sui/win/core/Panels.h"

namespace {

// With no runtime, the getters return fixed defaults, setters are ignored, and adding a callback
// or registering a type reports false, so settings can be queried before SuiInitialize.
TEST(SuiRuntime, SettingsAnswerDefaultsWithoutARuntime) {
    sim::ScopedMachine machine;
    EXPECT_FALSE(SuiHasRuntime());
    EXPECT_EQ(SuiGetUiLanguage(), 0x400);
    // With no minimum stored, a requested size passes through unchanged: 8 in, 8 out.
    EXPECT_EQ(SuiApplyMinimumFontSize(8), 8);
    EXPECT_EQ(SuiGetStringTableFile(), nullptr);
    EXPECT_EQ(std::u16string(SuiApplyFontNameOverride(u"Arial")), u"Arial");
    SuiSetUiLanguage(0x0407);  // nothing happens without a runtime
    EXPECT_EQ(SuiGetUiLanguage(), 0x400);
    EXPECT_FALSE(SuiAddShutdownCallback([](void*) {}, nullptr));
    EXPECT_FALSE(SuiIsGdiplusStarted());
    EXPECT_FALSE(RegisterElementType(u"Lonely", 1, &Container::Create, false)) << "no registry without a runtime";
}

TEST(SuiRuntime, SettingsOfARunningFramework) {
    sim::ScopedMachine machine;
    ASSERT_TRUE(SuiInitialize(false));
    EXPECT_FALSE(SuiIsGdiplusStarted());
    SuiSetMinimumFontSize(10);
    // The result is the larger of the request and the stored minimum: with a minimum of 10, a
    // request of 9 becomes 10 and 12 stays 12.
    EXPECT_EQ(SuiApplyMinimumFontSize(9), 10);
    EXPECT_EQ(SuiApplyMinimumFontSize(12), 12);
    SuiSetMinimumFontSize(-3);
    EXPECT_EQ(SuiApplyMinimumFontSize(1), 1) << "a negative minimum is stored as 0";
    SuiSetFontNameOverride(u"Tahoma");
    EXPECT_EQ(std::u16string(SuiApplyFontNameOverride(u"Arial")), u"Tahoma");
    SuiSetStringTableFile(u"Strings.sus");
    EXPECT_EQ(std::u16string(SuiGetStringTableFile()), u"Strings.sus");
    // A negative override reads back as 0, the same clamping the minimum font size gets.
    SuiSetWorkAreaWidthOverride(-5);
    EXPECT_EQ(SuiGetWorkAreaWidthOverride(), 0);
    HMODULE module = reinterpret_cast<HMODULE>(0x400000);
    // SuiSetResourceModule returns the module it replaces: null on the first call, then the first
    // module when nullptr is set.
    EXPECT_EQ(SuiSetResourceModule(module), nullptr);
    EXPECT_EQ(SuiSetResourceModule(nullptr), module) << "the previous module";
    SuiSetRightToLeft(true);
    EXPECT_TRUE(SuiIsRightToLeft());
    SuiUninitialize();
    // The right-to-left flag reads false again once the runtime is gone, because it lives in the
    // runtime.
    EXPECT_FALSE(SuiIsRightToLeft());
}

TEST(SuiRuntime, ShutdownCallbacksRunLastFirst) {
    sim::ScopedMachine machine;
    ASSERT_TRUE(SuiInitialize(false));
    std::vector<char> order;
    // Each callback gets the context pointer it was registered with; here that is the vector both
    // lambdas append to.
    ASSERT_TRUE(SuiAddShutdownCallback([](void* list) { static_cast<std::vector<char>*>(list)->push_back('A'); }, &order));
    ASSERT_TRUE(SuiAddShutdownCallback([](void* list) { static_cast<std::vector<char>*>(list)->push_back('B'); }, &order));
    SuiUninitialize();
    // A registered first and B second; uninitializing runs them as B then A.
    EXPECT_EQ(order, (std::vector<char>{'B', 'A'}));
    SuiUninitialize();  // nothing without a runtime
}

TEST(SuiRuntime, InitializingTwiceAndFromAnotherThread) {
    sim::ScopedMachine machine;
    ASSERT_TRUE(SuiInitialize(false));
    int types = GetElementTypeCount();
    // The second call asks for GDI+ but changes nothing: it still returns true, registers no types
    // and starts no GDI+.
    EXPECT_TRUE(SuiInitialize(true)) << "the same thread";
    EXPECT_EQ(GetElementTypeCount(), types) << "no second registration";
    EXPECT_FALSE(SuiIsGdiplusStarted()) << "nothing else happens either";
    bool other = true;
    // A second thread sharing the same simulated machine is refused while this thread's runtime
    // exists.
    std::thread([&] {
        sim::ScopedMachine same(machine.shared());
        other = SuiInitialize(false);
    }).join();
    EXPECT_FALSE(other);
    SuiUninitialize();
}

TEST(SuiRuntime, GdiplusStartsWithTheFrameworkAndItsFailureStopsTheStart) {
    sim::ScopedMachine machine;
    ASSERT_TRUE(SuiInitialize(true));
    EXPECT_TRUE(SuiIsGdiplusStarted());
    // One GDI+ session per framework start; SuiUninitialize ends it, bringing the count back to 0.
    EXPECT_EQ(hostwin::GdiplusSessionCount(), 1);
    SuiUninitialize();
    EXPECT_EQ(hostwin::GdiplusSessionCount(), 0) << "shut down with the framework";

    // Makes the next GdiplusStartup return GenericError so that the framework start fails at that
    // step.
    machine->failures().Fail("GdiplusStartup", Gdiplus::GenericError, 1);
    EXPECT_FALSE(SuiInitialize(true));
    // The failed start leaves a runtime with no types and no GDI+, so SuiUninitialize is still
    // needed to remove it.
    EXPECT_TRUE(SuiHasRuntime()) << "the runtime stays in place";
    EXPECT_FALSE(SuiIsGdiplusStarted());
    EXPECT_EQ(GetElementTypeCount(), 0) << "no registrations";
    SuiUninitialize();
}

TEST(SuiRuntime, TheRegistrationTableInItsOrder) {
    sim::ScopedMachine machine;
    int rows = 0;
    // The row count comes back through the out parameter, and the table can be read before any
    // runtime exists.
    const ElementRegistration* table = GetElementRegistrations(rows);
    ASSERT_EQ(rows, 50);
    EXPECT_EQ(std::u16string(table[0].name), u"Window");
    EXPECT_TRUE(table[0].topLevel);
    EXPECT_EQ(std::u16string(table[38].name), u"SableDialog");
    EXPECT_TRUE(table[39].topLevel);
    EXPECT_EQ(std::u16string(table[49].name), u"VerticalSlider");
    ASSERT_TRUE(SuiInitialize(false));
    // Only 7 of the 50 rows become registered types, and their ids follow table order from 0 to 6.
    ASSERT_EQ(GetElementTypeCount(), 7) << "the classes of this build";
    EXPECT_EQ(std::u16string(GetElementTypeName(0)), u"Window");
    EXPECT_EQ(std::u16string(GetElementTypeName(1)), u"Container");
    EXPECT_EQ(std::u16string(GetElementTypeName(2)), u"OverlapPanel");
    EXPECT_EQ(std::u16string(GetElementTypeName(3)), u"DropDownItem");
    EXPECT_EQ(std::u16string(GetElementTypeName(4)), u"ListBoxItem");
    EXPECT_EQ(std::u16string(GetElementTypeName(5)), u"SableDialog");
    EXPECT_EQ(std::u16string(GetElementTypeName(6)), u"SableWizard");
    // An index past the last type yields an empty name, not null.
    EXPECT_EQ(std::u16string(GetElementTypeName(7)), u"");
    EXPECT_TRUE(IsTopLevelElementType(u"SableWizard"));
    EXPECT_EQ(LookupElementTypeId(u"Container"), Container::StaticTypeId());
    // An unknown name gives id 0 and a null factory.
    EXPECT_EQ(LookupElementTypeId(u"container"), 0) << "names are case-sensitive";
    EXPECT_EQ(LookupElementFactory(u"container"), nullptr);
    EXPECT_FALSE(IsTopLevelElementType(u"Container"));
    // Re-registering an existing name is refused and leaves the first factory in place, as the
    // next line checks.
    EXPECT_FALSE(RegisterElementType(u"Container", 99, &OverlapPanel::Create, true)) << "the first registration wins";
    EXPECT_EQ(LookupElementFactory(u"Container"), &Container::Create);
    // An empty name and a null factory are both refused.
    EXPECT_FALSE(RegisterElementType(u"", 1, &Container::Create, false));
    EXPECT_FALSE(RegisterElementType(u"NoFactory", 1, nullptr, false));
    // Each factory call makes a new element, which the caller owns and deletes.
    Element* made = LookupElementFactory(u"ListBoxItem")();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->As<ListBoxItem>(), nullptr);
    delete made;
    SuiUninitialize();
    EXPECT_EQ(GetElementTypeCount(), 0) << "the registry goes with the runtime";
}

}  // namespace
