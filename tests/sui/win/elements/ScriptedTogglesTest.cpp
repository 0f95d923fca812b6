// What assistive technology reads of the buttons, through the scripted user: the check box's and
// radio button's checked state after a person's click and Space, the focus, the default mark that
// follows it, and the unavailable state; radio groups side by side keep to themselves.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "host/win/user.input.h"
#include "sui/win/core/Window.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tools/scripted-user/ScriptedUser.h"

namespace {

// The states of the standard accessibility roles.
constexpr LONG kUnavailable = 0x1, kFocused = 0x4, kChecked = 0x10, kDefault = 0x100;
// These role numbers are passed to Find so that each control is found by its name and its role
// together.
constexpr LONG kPushButtonRole = 43, kCheckButtonRole = 44, kRadioButtonRole = 45;

// The content holds one check box, two radio groups side by side in one horizontal panel, and
// three push buttons: a plain one, a default one and a disabled one.
class ScriptedTogglesTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        window = std::make_unique<Window>();
        ASSERT_TRUE(window->LoadContentFromText(uR"(<VerticalPanel PaddingBetweenChildren="@2">
            <CheckBox Text="Remember"/>
            <HorizontalPanel>
              <RadioButton RadioGroupId="Band" Text="Low" Selected="true"/>
              <RadioButton RadioGroupId="Band" Text="High"/>
              <RadioButton RadioGroupId="Mode" Text="Auto" Selected="true"/>
              <RadioButton RadioGroupId="Mode" Text="Manual"/>
            </HorizontalPanel>
            <Button Text="Other"/>
            <Button Text="Ok" IsDefaultButton="true"/>
            <Button Text="Off" Disabled="true"/>
          </VerticalPanel>)"));
        window->Create(nullptr, false, true);
        // Input is pumped after Create so the window is up before its accessible object is
        // fetched.
        hostwin::PumpInput();
        root = user.WindowObject(window->GetHwnd());
        ASSERT_TRUE(root);
    }
    void TearDown() override {
        // The accessible root is dropped first, then the window is ended and destroyed.
        root.reset();
        if (window) window->EndWithResult(2);
        window.reset();
        ElementsTest::TearDown();
    }
    LONG StateOf(const char16_t* name, LONG role) {
        std::optional<scripted::Accessible> found = user.Find(*root, name, role);
        EXPECT_TRUE(found) << user.LastError();
        // A miss gives -1, and the EXPECT_TRUE above has already reported it.
        return found ? found->State() : -1;
    }
    bool ClickOn(const char16_t* name, LONG role) {
        std::optional<scripted::Accessible> found = user.Find(*root, name, role);
        // Short-circuit: the click counts only if the find, the click and the wait for idle all
        // succeed.
        return found && user.Click(*found) && user.WaitIdle();
    }

    std::unique_ptr<Window> window;
    // Waits give up after 2 seconds.
    scripted::ScriptedUser user{*machine, 0, std::chrono::milliseconds(2000)};
    std::optional<scripted::Accessible> root;
};

TEST_F(ScriptedTogglesTest, ClicksAndSpaceShowInTheCheckedAndFocusedStates) {
    EXPECT_EQ(StateOf(u"Remember", kCheckButtonRole) & kChecked, 0);
    ASSERT_TRUE(ClickOn(u"Remember", kCheckButtonRole)) << user.LastError();
    // A click both checks the box and gives it the focus.
    EXPECT_EQ(StateOf(u"Remember", kCheckButtonRole) & (kChecked | kFocused), kChecked | kFocused);
    // Space goes to the focused check box.
    user.Press(VK_SPACE);
    ASSERT_TRUE(user.WaitIdle());
    EXPECT_EQ(StateOf(u"Remember", kCheckButtonRole) & kChecked, 0) << "Space toggles it back";

    // A click in one group leaves the other group's selection alone.
    ASSERT_TRUE(ClickOn(u"High", kRadioButtonRole)) << user.LastError();
    EXPECT_EQ(StateOf(u"High", kRadioButtonRole) & kChecked, kChecked);
    // Selecting High clears Low in the same group, while Auto in the other group stays selected.
    EXPECT_EQ(StateOf(u"Low", kRadioButtonRole) & kChecked, 0);
    EXPECT_EQ(StateOf(u"Auto", kRadioButtonRole) & kChecked, kChecked);
    // The arrows wrap inside the group: from High on to Low, never into Mode.
    user.Press(VK_RIGHT);
    ASSERT_TRUE(user.WaitIdle());
    // The arrow both moves the focus and selects the radio button it lands on.
    EXPECT_EQ(StateOf(u"Low", kRadioButtonRole) & (kChecked | kFocused), kChecked | kFocused);
    EXPECT_EQ(StateOf(u"Auto", kRadioButtonRole) & kChecked, kChecked);
    EXPECT_EQ(StateOf(u"Manual", kRadioButtonRole) & kChecked, 0);
}

TEST_F(ScriptedTogglesTest, TheDefaultMarkAndTheUnavailableStateRead) {
    ASSERT_TRUE(ClickOn(u"Remember", kCheckButtonRole)) << user.LastError();
    // The focus is on the check box, so the Ok button keeps its default mark.
    EXPECT_EQ(StateOf(u"Ok", kPushButtonRole) & kDefault, kDefault) << "IsDefaultButton while a non-button has the focus";
    std::optional<scripted::Accessible> other = user.Find(*root, u"Other", kPushButtonRole);
    ASSERT_TRUE(other && user.Focus(*other)) << user.LastError();
    ASSERT_TRUE(user.WaitIdle());
    // Giving a push button the focus moves the default mark to it, away from Ok.
    EXPECT_EQ(StateOf(u"Other", kPushButtonRole) & (kDefault | kFocused), kDefault | kFocused);
    EXPECT_EQ(StateOf(u"Ok", kPushButtonRole) & kDefault, 0);
    // The disabled button reads as unavailable.
    EXPECT_EQ(StateOf(u"Off", kPushButtonRole) & kUnavailable, kUnavailable);
    std::optional<scripted::Accessible> off = user.Find(*root, u"Off", kPushButtonRole);
    ASSERT_TRUE(off);
    EXPECT_FALSE(user.Click(*off)) << "a disabled button is never clicked";
}

}  // namespace
