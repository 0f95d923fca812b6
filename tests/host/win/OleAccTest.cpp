// The accessibility stand-in as clients use it: objects of windows that answer WM_GETOBJECT and of
// windows that leave it to the system, the references a window hands out, and calls from a
// thread that does not own the window.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/messages.h"
#include "host/win/oleacc.h"
#include "host/win/sync.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "host/win/windows.h"
#include "tests/support/Variants.h"

namespace {

using testsupport::TakeBstr;
// The VARIANT naming the object itself rather than a child, passed to every IAccessible question
// below.
VARIANT Self() { return testsupport::ChildId(CHILDID_SELF); }

// A counted object with IAccessible's identity only (its questions are never asked).
struct CountedUnknown : IUnknown {
    // refs starts at 1 for the instance's own reference. Release only decrements and never
    // deletes, since instances live on a test's stack, so a test can read refs to count the
    // references others took and gave back.
    std::atomic<ULONG> refs{1};
    // Only IID_IUnknown is answered; a request for IAccessible fails with E_NOINTERFACE, which the
    // reference test relies on to make both LresultFromObject and AccessibleObjectFromWindow fail.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!IsEqualIID(riid, IID_IUnknown)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
};

// Window classes named as the system's controls, each with the default procedure; a procedure
// of the test's own may answer WM_GETOBJECT.
class OleAcc : public ::testing::Test {
protected:
    // With the manual clock, simulated time moves only when a test moves it. The control class
    // names are registered with the default procedure, so WM_GETOBJECT goes unanswered by them and
    // the standard object is made from class, style and text.
    void SetUp() override {
        machine->clock().UseManual();
        for (const char16_t* name : {u"Button", u"Edit", u"Static", u"Plain"}) Register(name, &DefWindowProcW);
        Register(u"Answering", &Answering);
    }
    // Windows go before their classes, because a class with live windows cannot be unregistered.
    // answer is static and would otherwise carry one test's lambda, and the locals it captured by
    // reference, into the next test.
    void TearDown() override {
        for (HWND w : made_)
            if (IsWindow(w)) DestroyWindow(w);
        for (const auto& name : classes_) UnregisterClassW(name.c_str(), nullptr);
        answer = nullptr;
    }
    // Records each registered name for TearDown. ASSERT_NE in a void helper returns only from the
    // helper, so SetUp goes on after a failed registration and the test then fails on its own.
    void Register(const char16_t* name, WNDPROC procedure) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = procedure;
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassExW(&wc), 0);
        classes_.push_back(name);
    }
    // The rectangle gives corners, turned here into a size: {10, 0, 110, 20} makes a window 100
    // wide and 20 high. For a child the corners are relative to the parent's client area. Each
    // handle is kept for TearDown, which skips handles a test already destroyed.
    HWND Make(const char16_t* cls, DWORD style, const char16_t* text, RECT r, HWND parent = nullptr) {
        HWND w = CreateWindowExW(0, cls, text, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                                 nullptr, nullptr, nullptr);
        made_.push_back(w);
        return w;
    }
    // A failure is recorded but not fatal, and null comes back, so callers that go on to use the
    // object ASSERT on it first.
    IAccessible* Client(HWND window) {
        IAccessible* object = nullptr;
        EXPECT_EQ(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                             reinterpret_cast<void**>(&object)),
                  S_OK);
        return object;
    }

    // With a hook set, WM_GETOBJECT gets the hook's answer. Without one, the default procedure
    // handles it as it does for the other classes.
    static LRESULT Answering(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_GETOBJECT && answer) return answer(wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Static because a window procedure is a plain function with no test object to reach.
    static inline std::function<LRESULT(WPARAM, LPARAM)> answer;

    sim::ScopedMachine machine;
    std::vector<std::u16string> classes_;
    std::vector<HWND> made_;
};

