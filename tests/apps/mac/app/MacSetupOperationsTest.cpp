// MacSetup as the wizard's platform over the shipped screens: element access by id, the global
// properties, pages, the language and hotspot lists, the error details' properties.
#include <gtest/gtest.h>

#include "host/mac/NSException.h"
#include "setup/engine/Setup.h"
#include "tests/apps/mac/app/MacAppWorld.h"

namespace {

using macapptest::S;
using macapptest::U8;

class MacSetupOperations : public macapptest::MacAppWorld {};

TEST_F(MacSetupOperations, TheBundleGivesTheResourcesAndTheWizardShowsTheFirstPage) {
    macapptest::TestMacSetup& app = Open();
    EXPECT_EQ(U8(app.GetResourcesPath()), macapptest::kResources);
    EXPECT_EQ(app.GetCurrentPageIndex(), SetupPage::PrepareSetup);
    EXPECT_TRUE(Wizard().window() && Wizard().window()->isVisible());
}

}  // namespace
