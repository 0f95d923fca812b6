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
#include "sui/win/core/DataObjects.h"
#include "tests/sui/win/core/SideBySide.h"
#include "tests/tools/scripted-user/DropWindowTest.h"
#include "tools/scripted-user/ScriptedUser.h"

namespace {

std::u16string Text(const SuiString& text) { return std::u16string(text.c_str(), static_cast<size_t>(text.GetLength())); }

// A named tile that drags its name as text and takes text dropped on it.
class Tile : public Element {
public:
    Tile(std::u16string name, DWORD answer) : name_(std::move(name)), answer_(answer) {}
    void Measure(Size available) override { SetDesiredSize(available); }
    bool OnMouseDown(MouseButtons button, POINT, Element*) override {
        RequestDragDetection(button);
        return true;
    }
    DWORD GetDragData(DragData& data, MouseButtons) override {
        data.SetText(name_.c_str(), CF_UNICODETEXT);
        return DROPEFFECT_COPY;
    }
    void OnDragFinished(MouseButtons, DWORD effect) override { finished.push_back(effect); }
    DWORD OnDragOver(IUnknown*, DWORD allowed, ModifierKeys, MouseButtons, POINT, Element*) override {
        return allowed & answer_;
    }
    DWORD OnDrop(IUnknown* data, DWORD allowed, ModifierKeys, MouseButtons, POINT, Element*) override {
        SuiString text;
        if (GetTextFromDataObject(data, CF_UNICODETEXT, text)) dropped.push_back(Text(text));
        return allowed & answer_;
    }
    bool IsAccessibleObject() override { return true; }
    void GetAccessibleName(SuiString& name) override { name = SuiString(name_.c_str()); }
    int GetAccessibleRole() override { return 40; }  // graphic

    std::vector<DWORD> finished;
    std::vector<std::u16string> dropped;

private:
    std::u16string name_;
    DWORD answer_;
};

class ElementDragTest : public DropWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DropWindowTest::SetUp());
        // Three tiles side by side: one to drag, one that takes copies, one that takes nothing.
        auto* row = new suitest::SideBySide;
        source = new Tile(u"Router notes", DROPEFFECT_NONE);
        taker = new Tile(u"Clipboard tray", DROPEFFECT_COPY);
        refuser = new Tile(u"Locked tray", DROPEFFECT_NONE);
        for (Tile* tile : {source, taker, refuser}) ASSERT_EQ(row->AddChild(tile), 0);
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

    Tile* source = nullptr;
    Tile* taker = nullptr;
    Tile* refuser = nullptr;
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
