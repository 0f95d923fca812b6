#pragma once
// What the Windows program's tests share: a fresh simulated machine with the program at its usual
// place, its resources beside it (a small wizard of two pages with the elements the engine uses,
// the wizard's frame with its pop-up layer, the prompts), a running UI framework and the Windows
// application object with English as its UI language.
#include <gtest/gtest.h>

#include <string>

#include "apps/win/WinApplication.h"
#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "host/win/messages.h"
#include "host/win/user.focus.h"
#include "sui/win/core/WindowBase.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/elements/SuiElements.h"

namespace wintest {

constexpr const char* kResources = "C:\\Program Files\\Corvane\\Corvane Connect Setup\\Setup.app\\Contents\\Resources";

// The program's application object, its UI language set as the command line would.
class TestApplication : public WinApplication {
public:
    TestApplication() { SetLocale(Sxi::Locale(1033)); }
    using WinApplication::SetLocale;  // a test may switch the language before loading the resources
};

constexpr const char* kFrame = R"(<Container BackgroundColor="SysBtnFace">
  <OverlapPanel FillHorizontal="true" FillVertical="true">
    <VerticalPanel Id="MainLayer" FillHorizontal="true" FillVertical="true">
      <Text Id="DialogTitle"/>
      <Container Id="DialogContent" FillHorizontal="true" FillVertical="true"/>
      <HorizontalPanel Id="DialogButtons"/>
    </VerticalPanel>
    <Container Id="PopupLayer" Collapsed="true" FillHorizontal="true" FillVertical="true">
      <Container Id="PopupContainer" FillHorizontal="true" FillVertical="true"/>
    </Container>
  </OverlapPanel>
</Container>)";

constexpr const char* kPages = R"(<SableWizard PreferredWidth="@500" PreferredHeight="@400">
  <VerticalPanel Id="PrepareSetupPage">
    <Text Id="Title" Text="Welcome"/>
    <Edit Id="NetworkName"/>
    <CheckBox Id="AcceptedEula" Text="I accept"/>
    <RadioButton Id="Dhcp" Text="DHCP" RadioGroupId="Wan"/>
    <DropDown Id="LocaleList"/>
    <ListBox Id="AvailableHotspots"/>
    <Button Id="Help" Text="Help"/>
  </VerticalPanel>
  <VerticalPanel Id="DownloadingUpdatePage"><Text Text="Downloading"/></VerticalPanel>
</SableWizard>)";

constexpr const char* kPrompt = R"(<VerticalPanel>
  <Text Text="Really?"/>
  <Button Id="Ok" Text="OK"/>
  <Button Id="Cancel" Text="Cancel"/>
</VerticalPanel>)";

class WinAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine->clock().UseManual();
        ASSERT_TRUE(SuiInitialize(false));
        ASSERT_TRUE(RegisterSuiElements());
        WriteResource("Setup.src", R"(<Resources xmlns="urn:schemas:sable-net:sui:resources"/>)");
        WriteResource("lcid\\1033\\SableDialogFrame.sui", kFrame);
        WriteResource("lcid\\1033\\Setup.sui", kPages);
        WriteResource("lcid\\1033\\SetupCancelPrompt.sui", kPrompt);
        WriteResource("lcid\\1033\\SetupBackPrompt.sui", kPrompt);
        WriteResource("lcid\\1033\\ViewEula.sui", kPrompt);
        WriteResource("lcid\\1031\\Setup.sui", kPages);
        app = std::make_unique<TestApplication>();
        ASSERT_EQ(app->InitializeUiResources(), 0);
    }
    void TearDown() override {
        app.reset();
        SuiUninitialize();
    }
    void WriteResource(const std::string& name, const std::string& text) {
        machine->disk().WriteFile(std::string(kResources) + "\\" + name, text);
    }
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }
    // Handles what is queued now (posted messages and routed input), without waiting.
    static void Pump() {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!SuiIsDialogMessage(GetForegroundWindow(), &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }

    sim::ScopedMachine machine;
    std::unique_ptr<TestApplication> app;
};

}  // namespace wintest
