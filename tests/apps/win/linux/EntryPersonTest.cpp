// The scripted person of Setup on Linux: what a plan may say, and the keys that press a message
// box's button (checked against the box itself).
#include <gtest/gtest.h>

#include <string>

#include "apps/win/linux/PopupEvents.h"
#include "apps/win/linux/UserPlan.h"
#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "host/win/messagebox.h"
#include "host/win/user.input.h"

namespace {

// A plan maps a page or pop-up file to a list of answers; each answer is a list of acts, and each
// act has one verb. The "_" key is not kept, so the plan holds two entries.
TEST(EntryPlan, ActsOfEveryVerbAreReadInTurnPerPageOrPopup) {
    const setupapp::UserPlanPages plan = setupapp::ParseUserPlan(R"({
      "_": "a comment",
      "MultipleFactoryResetHotspotsFoundPage": [[{"doubleclick": "Second"}]],
      "ErrorDetails.sui": [[{"click": "Copy the details"}, {"answer": "OK"}, {"wait": 50},
                            {"type": ["Name", "Fernweh"]}], [{"tick": "Accept"}]]})");
    ASSERT_EQ(plan.size(), 2u);
    const setupapp::UserPlanAnswers& popup = plan.at("ErrorDetails.sui");
    ASSERT_EQ(popup.size(), 2u);
    ASSERT_EQ(popup[0].size(), 4u);
    EXPECT_EQ(popup[0][1].verb, "answer");
    EXPECT_EQ(popup[0][1].element, "OK");
    // A wait's number is kept as the text "50". The two items of "type" become the act's element
    // and its text.
    EXPECT_EQ(popup[0][2].text, "50");
    EXPECT_EQ(popup[0][3].element, "Name");
    EXPECT_EQ(popup[0][3].text, "Fernweh");
    EXPECT_EQ(popup[1][0].verb, "tick");
    EXPECT_EQ(plan.at("MultipleFactoryResetHotspotsFoundPage")[0][0].verb, "doubleclick");
}

// Each plan below is refused with a BadPlan whose message names the key and what is wrong with it.
TEST(EntryPlan, PlansThatCannotBeActedOutNameWhatIsWrong) {
    struct Case {
        const char* plan;
        const char* reason;
    };
    const Case cases[] = {
        {"[1]", "a plan is an object of pages"},
        {R"({"EulaPage": {}})", "EulaPage: a list of answers"},
        {R"({"EulaPage": [{}]})", "EulaPage: each answer is a list of acts"},
        {R"({"EulaPage": [[{"click": "A", "tick": "B"}]]})", "EulaPage: an act is an object of one verb"},
        {R"({"EulaPage": [[{"answer": 1}]]})", "EulaPage: 'answer' takes a button's label"},
        {R"({"EulaPage": [[{"doubleclick": []}]]})", "EulaPage: 'doubleclick' takes an element's name"},
        {R"({"EulaPage": [[{"type": ["Name"]}]]})", "EulaPage: 'type' takes [element name, text]"},
        {R"({"EulaPage": [[{"wait": -5}]]})", "EulaPage: 'wait' takes milliseconds"},
        {R"({"EulaPage": [[{"press": "Enter"}]]})", "EulaPage: unknown act 'press'"},
    };
    for (const Case& c : cases) {
        try {
            setupapp::ParseUserPlan(c.plan);
            ADD_FAILURE() << c.plan << " was taken";
        } catch (const setupapp::BadPlan& error) {
            EXPECT_EQ(std::string(error.what()), c.reason) << c.plan;
        }
    }
    // Unparsable JSON and a number beyond range are refused with BadPlan as well.
    EXPECT_THROW(setupapp::ParseUserPlan("{"), setupapp::BadPlan);
    EXPECT_THROW(setupapp::ParseUserPlan(R"({"EulaPage": [[{"wait": 1e99999}]]})"), setupapp::BadPlan)
        << "a number beyond range is no plan either";
}

TEST(EntryMessageBoxAnswer, TabsFromTheDefaultButtonThenEnterPressTheNamedButton) {
    struct Case {
        UINT type;
        const char* label;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, "OK", IDOK},
        {MB_OKCANCEL, "Cancel", IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, "Yes", IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, "No", IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, "No", IDNO},
        {MB_YESNO | MB_DEFBUTTON3, "No", IDNO},  // a default past the last button is the first
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, "Cancel", IDCANCEL},
    };
    for (const Case& c : cases) {
        // The number of Tab presses, starting from the default button, that brings the focus to
        // the named button. Enter then presses that button.
        const std::optional<int> tabs = setupapp::MessageBoxTabsTo(c.type, c.label);
        ASSERT_TRUE(tabs) << c.label;
        // A fresh machine for each case, so keys queued for one box never reach the next.
        sim::ScopedMachine machine;
        sim::InputStream& input = machine->State<sim::InputStream>();
        for (int i = 0; i < *tabs; ++i) input.Key(VK_TAB);
        input.Key(VK_RETURN);
        EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", c.type), c.answer) << c.label << " of type " << c.type;
    }
    // A label that is not one of the box's buttons gives no count.
    EXPECT_FALSE(setupapp::MessageBoxTabsTo(MB_OK, "Cancel"));
    EXPECT_FALSE(setupapp::MessageBoxTabsTo(MB_YESNO, "ok"));
}

TEST(EntryPictureName, KeepsWhatAFileNameMayHoldAndDashesTheRest) {
    EXPECT_EQ(setupapp::PictureNamePart("Error details"), "Error-details");
    // The colon, space and slashes each become a dash while the dots are kept, so ": " yields the
    // two dashes in "CVR1900--x".
    EXPECT_EQ(setupapp::PictureNamePart("../CVR1900: x/y"), "..-CVR1900--x-y");
    EXPECT_EQ(setupapp::PictureNamePart("SetupCancelPrompt"), "SetupCancelPrompt");
    // Only pop-up markup counts; Setup.sui is not a pop-up file.
    EXPECT_TRUE(setupapp::IsWizardPopupFile("ErrorDetails.sui"));
    EXPECT_FALSE(setupapp::IsWizardPopupFile("Setup.sui"));
}

}  // namespace
