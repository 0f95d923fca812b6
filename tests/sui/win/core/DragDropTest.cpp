// Drag and drop between elements driven by input alone: a press, moves and a release (or Escape)
// go through the input stream, drag detection, OLE's loop and the windows' drop targets.
#include "sui/win/core/DragDropProxy.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/sim/InputStream.h"
#include "host/sim/Keyboard.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "sui/win/core/DataObjects.h"
#include "sui/win/core/WindowBase.h"
#include "tests/sui/win/core/DragChip.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/core/SideBySide.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::HiddenWindow;

using Chip = suitest::DragChip;

// Window one spans x 100 to 300 with A on 100 to 200 and B on 200 to 300. Window two spans 400 to
// 600 and holds C, so screen x 150, 250 and 450 fall on A, B and C.
class DragDropTest : public suitest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Sets the simulated clock to manual before any input is scripted; the one-second pause in
        // DragFromA is counted on it.
        machine->clock().UseManual();
        ASSERT_EQ(OleInitialize(nullptr), S_OK);  // before any window registers its drop target
        // Window one at (100, 100), 200 × 100: chip A on the left half, B on the right.
        first = std::make_unique<HiddenWindow>(POINT{100, 100}, Size{200, 100});
        auto* pair = new suitest::SideBySide;
        a = new Chip;
        b = new Chip;
        ASSERT_EQ(pair->AddChild(a), 0);
        ASSERT_EQ(pair->AddChild(b), 0);
        ASSERT_EQ(first->AddChild(pair), 0);
        // Window two at (400, 100): chip C fills it.
        second = std::make_unique<HiddenWindow>(POINT{400, 100}, Size{200, 100});
        c = new Chip;
        ASSERT_EQ(second->AddChild(c), 0);
        // Each window is shown without activation, laid out at its full 200 × 100, and has its
        // records cleared before a test starts.
        for (HiddenWindow* w : {first.get(), second.get()}) {
            ShowWindow(w->GetHwnd(), SW_SHOWNA);
            w->LayOut(Size{200, 100});
            w->ClearRecords();
        }
        ASSERT_NE(first->GetDropTarget(), nullptr) << "the window registered its drop target";
    }
    void TearDown() override {
        second.reset();
        first.reset();
        OleUninitialize();
        FrameworkTest::TearDown();
    }
    // The simulated input stream the tests script their presses and moves into.
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }
    // Press on A, leave the dead zone, move to the point; the release or Escape is the caller's.
    // A second of pause first, so that a press is never the second half of a double click.
    void DragFromA(int x, int y, sim::MouseButton button = sim::MouseButton::Left) {
        // (150, 150) lies on A. The move to 160 is what the existing comment calls leaving the
        // dead zone.
        Input().MoveTo(150, 150, 1000);
        Input().ButtonDown(button);
        Input().MoveTo(160, 150);
        Input().MoveTo(x, y);
    }

    std::unique_ptr<HiddenWindow> first, second;
    Chip* a = nullptr;
    Chip* b = nullptr;
    Chip* c = nullptr;
};

// Releasing over B gives one drop there, and A hears COPY. A second drag into the other window
// reaches C through that window's drop target.
TEST_F(DragDropTest, TextTravelsToAnotherElementAndToAnotherWindow) {
    DragFromA(250, 150);
    Input().ButtonUp();
    // The whole drag, down to the drop and A's finish, runs inside this call.
    EXPECT_TRUE(hostwin::PumpInput());
    EXPECT_EQ(b->dropped, (std::vector<std::u16string>{u"payload"}));
    EXPECT_EQ(a->finished, (std::vector<DWORD>{DROPEFFECT_COPY}));
    for (DWORD offered : b->offered) EXPECT_EQ(offered, DROPEFFECT_COPY) << "the source's effects, not all of them";
    EXPECT_EQ(GetCapture(), nullptr);

    DragFromA(450, 150);
    Input().ButtonUp();
    EXPECT_TRUE(hostwin::PumpInput());
    EXPECT_EQ(c->dropped, (std::vector<std::u16string>{u"payload"}));
    EXPECT_EQ(a->finished, (std::vector<DWORD>{DROPEFFECT_COPY, DROPEFFECT_COPY}));
    EXPECT_EQ(b->dropped.size(), 1u);
}

