// Whole headless runs of sui-window over a dialog of buttons and tabs, driven by input scripts
// through the machine's input and accessibility: the default button follows the focus, Enter,
// Escape and access keys, a press released elsewhere, and tabs switched by click and Ctrl+Tab.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "tools/sui-window/SuiWindowTool.h"

namespace {

constexpr char kButtonsDialog[] = R"(<Window Title="Buttons" EscapeKeyAction="No" PreferredWidth="@360" PreferredHeight="@260">
  <VerticalPanel PaddingBetweenChildren="@4">
    <CheckBox Text="Remember"/>
    <HorizontalPanel PaddingBetweenChildren="@4">
      <Button Text="&amp;Yes" KnownButton="Yes"/>
      <Button Text="Off" KnownButton="Ok" Disabled="true"/>
      <Button Text="Done" KnownButton="Ok" IsDefaultButton="true"/>
      <Button Text="No" KnownButton="No"/>
    </HorizontalPanel>
    <TabContainer Template="tabs.sui" MinHeight="@80">
      <Tab Text="First"><Text Text="First page"/></Tab>
      <Tab Text="Hidden" Collapsed="true"><Text Text="Never shown"/></Tab>
      <Tab Text="Second"><Text Text="Second page"/></Tab>
    </TabContainer>
  </VerticalPanel>
</Window>)";

constexpr char kRunTabTemplate[] = R"(<VerticalPanel>
  <HorizontalPanel Id="TabButtons"/>
  <OverlapPanel Id="TabContent"/>
</VerticalPanel>)";

class ButtonsTabsRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("sui-window-buttons-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   "-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_ / "resources");
        std::ofstream(folder_ / "buttons.sui", std::ios::binary) << kButtonsDialog;
        std::ofstream(folder_ / "resources" / "tabs.sui", std::ios::binary) << kRunTabTemplate;
        options_.markup = (folder_ / "buttons.sui").string();
        options_.resources = (folder_ / "resources").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    int Run(const std::string& script) {
        std::ofstream(folder_ / "script.txt", std::ios::binary) << script;
        options_.input = (folder_ / "script.txt").string();
        std::ostringstream errors;
        int result = suiwindow::RunSuiWindow(options_, errors);
        messages_ = errors.str();
        return result;
    }

    std::filesystem::path folder_;
    suiwindow::ToolOptions options_;
    std::string messages_;
};

TEST_F(ButtonsTabsRun, TheDefaultButtonFollowsTheFocusAndTheKeysClickIt) {
    struct Case {
        const char* script;
        int result;  // the dialog result: 1 Done, 6 Yes, 7 No, 2 nothing (ended as cancelled)
    } cases[] = {
        {"key ENTER\n", 1},                         // the check box has the focus: IsDefaultButton
        {"key TAB\nkey ENTER\n", 6},                // the focused button is the default
        {"key TAB\nkey SHIFT+TAB\nkey ENTER\n", 1},  // back on a non-button: the default returns
        {"key TAB\nkey TAB\nkey TAB\nkey ENTER\n", 7},  // the disabled button is passed over
        {"key ESCAPE\n", 7},                        // EscapeKeyAction
        {"key Y\n", 6},                             // the access key
        {"click \"Yes\"\n", 6},
        {"drag \"Yes\" \"No\"\n", 2},  // pressed on one, released on the other: neither clicks
        {"key SPACE\nkey SPACE\n", 2},  // Space toggles the focused check box, nothing closes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(c.script), c.result) << messages_;
    }
}

TEST_F(ButtonsTabsRun, TabsSwitchByClickAndCtrlTabSkippingCollapsedOnes) {
    struct Case {
        const char* script;
        const char* message;  // the start of what the tool says, "" for nothing
    } cases[] = {
        {"expect \"First page\"\nclick \"Second\"\nexpect \"Second page\"\n", ""},
        {"expect \"Second page\"\n", "line 1: no element named 'Second page'"},
        {"click \"First\"\nkey CTRL+TAB\nexpect \"Second page\"\nkey CTRL+TAB\nexpect \"First page\"\n", ""},
        {"click \"First\"\nkey CTRL+SHIFT+TAB\nexpect \"Second page\"\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const int result = Run(c.script);
        EXPECT_EQ(messages_.substr(0, std::string(c.message).size()), c.message) << messages_;
        EXPECT_EQ(result, *c.message ? suiwindow::kToolFailed : 2);
    }
}

}  // namespace
