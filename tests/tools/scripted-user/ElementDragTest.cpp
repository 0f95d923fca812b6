// The scripted user drags one element onto another, found by their accessible names: the press,
// the moves and the release go through the input stream, drag detection and OLE's loop, and the
// text arrives at the target as the source offered it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/win/user.focus.h"
#include "host/win/user.position.h"
#include "tests/sui/win/core/DragChip.h"
#include "tests/sui/win/core/SideBySide.h"
#include "tests/tools/scripted-user/DropWindowTest.h"
#include "tools/scripted-user/ScriptedUser.h"

namespace {

using suitest::DragChip;

class ElementDragTest : public DropWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DropWindowTest::SetUp());
        // Three chips side by side: one to drag, one that takes copies, one that takes nothing.
        auto* row = new suitest::SideBySide;
        source = new DragChip(u"Router notes");
        taker = new DragChip(u"Clipboard tray");
        refuser = new DragChip(u"Locked tray");
        refuser->answer = DROPEFFECT_NONE;
        for (DragChip* chip : {source, taker, refuser}) ASSERT_EQ(row->AddChild(chip), 0);
        ASSERT_NO_FATAL_FAILURE(Open(row, Size{300, 100}));
    }
    // The scripted user drags the source onto the tile of that name.
    void DragSourceOnto(std::u16string_view target) {
        scripted::ScriptedUser user(*machine);
        std::optional<scripted::Accessible> root = user.WindowObject(window->GetHwnd());
        ASSERT_TRUE(root) << user.LastError();
        std::optional<scripted::Accessible> from = user.Find(*root, u"Router notes", 0);
        std::optional<scripted::Accessible> onto = user.Find(*root, target, 0);
        ASSERT_TRUE(from && onto) << user.LastError();
        ASSERT_TRUE(user.DragTo(*from, *onto)) << user.LastError();
    }

    DragChip* source = nullptr;
    DragChip* taker = nullptr;
    DragChip* refuser = nullptr;
};

TEST_F(ElementDragTest, DraggedOntoANamedElementTheTextArrivesAsACopy) {
    ASSERT_NO_FATAL_FAILURE(DragSourceOnto(u"Clipboard tray"));
    EXPECT_EQ(taker->dropped, (std::vector<std::u16string>{u"Router notes"}));
    EXPECT_EQ(source->finished, (std::vector<DWORD>{DROPEFFECT_COPY}));
    EXPECT_TRUE(source->dropped.empty()) << "the source is not its own target";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ElementDragTest, OntoAnElementThatTakesNothingTheDragEndsWithoutADrop) {
    ASSERT_NO_FATAL_FAILURE(DragSourceOnto(u"Locked tray"));
    EXPECT_TRUE(refuser->dropped.empty());
    EXPECT_TRUE(taker->dropped.empty());
    EXPECT_EQ(source->finished, (std::vector<DWORD>{DROPEFFECT_NONE}));
}

}  // namespace