TEST_F(OleAcc, TheStandardObjectReadsClassStyleTextAndState) {
    HWND top = Make(u"Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, u"Top", {100, 100, 500, 400});
    struct Case {
        const char16_t* cls;
        DWORD style;
        const char16_t* text;
        LONG role;
        std::u16string name;  // "" for none (S_FALSE)
        HRESULT valueResult;
        std::u16string value;
        LONG stateBits;  // bits that must be set
        LONG clearBits;  // bits that must not be set
    };
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const Case cases[] = {
        {u"Button", child, u"&OK", ROLE_SYSTEM_PUSHBUTTON, u"&OK", S_FALSE, u"", STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_UNAVAILABLE},
        {u"Button", child | BS_AUTOCHECKBOX, u"Remember", ROLE_SYSTEM_CHECKBUTTON, u"Remember", S_FALSE, u"", 0, 0},
        {u"Button", child | BS_AUTORADIOBUTTON, u"One", ROLE_SYSTEM_RADIOBUTTON, u"One", S_FALSE, u"", 0, 0},
        {u"Button", child | BS_GROUPBOX, u"Group", ROLE_SYSTEM_GROUPING, u"Group", S_FALSE, u"", 0, 0},
        {u"Static", child, u"Label", ROLE_SYSTEM_STATICTEXT, u"Label", S_FALSE, u"", 0, 0},
        {u"Edit", child, u"typed", ROLE_SYSTEM_TEXT, u"", S_OK, u"typed", 0, STATE_SYSTEM_PROTECTED},
        // A password edit neither names nor shows what was typed.
        {u"Edit", child | ES_PASSWORD, u"secret", ROLE_SYSTEM_TEXT, u"", E_ACCESSDENIED, u"", STATE_SYSTEM_PROTECTED, 0},
        {u"Plain", child | WS_DISABLED, u"Off", ROLE_SYSTEM_CLIENT, u"Off", S_FALSE, u"", STATE_SYSTEM_UNAVAILABLE,
         STATE_SYSTEM_FOCUSABLE},
        {u"Plain", WS_CHILD, u"Hidden", ROLE_SYSTEM_CLIENT, u"Hidden", S_FALSE, u"", STATE_SYSTEM_INVISIBLE, 0},
    };
    // y moves 25 per window, so the 20-high children never overlap. The first window made, the
    // "&OK" button, is kept for the focus and shortcut checks after the loop.
    int y = 0;
    HWND ok = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()) + " role " + std::to_string(c.role));
        HWND w = Make(c.cls, c.style, c.text, {10, y, 110, y + 20}, top);
        y += 25;
        if (!ok) ok = w;
        IAccessible* object = Client(w);
        ASSERT_NE(object, nullptr);
        VARIANT role, state;
        EXPECT_EQ(object->get_accRole(Self(), &role), S_OK);
        EXPECT_EQ(role.vt, VT_I4);
        EXPECT_EQ(role.lVal, c.role);
        BSTR name = nullptr;
        // An empty expected name means get_accName must answer S_FALSE. That is the edit cases:
        // their text is reported as the value instead.
        EXPECT_EQ(object->get_accName(Self(), &name), c.name.empty() ? S_FALSE : S_OK);
        EXPECT_EQ(TakeBstr(name), c.name);
        BSTR value = nullptr;
        EXPECT_EQ(object->get_accValue(Self(), &value), c.valueResult);
        EXPECT_EQ(TakeBstr(value), c.value);
        EXPECT_EQ(object->get_accState(Self(), &state), S_OK);
        // Every bit in stateBits must be set and none in clearBits; a zero in either field checks
        // nothing.
        EXPECT_EQ(state.lVal & c.stateBits, c.stateBits);
        EXPECT_EQ(state.lVal & c.clearBits, 0);
        LONG l, t, wd, h;
        // accLocation reports screen left, top, width and height. So the expectation comes from
        // GetWindowRect, not from the parent-relative rectangle given to Make.
        EXPECT_EQ(object->accLocation(&l, &t, &wd, &h, Self()), S_OK);
        RECT rect;
        GetWindowRect(w, &rect);
        EXPECT_EQ(std::vector<LONG>({l, t, wd, h}),
                  std::vector<LONG>({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}));
        object->Release();
    }

    // Focus shows in the state; the shortcut comes from the text's access key.
    IAccessible* button = Client(ok);
    // SELFLAG_TAKEFOCUS moves the keyboard focus to the button's own window, and the focused state
    // bit follows.
    EXPECT_EQ(button->accSelect(SELFLAG_TAKEFOCUS, Self()), S_OK);
    EXPECT_EQ(GetFocus(), ok);
    VARIANT state;
    button->get_accState(Self(), &state);
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_FOCUSED);
    BSTR shortcut = nullptr;
    // The ampersand in "&OK" marks O as the access key, which the object reports as "Alt+O".
    EXPECT_EQ(button->get_accKeyboardShortcut(Self(), &shortcut), S_OK);
    EXPECT_EQ(TakeBstr(shortcut), u"Alt+O");
    // A child id of type VT_BSTR names no child, so the call fails with E_INVALIDARG.
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = VT_BSTR;
    EXPECT_EQ(button->get_accRole(bad, &state), E_INVALIDARG);
    button->Release();
}

