// OLE initialisation, drop-target registration, storage media and DoDragDrop's modal loop driven
// by the input stream alone.
#include "host/win/ole.dragdrop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/InputStream.h"
#include "host/sim/Keyboard.h"
#include "host/sim/Machine.h"
#include "host/win/kernel.h"
#include "host/win/sync.h"
#include "host/win/messages.h"
#include "host/win/user.input.h"
#include "tests/support/ForeignDataObject.h"
#include "tests/support/WindowRecorder.h"

namespace {

using testing_support::WindowRecorder;

// A drop target that records each call and answers a fixed effect.
class RecordingTarget : public IDropTarget {
public:
    // A null out-pointer is refused before anything is written; otherwise the pointer is nulled
    // first, so a failed request leaves it null.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_INVALIDARG;
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IDropTarget) && !IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    // Counted from 0 and never deleted, so references is exactly the number held by registrations
    // and by a running drag.
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }  // lives on the test's stack
    // Every notification except DragLeave goes through Note. DragOver carries no data object, so
    // it is always logged as having data.
    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override {
        return Note("enter", data != nullptr, keyState, point, effect);
    }
    HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override {
        return Note("over", true, keyState, point, effect);
    }
    HRESULT DragLeave() override {
        calls.push_back(name + ":leave");
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override {
        lastDropKeys = keyState;
        lastDropPoint = point;
        return Note("drop", data != nullptr, keyState, point, effect);
    }

    // name prefixes each log entry, as in "a:enter".
    std::string name;
    DWORD answer = DROPEFFECT_COPY;
    // A reference to a log that several targets can share, so one vector keeps the order across
    // targets.
    std::vector<std::string>& calls;
    std::atomic<ULONG> references{0};
    std::vector<DWORD> offered;  // the allowed effects each call came with
    DWORD thread = 0;            // the thread of the last call
    // Both start at values the drop checks never expect, so those checks pass only if Drop wrote
    // them.
    DWORD lastDropKeys = 0xFFFF;
    POINTL lastDropPoint{-1, -1};
    std::function<void()> onEnter;

    RecordingTarget(std::string n, std::vector<std::string>& log) : name(std::move(n)), calls(log) {}

private:
    // Logs "name:what", records the calling thread and the effects offered, and runs onEnter only
    // for enter. It then overwrites *effect with answer whatever was offered, so limiting the
    // answer to the allowed effects is left to the drag loop.
    HRESULT Note(const char* what, bool withData, DWORD, POINTL, DWORD* effect) {
        calls.push_back(name + ":" + what + (withData ? "" : "(no data)"));
        thread = GetCurrentThreadId();
        offered.push_back(*effect);
        if (std::string(what) == "enter" && onEnter) onEnter();
        *effect = answer;
        return S_OK;
    }
};

