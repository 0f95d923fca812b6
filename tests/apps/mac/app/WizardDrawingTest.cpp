// The wizard window draws what the engine changes on its own: after the run loop has turned, the
// window's pixels are those of a whole layout and drawing of its tree.
#include <gtest/gtest.h>

#include "setup/engine/Setup.h"
#include "sui/mac/lib/public/SUIElement.h"
#include "tests/apps/mac/app/MacAppWorld.h"
#include "tools/scripted-user/WholeDrawingCheck.h"

namespace {

class WizardDrawing : public macapptest::MacAppWorld {
protected:
    // Turns enough for what a change deferred: the pass, the focus, the drawing.
    static void Settle() {
        for (int i = 0; i < 4; ++i) Turn();
    }
    std::string Difference() {
        const auto difference = scripted::CompareWithWholeDrawing(Wizard().window(), Wizard().rootElement());
        return difference ? scripted::DescribeDrawingDifference(*difference) : "";
    }
};

// The person ticks "I accept": the engine enables Next (a change the button handles on the spot,
// with no layout pass) and gives it the focus. Next must lose its disabled caption and face at once.
TEST_F(WizardDrawing, AcceptingTheLicenceDrawsNextEnabled) {
    macapptest::TestMacSetup& app = Open();
    app.ShowPage(SetupPage::Eula);
    Settle();
    ASSERT_EQ(Difference(), "") << "the licence page as shown";
    SUIElement* accept = Find(u"AcceptedEula");
    ASSERT_NE(accept, nullptr);
    for (const char* tick : {"true", "false"}) {
        SCOPED_TRACE(tick);
        accept->setValueForProperty(tick[0] == 't' ? u"true" : u"false", u"Checked");
        ASSERT_TRUE(CorvaneConnectTryControlHit(accept));
        Settle();
        EXPECT_EQ(Find(u"NextButton")->boolValueForProperty(u"Disabled"), tick[0] != 't');
        EXPECT_EQ(Difference(), "");
    }
}

// The last pages in German: as the page changes, the engine gives Next a shorter caption
// ("Continue" after "Launch") and the focus; the button shrinks and moves, and its focus ring
// follows it, not left at the wider size over the Cancel button.
TEST_F(WizardDrawing, AShorterCaptionAsThePageChangesDrawsTheShrunkButton) {
    macapptest::TestMacSetup& app = Open(Sxi::Locale::FromLcid(1031));
    app.ShowPage(SetupPage::Success);
    app.SetNextButtonText(ButtonTextLaunch);
    app.FocusNextButton();
    Settle();
    ASSERT_EQ(Difference(), "") << "the success page as shown";
    app.ShowPage(SetupPage::CreateAccount);
    app.SetNextButtonText(ButtonTextContinue);
    app.FocusNextButton();
    Settle();
    EXPECT_EQ(Difference(), "");
}

}  // namespace