TEST_F(OleAcc, ChildrenPointsAndTheEnumeratorEdges) {
    // A WS_POPUP without a frame puts its client area at the screen origin. Child rectangles here
    // are therefore also screen coordinates: the first button covers 10..110 by 10..40.
    HWND top = Make(u"Plain", WS_POPUP | WS_VISIBLE, u"Top", {0, 0, 300, 200});
    HWND first = Make(u"Button", WS_CHILD | WS_VISIBLE, u"First", {10, 10, 110, 40}, top);
    Make(u"Button", WS_CHILD, u"Hidden", {10, 50, 110, 80}, top);
    HWND last = Make(u"Edit", WS_CHILD | WS_VISIBLE, u"", {10, 90, 110, 120}, top);
    IAccessible* client = Client(top);
    LONG count = 0;
    EXPECT_EQ(client->get_accChildCount(&count), S_OK);
    // The child made without WS_VISIBLE is not counted, so three windows give a count of 2.
    EXPECT_EQ(count, 2) << "hidden children are left out";

    VARIANT children[3];
    LONG obtained = 0;
    // Three slots are asked for and only two children exist, so the call answers S_FALSE with
    // obtained 2. Each child is a window and comes back as an object of its own (VT_DISPATCH).
    // That is why each entry is cleared after its window is read.
    EXPECT_EQ(AccessibleChildren(client, 0, 3, children, &obtained), S_FALSE);
    ASSERT_EQ(obtained, 2);
    std::vector<HWND> windows;
    for (LONG i = 0; i < obtained; ++i) {
        ASSERT_EQ(children[i].vt, VT_DISPATCH);
        IOleWindow* ole = nullptr;
        ASSERT_EQ(children[i].pdispVal->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole)), S_OK);
        HWND w = nullptr;
        ole->GetWindow(&w);
        windows.push_back(w);
        ole->Release();
        VariantClear(&children[i]);
    }
    EXPECT_EQ(windows.size(), 2u);
    // Either order passes; the test fixes which children come back, not their order.
    EXPECT_TRUE((windows == std::vector<HWND>{first, last}) || (windows == std::vector<HWND>{last, first}));

    // Skip to exactly the end skipped all it was asked; beyond it, fewer.
    IEnumVARIANT* items = nullptr;
    // The client object is its own enumerator, and it has a single position shared with
    // AccessibleChildren, so each run starts from Reset.
    ASSERT_EQ(client->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)), S_OK);
    EXPECT_EQ(items->Reset(), S_OK) << "the object's one position, where AccessibleChildren left it";
    // With two children, Skip(2) from the start lands exactly at the end and is S_OK. Skip(1) then
    // finds nothing and is S_FALSE. After Reset, Skip(3) can skip only two of three and is also
    // S_FALSE.
    EXPECT_EQ(items->Skip(2), S_OK);
    EXPECT_EQ(items->Skip(1), S_FALSE);
    EXPECT_EQ(items->Reset(), S_OK);
    EXPECT_EQ(items->Skip(3), S_FALSE);
    // fetched starts non-zero, so the check proves that Next sets it to 0 even when it rejects the
    // null array.
    ULONG fetched = 7;
    EXPECT_EQ(items->Next(1, nullptr, &fetched), E_INVALIDARG);
    EXPECT_EQ(fetched, 0u);
    items->Release();
    // Each of these calls rejects a null out-pointer with E_INVALIDARG.
    EXPECT_EQ(client->get_accChildCount(nullptr), E_INVALIDARG);
    EXPECT_EQ(client->get_accName(Self(), nullptr), E_INVALIDARG);
    EXPECT_EQ(client->accLocation(nullptr, nullptr, nullptr, nullptr, Self()), E_INVALIDARG);
    client->Release();

    // The point finds the deepest object: the button's own client object.
    IAccessible* hit = nullptr;
    VARIANT child;
    // (50,20) is inside the first button (10..110 by 10..40). The hit is the deepest object, the
    // button's own client object. So the child id is CHILDID_SELF, and the name and role are the
    // button's.
    ASSERT_EQ(AccessibleObjectFromPoint(POINT{50, 20}, &hit, &child), S_OK);
    EXPECT_EQ(child.vt, VT_I4);
    EXPECT_EQ(child.lVal, CHILDID_SELF);
    BSTR name = nullptr;
    hit->get_accName(Self(), &name);
    EXPECT_EQ(TakeBstr(name), u"First");
    VARIANT role;
    hit->get_accRole(Self(), &role);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_PUSHBUTTON);
    hit->Release();
    EXPECT_EQ(AccessibleObjectFromWindow(top, OBJID_CLIENT, IID_IAccessible, nullptr), E_INVALIDARG);
    EXPECT_EQ(AccessibleObjectFromPoint(POINT{1, 1}, nullptr, &child), E_INVALIDARG);
}