// A source that goes on while the left button is down and cancels on Escape.
class LeftButtonSource : public IDropSource {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    // Escape cancels whatever the buttons are doing. Otherwise the drag goes on while the left
    // button is down and drops once it is up. asked counts every question.
    HRESULT QueryContinueDrag(BOOL escape, DWORD keyState) override {
        ++asked;
        if (escape) return DRAGDROP_S_CANCEL;
        return (keyState & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    // Each effect the loop reports is recorded in order; returning DRAGDROP_S_USEDEFAULTCURSORS
    // leaves the cursor to the loop.
    HRESULT GiveFeedback(DWORD effect) override {
        feedback.push_back(effect);
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
    ULONG references = 0;
    int asked = 0;
    std::vector<DWORD> feedback;
};

// The least data object: an empty block that nobody reads (the loop never looks at the data).
// Counted from 0, so that a test sees every reference the loop took given back.
struct EmptyData : testsupport::ForeignDataObject {
    // Built with no formats and references reset to 0, so after a drag the count shows every
    // reference the loop took given back.
    EmptyData() : ForeignDataObject({}) { references = 0; }
};

class OleDragDrop : public ::testing::Test {
protected:
    // OLE is initialised for each test and uninitialised in TearDown. A test that uninitialises on
    // its own must initialise again before it ends, to keep the count balanced.
    void SetUp() override {
        machine->clock().UseManual();
        ASSERT_EQ(OleInitialize(nullptr), S_OK);
    }
    void TearDown() override { OleUninitialize(); }
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }
    // The drag begins as a person's would: the left button went down at a point.
    void PressAt(int x, int y) {
        // The cursor is placed before the button goes down, so the drag's starting point is (x,
        // y).
        Input().SetCursor({x, y});
        machine->State<sim::Keyboard>().SetDown(VK_LBUTTON, true);
    }

    sim::ScopedMachine machine;
    WindowRecorder recorder;
    std::vector<std::string> calls;
    LeftButtonSource source;
    EmptyData data;
};

TEST(OleInit, CountsPerThreadAndKeepsTheApartmentKind) {
    sim::ScopedMachine machine;
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    // A second OleInitialize on the same thread answers S_FALSE but still counts. Both counts
    // reach 2 and need two uninitialisations.
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    EXPECT_EQ(hostwin::OleInitCount(), 2);
    EXPECT_EQ(hostwin::ComInitCount(), 2) << "each OleInitialize initialises COM too";
    OleUninitialize();
    OleUninitialize();
    // The count never goes below 0.
    OleUninitialize();  // one too many does nothing
    EXPECT_EQ(hostwin::OleInitCount(), 0);
    EXPECT_EQ(hostwin::ComInitCount(), 0);

    std::thread other([&] {
        // The second thread shares the machine. Once COM is multithreaded there, OleInitialize
        // fails with RPC_E_CHANGED_MODE and counts nothing.
        sim::ScopedMachine same(machine.shared());
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(OleInitialize(nullptr), RPC_E_CHANGED_MODE) << "OLE needs a single-threaded apartment";
        EXPECT_EQ(hostwin::OleInitCount(), 0);
        CoUninitialize();
    });
    other.join();

    // With OleInitialize failing, COM is left uninitialised as well: its count stays 0.
    machine->failures().Fail("OleInitialize", static_cast<uint32_t>(E_OUTOFMEMORY), 1);
    EXPECT_EQ(OleInitialize(nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(hostwin::ComInitCount(), 0);
}

TEST(OleRegistration, AnswersThePlatformsCodes) {
    sim::ScopedMachine machine;
    WindowRecorder recorder;
    std::vector<std::string> calls;
    RecordingTarget target("t", calls);
    HWND window = recorder.Create(WS_POPUP, 0, 0, 10, 10);
    // A handle no window was made with.
    HWND bogus = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777));

    // Before OleInitialize, registration fails with E_OUTOFMEMORY.
    EXPECT_EQ(RegisterDragDrop(window, &target), E_OUTOFMEMORY) << "without OleInitialize";
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    EXPECT_EQ(RegisterDragDrop(window, nullptr), E_INVALIDARG);
    EXPECT_EQ(RegisterDragDrop(bogus, &target), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(RevokeDragDrop(window), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(RevokeDragDrop(bogus), DRAGDROP_E_INVALIDHWND);
    // A failed registration takes no reference on the target.
    machine->failures().Fail("RegisterDragDrop", static_cast<uint32_t>(E_OUTOFMEMORY), 1);
    EXPECT_EQ(RegisterDragDrop(window, &target), E_OUTOFMEMORY);
    EXPECT_EQ(target.references, 0u);

    // A registration adds one reference and a revoke gives it back. Registering the same window
    // twice fails, and revoking twice reports that nothing is registered.
    EXPECT_EQ(RegisterDragDrop(window, &target), S_OK);
    EXPECT_EQ(target.references, 1u) << "the registration holds the target";
    EXPECT_EQ(hostwin::RegisteredDropTarget(window), &target);
    EXPECT_EQ(RegisterDragDrop(window, &target), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RevokeDragDrop(window), S_OK);
    EXPECT_EQ(target.references, 0u);
    EXPECT_EQ(RevokeDragDrop(window), DRAGDROP_E_NOTREGISTERED);
    OleUninitialize();
}

TEST(OleMedia, ReleaseFreesWhatTheMediumOwnsAndFormatsShareTheMessageNames) {
    sim::ScopedMachine machine;
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_FIXED, 8);
    HGLOBAL block = medium.hGlobal;
    // With no pUnkForRelease, the medium owns the block: it is freed, and the medium is reset to
    // TYMED_NULL with a null handle.
    ReleaseStgMedium(&medium);
    EXPECT_EQ(GlobalSize(block), 0u) << "the block was freed";
    EXPECT_EQ(medium.tymed, TYMED_NULL);
    EXPECT_EQ(medium.hGlobal, nullptr);

    EmptyData releaser;
    // Set to 1 by hand, the single reference the medium is to give back.
    releaser.references = 1;  // held by the medium
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_FIXED, 8);
    block = medium.hGlobal;
    medium.pUnkForRelease = &releaser;
    // With pUnkForRelease set, only that object is released and the block is left allocated, so
    // the test frees it itself.
    ReleaseStgMedium(&medium);
    EXPECT_EQ(releaser.references, 0u) << "the release object is released instead";
    EXPECT_EQ(GlobalSize(block), 8u) << "and the block is its business";
    EXPECT_EQ(medium.pUnkForRelease, nullptr);
    GlobalFree(block);
    // A null medium is accepted.
    ReleaseStgMedium(nullptr);

    // The same name in another case gives the same number, and window messages draw from the same
    // table. An empty name gives 0.
    UINT format = RegisterClipboardFormatW(u"Corvane Wi-Fi Card");
    EXPECT_GE(format, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatW(u"corvane wi-fi card"), format) << "names without regard to case";
    EXPECT_EQ(RegisterWindowMessageW(u"Corvane Wi-Fi Card"), format) << "one table with window messages";
    EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
}

TEST_F(OleDragDrop, TheLoopVisitsTargetsUnderThePointerAndDropsOnTheLast) {
    HWND first = recorder.Create(WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
    // Two popups, 100..300 and 400..600 wide by 100..200 high; inner covers 410..460 by 110..160.
    HWND second = recorder.Create(WS_POPUP | WS_VISIBLE, 400, 100, 200, 100);
    HWND inner = recorder.Create(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, second);
    RecordingTarget a("a", calls), b("b", calls);
    ASSERT_EQ(RegisterDragDrop(first, &a), S_OK);
    ASSERT_EQ(RegisterDragDrop(second, &b), S_OK);
    ASSERT_NE(inner, nullptr);

    // The press at (50,50) is over no window. The first move enters a (a:enter), the second stays
    // in it (a:over). The third lands on inner, which has no registration, so its registered
    // parent's target b is used: a:leave, then b:enter. The release then drops on b.
    PressAt(50, 50);  // outside every window
    Input().MoveTo(150, 150);
    Input().MoveTo(160, 150);
    Input().MoveTo(420, 120);  // over the child: its registered parent is the target
    Input().ButtonUp();
    DWORD effect = 0xFF;
    // Both effects are allowed and b answers DROPEFFECT_COPY, so that is the reported effect.
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:enter", "a:over", "a:leave", "b:enter", "b:drop"}));
    for (DWORD offered : a.offered) EXPECT_EQ(offered, DROPEFFECT_COPY | DROPEFFECT_MOVE) << "each call hears the allowed effects";
    EXPECT_EQ(b.lastDropKeys, 0u) << "the button is up at the drop";
    EXPECT_EQ(b.lastDropPoint.x, 420);
    EXPECT_EQ(b.lastDropPoint.y, 120);
    // 5 questions: one at the start and one for each of the three moves and the release.
    EXPECT_EQ(source.asked, 5) << "the start and each of four changes";
    // Feedback is none at the start (no target), then COPY for a's enter and over and for b's
    // enter. The drop brings no feedback.
    EXPECT_EQ(source.feedback, (std::vector<DWORD>{0, 1, 1, 1}));
    EXPECT_EQ(GetCapture(), nullptr) << "the capture is given back";
    // Each target is back to its registration's single reference, and the data object to 0.
    EXPECT_EQ(a.references, 1u);
    EXPECT_EQ(b.references, 1u) << "only the registrations hold the targets now";
    EXPECT_EQ(data.references, 0u);
    EXPECT_FALSE(hostwin::DragLoopRunning());
    RevokeDragDrop(first);
    RevokeDragDrop(second);
}

TEST_F(OleDragDrop, EscapeAndRefusedEffectsEndWithoutADrop) {
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
    RecordingTarget target("t", calls);
    ASSERT_EQ(RegisterDragDrop(window, &target), S_OK);

    PressAt(150, 150);
    Input().MoveTo(160, 150);
    // Escape during the drag gives a leave, not a drop: the result is cancel with effect none.
    Input().Key(VK_ESCAPE);
    DWORD effect = 0xFF;
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(calls, (std::vector<std::string>{"t:enter", "t:over", "t:leave"}));
    // Clears leftover input and key state, so the next drag starts clean.
    Input().Clear();
    machine->State<sim::Keyboard>().ReleaseAll();

    // A target that wants to move what may only be copied gets no drop.
    calls.clear();
    // The answer MOVE is limited to the allowed COPY, which leaves none. A release with no effect
    // becomes leave and cancel, not a drop.
    target.answer = DROPEFFECT_MOVE;
    PressAt(150, 150);
    Input().MoveTo(160, 150);
    Input().ButtonUp();
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(calls, (std::vector<std::string>{"t:enter", "t:over", "t:leave"}));
    EXPECT_EQ(source.feedback.back(), DROPEFFECT_NONE) << "the answer was limited to the allowed effects";

    // A drop answering more than allowed is limited too.
    calls.clear();
    // Allowed COPY|LINK and answered COPY|MOVE|LINK: the loop keeps only COPY|LINK.
    target.answer = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    PressAt(150, 150);
    Input().ButtonUp();
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_LINK, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY | DROPEFFECT_LINK);
    RevokeDragDrop(window);
}

TEST_F(OleDragDrop, BadCallsAndADragInsideADragAreRefused) {
    DWORD effect = 0;
    // A null data object, source or effect pointer is refused before any loop runs.
    EXPECT_EQ(DoDragDrop(nullptr, &source, 1, &effect), E_INVALIDARG);
    EXPECT_EQ(DoDragDrop(&data, nullptr, 1, &effect), E_INVALIDARG);
    EXPECT_EQ(DoDragDrop(&data, &source, 1, nullptr), E_INVALIDARG);
    machine->failures().Fail("DoDragDrop", static_cast<uint32_t>(E_OUTOFMEMORY), 1);
    EXPECT_EQ(DoDragDrop(&data, &source, 1, &effect), E_OUTOFMEMORY);

    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
    RecordingTarget target("t", calls);
    ASSERT_EQ(RegisterDragDrop(window, &target), S_OK);
    HRESULT nested = S_OK;
    DWORD nestedEffect = 0xFF;
    // onEnter runs inside the outer drag's DragEnter, so the inner DoDragDrop starts while a loop
    // is running. It is refused with E_UNEXPECTED and writes DROPEFFECT_NONE, and the outer drag
    // still drops.
    target.onEnter = [&] {
        LeftButtonSource other;
        nested = DoDragDrop(&data, &other, DROPEFFECT_COPY, &nestedEffect);
    };
    PressAt(150, 150);
    Input().ButtonUp();
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(nested, E_UNEXPECTED);
    EXPECT_EQ(nestedEffect, DROPEFFECT_NONE);
    RevokeDragDrop(window);

    // Without OLE, DoDragDrop fails with E_OUTOFMEMORY. Initialising again afterwards balances
    // TearDown's OleUninitialize.
    OleUninitialize();
    EXPECT_EQ(DoDragDrop(&data, &source, 1, &effect), E_OUTOFMEMORY) << "without OleInitialize";
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
}

TEST_F(OleDragDrop, AWmQuitCancelsTheDragAndComesAgain) {
    PressAt(50, 50);
    // The WM_QUIT queued before the drag ends it with a cancel. It is left in the queue, exit code
    // 3 included, for the caller's own loop to see.
    PostQuitMessage(3);
    DWORD effect = 0xFF;
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(OleDragDrop, TargetsOfAnotherThreadAreCalledOnTheirOwnThread) {
    std::atomic<HWND> window{nullptr};
    std::atomic<DWORD> targetThread{0};
    RecordingTarget target("t", calls);
    std::thread other([&] {
        sim::ScopedMachine same(machine.shared());
        ASSERT_EQ(OleInitialize(nullptr), S_OK);
        // The thread uses a recorder of its own, with a class name distinct from the fixture's.
        WindowRecorder own(0, nullptr, u"OtherThreadRecorder");
        HWND made = own.Create(WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
        EXPECT_EQ(RegisterDragDrop(made, &target), S_OK);
        targetThread = GetCurrentThreadId();
        window = made;
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        RevokeDragDrop(made);
        OleUninitialize();
    });
    while (!window) std::this_thread::yield();
    PressAt(150, 150);
    // The release is queued once the loop runs: queued before, the other thread's pump could route
    // it before DoDragDrop starts, and the drag would end before it began.
    struct ReleasingSource : LeftButtonSource {
        sim::InputStream* input = nullptr;
        HRESULT QueryContinueDrag(BOOL escape, DWORD keyState) override {
            // Queues the release at the first question, while asked is still 0, so it arrives only
            // after the loop has begun.
            if (asked == 0) input->ButtonUp();
            return LeftButtonSource::QueryContinueDrag(escape, keyState);
        }
    } releasing;
    releasing.input = &Input();
    DWORD effect = 0;
    EXPECT_EQ(DoDragDrop(&data, &releasing, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(target.thread, targetThread.load());
    EXPECT_NE(target.thread, GetCurrentThreadId());
    // WM_QUIT ends the pump; the thread then revokes its registration and uninitialises OLE before
    // the join returns.
    PostThreadMessageW(targetThread, WM_QUIT, 0, 0);
    other.join();
}

}  // namespace