// A's allowed effects and B's answer decide the outcome. A move answered to a copy-only source, a
// target wanting nothing and Escape all end in NONE with no drop, and only an allowed move reaches
// OnDrop. Afterwards no drop target is held, and the first window is not dragging.
TEST_F(DragDropTest, DragsThatEndWithoutADrop) {
    struct Case {
        const char* name;
        DWORD allowed;       // what A allows
        DWORD answer;        // what B answers
        bool escape;
        DWORD finished;      // what A hears
        size_t drops;        // drops B took
    };
    const Case cases[] = {
        {"Escape mid-drag", DROPEFFECT_COPY, DROPEFFECT_COPY, true, DROPEFFECT_NONE, 0},
        {"a move offered to a copy-only source", DROPEFFECT_COPY, DROPEFFECT_MOVE, false, DROPEFFECT_NONE, 0},
        {"a target that wants nothing", DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_NONE, false, DROPEFFECT_NONE, 0},
        {"a move where moves are allowed", DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE, false, DROPEFFECT_MOVE, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        a->allowed = k.allowed;
        b->answer = k.answer;
        a->finished.clear();
        b->dropped.clear();
        DragFromA(250, 150);
        // Escape is queued before the release, so it cancels the drag while the button is still
        // down.
        if (k.escape) Input().Key(VK_ESCAPE);
        Input().ButtonUp();
        hostwin::PumpInput();
        EXPECT_EQ(a->finished, (std::vector<DWORD>{k.finished}));
        EXPECT_EQ(b->dropped.size(), k.drops);
        if (k.drops == 0) {
            EXPECT_EQ(GetElementReferences().dropTarget, nullptr) << "a drag that left let go of its target";
        }
        EXPECT_FALSE(first->GetDropTarget()->IsDragging());
    }
}

// A right-button drag survives a left press and release, follows the move into window two, and
// drops on C at the right release.
TEST_F(DragDropTest, ARightButtonDragGoesOnWhileTheRightButtonIsDown) {
    DragFromA(250, 150, sim::MouseButton::Right);
    Input().ButtonDown(sim::MouseButton::Left);  // the other button does not end it
    Input().ButtonUp(sim::MouseButton::Left);
    Input().MoveTo(450, 150);
    Input().ButtonUp(sim::MouseButton::Right);
    hostwin::PumpInput();
    EXPECT_TRUE(b->dropped.empty());
    EXPECT_EQ(c->dropped, (std::vector<std::u16string>{u"payload"}));
    EXPECT_EQ(a->finished, (std::vector<DWORD>{DROPEFFECT_COPY}));
}

// Starting DoDragDropText inside a running drag's OnDragOver returns NONE at once, from A in the
// same window and from C in the other. The outer drag still drops on B.
TEST_F(DragDropTest, ADragStartedInsideARunningDragAnswersNone) {
    std::vector<DWORD> nested;
    b->onDragOver = [&] {
        // Only the first drag-over starts the nested drags; later drag-overs return here.
        if (!nested.empty()) return;
        nested.push_back(a->DoDragDropText(u"again", MouseButtons{1}, DROPEFFECT_COPY, CF_UNICODETEXT));
        nested.push_back(c->DoDragDropText(u"again", MouseButtons{1}, DROPEFFECT_COPY, CF_UNICODETEXT));
    };
    DragFromA(250, 150);
    Input().ButtonUp();
    hostwin::PumpInput();
    EXPECT_EQ(nested, (std::vector<DWORD>{DROPEFFECT_NONE, DROPEFFECT_NONE})) << "same window, then another";
    EXPECT_EQ(b->dropped, (std::vector<std::u16string>{u"payload"})) << "the running drag went on";
}

// The shell's side of a drop: a file list it offers and a source that drops once the button is up.
class ShellSource : public IDropSource {
public:
    // Answers no interface and clears the out pointer.
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts; the object lives on the test's stack and keeps no count.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keyState) override {
        if (escape) return DRAGDROP_S_CANCEL;
        // Drops as soon as the left button is up, cancels on Escape, and otherwise goes on.
        return (keyState & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// The framework's file-list object is passed to OLE's DoDragDrop with a source of the test's own.
// C, under (450, 150), takes the drop as a copy of the offered copy, move and link, with the names
// in order and no text.
TEST_F(DragDropTest, FilesFromTheShellArriveInOrder) {
    const WCHAR* paths[] = {u"C:\\Users\\Pat\\router.cfg", u"C:\\Users\\Pat\\notes.txt", u"D:\\backup.bin"};
    IDataObject* files = CreateFileListDataObject(paths, 3);
    ShellSource shell;
    // (700, 300) lies outside both windows. The left button is marked down on the keyboard state
    // directly, so the drag starts held, moves onto C and is released.
    Input().SetCursor({700, 300});
    machine->State<sim::Keyboard>().SetDown(VK_LBUTTON, true);
    Input().MoveTo(450, 150);
    Input().ButtonUp();
    DWORD effect = 0;
    EXPECT_EQ(DoDragDrop(files, &shell, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect), DRAGDROP_S_DROP);
    // C answers COPY, its default.
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(c->droppedFiles, (std::vector<std::u16string>{paths[0], paths[1], paths[2]}));
    EXPECT_EQ(c->dropped, (std::vector<std::u16string>{u"<none>"})) << "no text in a file list";
    EXPECT_EQ(files->Release(), 0u);
}

// A window's registered drop target also answers as the proxy's IDropSource face and back, and
// refuses other interfaces and null out pointers. RunDragDrop answers NONE for null data or no
// button. A target kept past DestroyWindow answers NONE and delivers nothing.
TEST_F(DragDropTest, ProxyFacesAndAWindowThatWentAway) {
    IDropTarget* target = hostwin::RegisteredDropTarget(second->GetHwnd());
    ASSERT_NE(target, nullptr);
    void* source = nullptr;
    ASSERT_EQ(target->QueryInterface(IID_IDropSource, &source), S_OK);
    auto* proxy = second->GetDropTarget();
    EXPECT_EQ(source, static_cast<void*>(proxy->SourceFace()));
    void* again = nullptr;
    ASSERT_EQ(static_cast<IDropSource*>(source)->QueryInterface(IID_IDropTarget, &again), S_OK);
    EXPECT_EQ(again, static_cast<void*>(target)) << "one object, two faces";
    EXPECT_EQ(target->QueryInterface(IID_IDataObject, &again), E_NOINTERFACE);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(target->QueryInterface(IID_IDropTarget, nullptr), E_INVALIDARG);
    static_cast<IDropSource*>(source)->Release();
    target->Release();

    // Outside a drag no button keeps it going; Escape always cancels.
    EXPECT_EQ(proxy->QueryContinueDrag(FALSE, MK_LBUTTON), DRAGDROP_S_DROP);
    EXPECT_EQ(proxy->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(proxy->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_EQ(proxy->RunDragDrop(nullptr, MouseButtons{1}, DROPEFFECT_COPY), DROPEFFECT_NONE);
    IDataObject* text = static_cast<IDataObject*>(CreateTextDataObject(u"x", CF_UNICODETEXT));
    EXPECT_EQ(proxy->RunDragDrop(text, MouseButtons{0}, DROPEFFECT_COPY), DROPEFFECT_NONE) << "no button";

    // Null effect pointers are refused, not written through.
    const POINTL point{450, 150};
    EXPECT_EQ(target->DragEnter(text, MK_LBUTTON, point, nullptr), E_INVALIDARG);
    EXPECT_EQ(target->DragOver(MK_LBUTTON, point, nullptr), E_INVALIDARG);
    EXPECT_EQ(target->Drop(text, 0, point, nullptr), E_INVALIDARG);

    // OLE holds on to the target while the window goes: later calls find no window.
    target->AddRef();
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->DragEnter(text, MK_LBUTTON, point, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY) << "while the window is there";
    const HWND gone = second->GetHwnd();
    // Destroying the window revokes its drop-target registration.
    DestroyWindow(gone);
    EXPECT_EQ(hostwin::RegisteredDropTarget(gone), nullptr) << "revoked as the window went";
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->DragOver(MK_LBUTTON, point, &effect), S_OK);
    // With no window behind it, DragOver still returns S_OK but sets the effect to NONE; Drop does
    // the same and C receives nothing.
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->Drop(text, 0, point, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_TRUE(c->dropped.empty());
    EXPECT_EQ(target->DragLeave(), S_OK) << "nothing held any more";
    EXPECT_EQ(target->Release(), 0u) << "the last reference was OLE's";
    text->Release();
}

}  // namespace