TEST_F(OleAcc, ReferencesAreClaimedOnceAndUnclaimedOnesGoWithTheirWindow) {
    CountedUnknown object;
    // A successful LresultFromObject takes a reference of its own, taking refs from 1 to 2, and
    // returns a positive cookie. Asking for an interface the object lacks gives a negative result
    // instead.
    LRESULT cookie = LresultFromObject(IID_IUnknown, 0, &object);
    ASSERT_GT(cookie, 0);
    EXPECT_EQ(object.refs, 2u);
    EXPECT_LT(LresultFromObject(IID_IAccessible, 0, &object), 0) << "an interface the object lacks";
    IUnknown* claimed = nullptr;
    EXPECT_EQ(ObjectFromLresult(cookie, IID_IUnknown, 0, reinterpret_cast<void**>(&claimed)), S_OK);
    EXPECT_EQ(claimed, &object);
    // A cookie can be claimed only once: the second claim fails and nulls the out-pointer.
    EXPECT_EQ(ObjectFromLresult(cookie, IID_IUnknown, 0, reinterpret_cast<void**>(&claimed)), E_INVALIDARG);
    EXPECT_EQ(claimed, nullptr);
    EXPECT_EQ(object.refs, 2u) << "the claimed reference passed to the caller";
    // Gives back the reference the claim handed over, leaving refs at 1.
    object.Release();

    // A window that makes a second reference and never hands it over: it goes with the window.
    HWND window = Make(u"Answering", WS_POPUP, u"", {0, 0, 10, 10});
    CountedUnknown accessibleLess;
    // Each WM_GETOBJECT makes two cookies but returns only the second, so the first is never
    // claimed. Counting: 1 + 2 = 3 references. The returned cookie is claimed and, with no
    // IAccessible to give, the request fails and refs ends at 2 with one cookie unclaimed.
    // Destroying the window drops that cookie, taking refs back to 1.
    answer = [&](WPARAM wParam, LPARAM) {
        LresultFromObject(IID_IUnknown, wParam, &accessibleLess);
        return LresultFromObject(IID_IUnknown, wParam, &accessibleLess);
    };
    IAccessible* none = nullptr;
    EXPECT_EQ(AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&none)),
              E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(hostwin::UnclaimedAccessibleObjects(), 1u);
    EXPECT_EQ(accessibleLess.refs, 2u);
    DestroyWindow(window);
    EXPECT_EQ(hostwin::UnclaimedAccessibleObjects(), 0u);
    EXPECT_EQ(accessibleLess.refs, 1u);
}

