// Return's button on the wizard's pages: Close on the pages that offer only closing through the
// Cancel button, drawn as the default and clicked by Return; Next everywhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "host/mac/WindowServer.h"
#include "host/raster/Png.h"
#include "host/sim/InputStream.h"
#include "setup/engine/Setup.h"
#include "tests/apps/mac/app/MacAppWorld.h"

namespace {

using macapptest::U8;

// A pixel of the default push button's face (images/make_images.py: light blue, from (214, 232, 252)
// to (140, 188, 244)); the other faces are grey or white, the header and the links a darker blue.
bool IsDefaultFace(uint32_t pixel) {
    const int red = (pixel >> 16) & 0xFF, blue = pixel & 0xFF;
    return blue >= 240 && blue - red >= 20;
}

class MacDefaultButton : public macapptest::MacAppWorld {
protected:
    // The id of the wizard's default button, or "<none>".
    std::string DefaultButton() {
        SUIElement* found = Wizard().rootElement()->findDefaultButton();
        return found ? U8(Sxi::String::FromWide(found->elementId().c_str())) : "<none>";
    }
    // How many pixels of the wizard window's button row (its bottom 44 points, below the pages'
    // pictures) show a default button's face.
    long DefaultFacePixels() {
        const std::string path = testing::TempDir() + "/default-button-" + std::to_string(getpid()) + ".png";
        if (!hostmac::WriteWindowPng(Wizard().window(), path)) return -1;
        std::string error;
        std::shared_ptr<raster::Surface> picture = raster::ReadPng(path, &error);
        std::remove(path.c_str());
        if (!picture) return -1;
        long count = 0;
        for (int y = std::max(0, picture->height() - 44); y < picture->height(); ++y)
            for (int x = 0; x < picture->width(); ++x) count += IsDefaultFace(picture->PixelAt(x, y));
        return count;
    }
};

class MacDefaultButtonOnAClosingPage : public MacDefaultButton, public testing::WithParamInterface<int32_t> {};

TEST_P(MacDefaultButtonOnAClosingPage, ReturnClosesItAsCloseDoes) {
    const std::string name = U8(Setup::GetPageName(GetParam()));
    macapptest::TestMacSetup& app = Open();
    app.ShowPage(GetParam());
    Turn();
    ASSERT_FALSE(Find(u"CancelButton")->boolValueForProperty(u"Disabled"));
    ASSERT_TRUE(Find(u"NextButton")->boolValueForProperty(u"Disabled"));
    EXPECT_EQ(DefaultButton(), "CancelButton");
    EXPECT_GT(DefaultFacePixels(), 0) << "Close is drawn as the default button";
    machine->State<sim::InputStream>().Key(0x0D);
    Turn();
    EXPECT_EQ(app.quits, 1);
    EXPECT_NE(ProgramLog().find("HandleSetupClose accepted from page '" + name + "'"), std::string::npos) << ProgramLog();
}

INSTANTIATE_TEST_SUITE_P(Pages, MacDefaultButtonOnAClosingPage,
                         testing::Values(SetupPage::Error, SetupPage::AdministratorRequired, SetupPage::UnsupportedOperatingSystem),
                         [](const testing::TestParamInfo<int32_t>& info) { return U8(Setup::GetPageName(info.param)); });

// The licence page keeps Next as its default, disabled until the licence is accepted: Cancel, which
// closes there without asking, is no default, and Return does nothing.
TEST_F(MacDefaultButton, TheLicencePageKeepsNextAndReturnDoesNothingWhileItIsDisabled) {
    macapptest::TestMacSetup& app = Open();
    app.ShowPage(SetupPage::Eula);
    Turn();
    EXPECT_EQ(DefaultButton(), "NextButton");
    EXPECT_EQ(DefaultFacePixels(), 0) << "a disabled default button shows its disabled look";
    machine->State<sim::InputStream>().Key(0x0D);
    Turn();
    EXPECT_EQ(app.quits, 0);
    EXPECT_EQ(ProgramLog().find("HandleSetupClose"), std::string::npos);
}

}  // namespace
