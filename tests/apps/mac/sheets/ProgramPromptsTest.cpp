// The program's prompts as sheets over its own wizard, with the shipped pop-up files: the answers
// the engine gets, the sheet attached to the wizard's window, the error details on the pasteboard,
// a prompt dismissed by the engine, and a planted broken prompt file.
#include <gtest/gtest.h>

#include <functional>

#include "apps/mac/Darwin/Source/Application/CorvaneConnectSheet.h"
#include "apps/mac/Darwin/Source/Application/MacPrompts.h"
#include "host/mac/NSPasteboard.h"
#include "setup/engine/ErrorCodes.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "tests/apps/mac/app/MacAppWorld.h"

namespace {

class ProgramPrompts : public macapptest::MacAppWorld {
protected:
    void During(std::function<void()> step) {
        performSelectorAfterDelay(NSApplication::sharedApplication(), std::move(step), 0, {kCFRunLoopCommonModes});
    }
    // A hit as the element's control reports it; a missing element ends the sheet so nothing waits.
    static void Hit(const char16_t* id) {
        CorvaneConnectSheet* sheet = CorvaneConnectSheet::runningSheet();
        SUIElement* element = sheet ? sheet->rootElement()->findElementWithId(id) : nullptr;
        if (!element) {
            ADD_FAILURE() << "no element " << macapptest::U8(Sxi::String::FromWide(id)) << " in a running sheet";
            if (sheet) sheet->abortSheet();
            return;
        }
        element->host()->controlHit(element);
    }
};

TEST_F(ProgramPrompts, TheEngineGetsTheAnswerOfEachPromptsSheet) {
    macapptest::TestMacSetup& app = Open();
    NSWindow* parent = nullptr;
    bool disabled = false;
    During([&] {
        parent = CorvaneConnectSheet::runningSheet()->window()->sheetParent();
        disabled = Wizard().rootElement()->boolValueForProperty(u"Disabled");
        Hit(u"Ok");
    });
    EXPECT_TRUE(app.ShowBackPrompt());
    EXPECT_EQ(parent, Wizard().window());
    EXPECT_TRUE(disabled);
    EXPECT_FALSE(Wizard().rootElement()->boolValueForProperty(u"Disabled"));

    During([] { Hit(u"Cancel"); });
    EXPECT_FALSE(app.ShowBackPrompt());
    During([] { Hit(u"Ok"); });
    EXPECT_TRUE(app.ShowCancelPrompt());
    During([] { Hit(u"Cancel"); });
    EXPECT_FALSE(app.ShowCancelPrompt());
    // The engine dismisses a prompt: through its "Cancel", as the person would.
    During([&] { app.DismissPopup(); });
    EXPECT_FALSE(app.ShowCancelPrompt());
    EXPECT_EQ(CorvaneConnectSheet::runningSheet(), nullptr);
}

TEST_F(ProgramPrompts, TheErrorDetailsSheetCopiesWhatTheEngineSet) {
    macapptest::TestMacSetup& app = Open();
    During([] {
        Hit(u"CopyDetails");
        Hit(u"Cancel");
    });
    app.ShowErrorDetails(static_cast<int32_t>(0x82BF0101u));
    NSString* copied = NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString);
    ASSERT_NE(copied, nullptr);
    std::string text = copied->UTF8String();
    EXPECT_EQ(text.rfind("Error code 0x82BF0101\n", 0), 0u) << text;
}

// The sheet is wide enough for every code's name: the description is one line, as high as the code.
TEST_F(ProgramPrompts, TheErrorDetailsShowTheLongestCodeNameOnOneLine) {
    macapptest::TestMacSetup& app = Open();
    int32_t longest = 0;
    for (uint32_t code = 0x82BF0100u; code < 0x82BF0400u; ++code)
        if (ErrorCodeName(static_cast<int32_t>(code)).Length() > ErrorCodeName(longest).Length()) longest = static_cast<int32_t>(code);
    const std::u16string name(ErrorCodeName(longest).Units());
    ASSERT_GT(name.size(), 30u);
    NSSize description{}, code{};
    During([&] {
        std::function<void(SUIElement*)> measure = [&](SUIElement* element) {
            const std::u16string text = element->stringValueForProperty(u"Text");
            if (auto* base = dynamic_cast<SUIBaseElement*>(element); base && std::u16string(base->elementName()) == u"Text") {
                if (text == name) description = base->elementSize();
                if (text.rfind(u"0x", 0) == 0) code = base->elementSize();
            }
            for (SUIElement* child : element->children()) measure(child);
        };
        measure(CorvaneConnectSheet::runningSheet()->rootElement());
        Hit(u"Cancel");
    });
    app.ShowErrorDetails(longest);
    EXPECT_GT(description.width, 0) << macapptest::U8(ErrorCodeName(longest));
    EXPECT_GT(code.height, 0);
    EXPECT_EQ(description.height, code.height) << macapptest::U8(ErrorCodeName(longest)) << " is broken over lines";
}

TEST_F(ProgramPrompts, APlantedBrokenPromptFileIsLoggedAndShowsNoSheet) {
    disk().WriteFile(std::string(macapptest::kResources) + "/lcid/1033/SetupBackPrompt.sui", "<Container><Text", {0644, 501, 20});
    macapptest::TestMacSetup& app = Open();
    app.SetLog(Sxi::LogFile::Create(macapptest::S("/Users/anna/Library/Logs/SheetTest"), "Corvane", "Corvane Connect Setup",
                                    "setup", 2));
    bool sawSheet = false;
    During([&] { sawSheet = CorvaneConnectSheet::runningSheet() != nullptr; });
    EXPECT_FALSE(app.ShowBackPrompt());
    Turn();
    EXPECT_FALSE(sawSheet);
    EXPECT_FALSE(Wizard().rootElement()->boolValueForProperty(u"Disabled"));
    EXPECT_NE(ProgramLog().find("SetupBackPrompt.sui' could not be loaded"), std::string::npos) << ProgramLog();
}

}  // namespace