TEST_F(OleAcc, FailureSwitches) {
    HWND window = Make(u"Plain", WS_POPUP, u"", {0, 0, 10, 10});
    // With the failure switch set for CreateStdAccessibleObject, AccessibleObjectFromWindow on a
    // default-procedure window returns E_OUTOFMEMORY and leaves the out-pointer null.
    machine->failures().Fail("CreateStdAccessibleObject", static_cast<uint32_t>(E_OUTOFMEMORY), 1);
    IAccessible* object = nullptr;
    EXPECT_EQ(AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&object)),
              E_OUTOFMEMORY);
    EXPECT_EQ(object, nullptr);
    // An object id it does not accept, or a null window, is refused with E_INVALIDARG by both
    // functions.
    EXPECT_EQ(CreateStdAccessibleObject(window, 7, IID_IAccessible, reinterpret_cast<void**>(&object)), E_INVALIDARG);
    EXPECT_EQ(CreateStdAccessibleObject(nullptr, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&object)),
              E_INVALIDARG);
    EXPECT_EQ(AccessibleObjectFromWindow(nullptr, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&object)),
              E_INVALIDARG);

    // A window whose own object cannot be handed out: its error reaches the caller, nothing is kept.
    HWND answering = Make(u"Answering", WS_POPUP, u"", {0, 0, 10, 10});
    CountedUnknown own;
    answer = [&](WPARAM wParam, LPARAM) { return LresultFromObject(IID_IUnknown, wParam, &own); };
    // Here the window's own LresultFromObject fails. It takes no reference, so own keeps its
    // single reference and no cookie is left unclaimed.
    machine->failures().Fail("LresultFromObject", static_cast<uint32_t>(E_OUTOFMEMORY), 1);
    EXPECT_EQ(AccessibleObjectFromWindow(answering, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&object)),
              E_OUTOFMEMORY);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(own.refs, 1u);
    EXPECT_EQ(hostwin::UnclaimedAccessibleObjects(), 0u);
}

// The window lives in a thread of its own that pumps its queue; the test's thread asks.
TEST_F(OleAcc, CallsFromAnotherThreadRunOnTheWindowsThread) {
    std::mutex mutex;
    std::condition_variable ready;
    HWND window = nullptr;
    DWORD uiThread = 0;
    std::vector<DWORD> textThreads;
    // The Edit class uses the default procedure, so the hook is cleared and the standard object
    // answers.
    answer = nullptr;
    std::thread ui([&] {
        // Made on the ui thread, the window belongs to it, and SetFocus there sets that thread's
        // focus, not the test thread's.
        HWND w = CreateWindowExW(0, u"Edit", u"hello", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, nullptr, nullptr,
                                 nullptr, nullptr);
        SetFocus(w);
        {
            // The handle and thread id are published under the mutex before the notify. The wait's
            // predicate covers a notify that comes before the wait and any spurious wakeup.
            std::lock_guard lock(mutex);
            window = w;
            uiThread = GetCurrentThreadId();
        }
        ready.notify_all();
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        DestroyWindow(w);
    });
    {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return window != nullptr; });
    }
    IAccessible* edit = Client(window);
    ASSERT_NE(edit, nullptr);
    BSTR value = nullptr;
    // The ui thread must be pumping its queue for these calls from the test thread to be answered.
    EXPECT_EQ(edit->get_accValue(Self(), &value), S_OK);
    EXPECT_EQ(TakeBstr(value), u"hello");
    VARIANT state;
    EXPECT_EQ(edit->get_accState(Self(), &state), S_OK);
    // The focused bit comes from the owning thread's focus. GetFocus on this thread still returns
    // null, so the state is not read from the calling thread.
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_FOCUSED) << "the focus of the window's own thread";
    EXPECT_EQ(GetFocus(), nullptr) << "this thread has none";
    IOleWindow* ole = nullptr;
    ASSERT_EQ(edit->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole)), S_OK);
    HWND got = nullptr;
    EXPECT_EQ(ole->GetWindow(&got), S_OK);
    EXPECT_EQ(got, window);
    ole->Release();

    // WM_QUIT makes GetMessageW return 0, so the ui thread leaves its loop, destroys the window
    // and ends. The object still held here then answers RPC_E_DISCONNECTED and leaves the
    // out-pointer null, though Release is still owed.
    PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
    ui.join();
    value = nullptr;
    EXPECT_EQ(edit->get_accValue(Self(), &value), RPC_E_DISCONNECTED) << "the window and its thread are gone";
    EXPECT_EQ(value, nullptr);
    edit->Release();
}

}  // namespace
