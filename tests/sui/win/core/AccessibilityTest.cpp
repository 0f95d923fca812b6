// The accessible objects of a window's elements, asked as a client asks: through
// AccessibleObjectFromWindow and the interfaces it hands out, never through the C++ classes.
#include "sui/win/core/AccessibilityProxy.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/win/oleacc.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "host/win/windows.h"
#include "sui/win/core/Window.h"
#include "sui/win/elements/Button.h"
#include "tests/sui/win/core/WindowTestSupport.h"
#include "tests/support/Variants.h"

namespace {

using testsupport::TakeBstr;
// Wraps a child id in a VARIANT; kSelf uses CHILDID_SELF, which asks about the object itself and
// not about a child.
VARIANT Id(LONG id) { return testsupport::ChildId(id); }
const VARIANT kSelf = Id(CHILDID_SELF);

// The HRESULT is ignored, so callers judge only the returned name.
std::u16string NameOf(IAccessible* object, VARIANT child = kSelf) {
    BSTR name = nullptr;
    object->get_accName(child, &name);
    return TakeBstr(name);
}
LONG RoleOf(IAccessible* object, VARIANT child = kSelf) {
    VARIANT role;
    object->get_accRole(child, &role);
    // lVal is read without checking vt; it is used only where the role comes back as VT_I4.
    return role.lVal;
}
LONG StateOf(IAccessible* object, VARIANT child = kSelf) {
    VARIANT state;
    object->get_accState(child, &state);
    return state.lVal;
}

// XML unescaping turns &amp; into &, so Save's caption is "&Save" and the text is "Hello &&
// welcome". Ghost sits in a hidden container, and Off is disabled.
constexpr const char16_t* kContent = uR"(<VerticalPanel>
  <Container Id="Hidden" Visible="false"><Button Id="Ghost" Text="Ghost"/></Container>
  <Button Id="Save" Text="&amp;Save" IsDefaultButton="true"/>
  <Container><Text Id="Hello" Text="Hello &amp;&amp; welcome"/></Container>
  <Button Id="Off" Text="Off" Disabled="true"/>
</VerticalPanel>)";

class Accessibility : public suitest::WindowTest {
protected:
    // Builds a 300 by 200 window from kContent, creates it, pumps input, and then takes the client
    // area's IAccessible through AccessibleObjectFromWindow, just as an outside client would.
    void SetUp() override {
        WindowTest::SetUp();
        window = std::make_unique<Window>();
        window->SetTitle(u"Test Window");
        window->SetProperty(u"PreferredWidth", u"@300");
        window->SetProperty(u"PreferredHeight", u"@200");
        ASSERT_TRUE(window->LoadContentFromText(kContent));
        window->Create(nullptr, false, true);
        ASSERT_NE(window->GetHwnd(), nullptr);
        hostwin::PumpInput();
        ASSERT_EQ(AccessibleObjectFromWindow(window->GetHwnd(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                             reinterpret_cast<void**>(&client)),
                  S_OK);
    }
    void TearDown() override {
        // The client is released before the window is destroyed. The LiveCount check needs every
        // proxy gone once both its element and all client references are gone.
        if (client) client->Release();
        window.reset();
        EXPECT_EQ(AccessibilityProxy::LiveCount(), 0) << "every proxy went with its element and its clients";
        WindowTest::TearDown();
    }
    // An element's serial number is the child id that the proxies use for it.
    LONG Serial(const WCHAR* id) { return window->FindElementWithId(id)->GetSerialNumber(); }
    // Gets the child's IDispatch from the window's object by serial number and queries it for
    // IAccessible. It returns a reference the caller must Release, or null when the element has no
    // object.
    IAccessible* Child(const WCHAR* id) {
        IDispatch* object = nullptr;
        EXPECT_EQ(client->get_accChild(Id(Serial(id)), &object), S_OK);
        IAccessible* accessible = nullptr;
        if (object) object->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&accessible));
        // QueryInterface added its own reference, so the IDispatch reference is released here.
        if (object) object->Release();
        return accessible;
    }

    std::unique_ptr<Window> window;
    IAccessible* client = nullptr;
};

TEST_F(Accessibility, TheTreeSkipsPlainAndHiddenContainers) {
    EXPECT_EQ(RoleOf(client), ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(NameOf(client), u"Test Window");
    LONG count = 0;
    EXPECT_EQ(client->get_accChildCount(&count), S_OK);
    // Plain containers are not counted, and the hidden container hides Ghost, so 3 children
    // remain.
    EXPECT_EQ(count, 3) << "Save, Hello and Off; the hidden panel hides Ghost";

    VARIANT children[4];
    LONG obtained = 0;
    // Four are asked for but only three exist, so the call answers S_FALSE and obtained is 3.
    EXPECT_EQ(AccessibleChildren(client, 0, 4, children, &obtained), S_FALSE);
    ASSERT_EQ(obtained, 3);
    struct Seen {
        std::u16string name;
        LONG role;
        LONG state;
    };
    std::vector<Seen> seen;
    for (LONG i = 0; i < obtained; ++i) {
        ASSERT_EQ(children[i].vt, VT_DISPATCH) << "each accessible element has an object of its own";
        IAccessible* child = nullptr;
        children[i].pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&child));
        seen.push_back({NameOf(child), RoleOf(child), StateOf(child)});
        child->Release();
        // Releases the dispatch reference that the array held for this child.
        VariantClear(&children[i]);
    }
    EXPECT_EQ(seen[0].name, u"&Save") << "the caption as written";
    EXPECT_EQ(seen[0].role, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(seen[0].state, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_DEFAULT)
        << "the first tab stop has the window's first focus";
    EXPECT_EQ(seen[1].name, u"Hello && welcome");
    EXPECT_EQ(seen[1].role, ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(seen[1].state, 0);
    EXPECT_EQ(seen[2].name, u"Off");
    EXPECT_EQ(seen[2].state, STATE_SYSTEM_UNAVAILABLE);

    // Showing the container makes Ghost accessible, and the count becomes 4 at once. The tree is
    // worked out again on each question.
    window->FindElementWithId(u"Hidden")->SetVisible(true);
    EXPECT_EQ(client->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 4);

    // The window's parent is the system's window object.
    IDispatch* parent = nullptr;
    ASSERT_EQ(client->get_accParent(&parent), S_OK);
    IAccessible* frame = nullptr;
    parent->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&frame));
    parent->Release();
    EXPECT_EQ(RoleOf(frame), ROLE_SYSTEM_WINDOW);
    frame->Release();
    IAccessible* save = Child(u"Save");
    ASSERT_EQ(save->get_accParent(&parent), S_OK);
    // The same pointer as the client, so the VerticalPanel between them is skipped.
    EXPECT_EQ(parent, static_cast<IDispatch*>(client)) << "the nearest accessible ancestor";
    parent->Release();
    save->Release();
}

TEST_F(Accessibility, QuestionsByChildId) {
    const LONG save = Serial(u"Save"), hello = Serial(u"Hello"), off = Serial(u"Off");
    // A child id answers as that child's own object does.
    EXPECT_EQ(NameOf(client, Id(hello)), u"Hello && welcome");
    BSTR text = nullptr;
    // The & before S in the caption gives the shortcut Alt+S. Off has no & and gets S_FALSE with a
    // null string.
    EXPECT_EQ(client->get_accKeyboardShortcut(Id(save), &text), S_OK);
    EXPECT_EQ(TakeBstr(text), u"Alt+S");
    EXPECT_EQ(client->get_accKeyboardShortcut(Id(off), &text), S_FALSE);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(client->get_accValue(Id(save), &text), S_FALSE) << "no value";

    struct Case {
        const char* what;
        LONG direction;
        VARIANT start;
        HRESULT result;
        LONG target;  // VT_I4 answer when result is S_OK
    };
    // Navigation follows the three accessible children in document order. Stepping past either
    // end, asking for a text's first child, or using an unknown id gives S_FALSE. NAVDIR_UP and
    // the out-of-range 9 give E_NOTIMPL.
    const Case cases[] = {
        {"next of Save", NAVDIR_NEXT, Id(save), S_OK, hello},
        {"previous of Hello", NAVDIR_PREVIOUS, Id(hello), S_OK, save},
        {"next of the last", NAVDIR_NEXT, Id(off), S_FALSE, 0},
        {"previous of the first", NAVDIR_PREVIOUS, Id(save), S_FALSE, 0},
        {"first child of the window", NAVDIR_FIRSTCHILD, kSelf, S_OK, save},
        {"last child of the window", NAVDIR_LASTCHILD, kSelf, S_OK, off},
        {"first child of a text", NAVDIR_FIRSTCHILD, Id(hello), S_FALSE, 0},
        {"up", NAVDIR_UP, kSelf, E_NOTIMPL, 0},
        {"beyond the directions", 9, kSelf, E_NOTIMPL, 0},
        {"an id that names nothing", NAVDIR_NEXT, Id(987654), S_FALSE, 0},
    };
    for (const Case& c : cases) {
        VARIANT end;
        EXPECT_EQ(client->accNavigate(c.direction, c.start, &end), c.result) << c.what;
        // On success the target is a VT_I4 child id; on every other result the output is VT_EMPTY.
        if (c.result == S_OK) {
            EXPECT_EQ(end.vt, VT_I4) << c.what;
            EXPECT_EQ(end.lVal, c.target) << c.what;
        } else {
            EXPECT_EQ(end.vt, VT_EMPTY) << c.what;
        }
    }

    VARIANT wrongType;
    VariantInit(&wrongType);
    // A BSTR is not a valid child id.
    wrongType.vt = VT_BSTR;
    VARIANT role;
    EXPECT_EQ(client->get_accRole(wrongType, &role), E_INVALIDARG);
    EXPECT_EQ(role.vt, VT_I4);
    // The output is filled with ROLE_SYSTEM_CLIENT before the argument is checked, so even a
    // refused call leaves a defined role.
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT) << "the output is set first";
    // Set to a non-null value so the test can see that the call clears it.
    IDispatch* object = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(client->get_accChild(Id(987654), &object), S_FALSE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(client->get_accChild(Id(Serial(u"Hidden")), &object), S_FALSE)
        << "a plain container has no object";
    // Unary plus turns each lambda without captures into a function pointer, so the initializer
    // list has a single element type.
    for (auto call : {+[](IAccessible* a) { return a->get_accName(kSelf, nullptr); },
                      +[](IAccessible* a) { return a->get_accRole(kSelf, nullptr); },
                      +[](IAccessible* a) { return a->get_accFocus(nullptr); },
                      +[](IAccessible* a) { return a->accHitTest(0, 0, nullptr); },
                      +[](IAccessible* a) { return a->get_accChildCount(nullptr); }})
        EXPECT_EQ(call(client), E_INVALIDARG) << "a null output";

    LONG l, t, w, h;
    // accLocation gives left, top, width and height from the element's screen border rect, and not
    // right and bottom.
    ASSERT_EQ(client->accLocation(&l, &t, &w, &h, Id(save)), S_OK);
    Rect r = window->FindElementWithId(u"Save")->GetScreenBorderRect();
    EXPECT_EQ(std::vector<LONG>({l, t, w, h}), std::vector<LONG>({r.left, r.top, r.right - r.left, r.bottom - r.top}));
    EXPECT_GT(w, 0);
}

TEST_F(Accessibility, FocusSelectionAndHitTests) {
    VARIANT focus;
    // With no focused element, get_accFocus answers S_FALSE and leaves the output VT_EMPTY.
    SetFocusedElement(nullptr);
    EXPECT_EQ(client->get_accFocus(&focus), S_FALSE);
    EXPECT_EQ(focus.vt, VT_EMPTY);

    IAccessible* save = Child(u"Save");
    // Taking focus through Save's object moves the window's focus there. The window reports Save's
    // serial number, while Save itself reports CHILDID_SELF.
    EXPECT_EQ(save->accSelect(SELFLAG_TAKEFOCUS, kSelf), S_OK);
    EXPECT_EQ(client->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, Serial(u"Save"));
    EXPECT_EQ(StateOf(save) & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE), STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE);
    EXPECT_EQ(save->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.lVal, CHILDID_SELF);
    // Flags other than SELFLAG_TAKEFOCUS are refused, and so is focusing a disabled element.
    EXPECT_EQ(save->accSelect(2, kSelf), E_INVALIDARG) << "only taking the focus";
    EXPECT_EQ(client->accSelect(SELFLAG_TAKEFOCUS, Id(Serial(u"Off"))), E_INVALIDARG) << "a disabled element";

    // Only the window hit-tests; it names the accessible element under the point.
    LONG l, t, w, h;
    // The hit tests use the middle of Save's screen rect.
    save->accLocation(&l, &t, &w, &h, kSelf);
    VARIANT hit;
    EXPECT_EQ(save->accHitTest(l + w / 2, t + h / 2, &hit), S_FALSE);
    EXPECT_EQ(client->accHitTest(l + w / 2, t + h / 2, &hit), S_OK);
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, Serial(u"Save"));
    save->Release();

    IAccessible* under = nullptr;
    VARIANT child;
    // Goes through the system call, which reaches the window's object and names Save by child id.
    // The child VARIANT must be cleared afterwards.
    ASSERT_EQ(AccessibleObjectFromPoint(POINT{l + w / 2, t + h / 2}, &under, &child), S_OK);
    EXPECT_EQ(NameOf(under, child), u"&Save");
    under->Release();
    VariantClear(&child);
}

TEST_F(Accessibility, TheEnumeratorWalksTheAccessibleChildren) {
    IEnumVARIANT* items = nullptr;
    // The window's object is also its own enumerator over the accessible children, in document
    // order.
    ASSERT_EQ(client->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)), S_OK);
    VARIANT got[5];
    ULONG fetched = 0;
    // Five are asked for and three are returned, so the call gives S_FALSE and the unused slot
    // stays VT_EMPTY. The next call, already at the end, fetches 0.
    EXPECT_EQ(items->Next(5, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 3u);
    EXPECT_EQ(got[0].lVal, Serial(u"Save"));
    EXPECT_EQ(got[2].lVal, Serial(u"Off"));
    EXPECT_EQ(got[3].vt, VT_EMPTY);
    EXPECT_EQ(items->Next(5, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(items->Reset(), S_OK);
    // A null fetched count is allowed when only one item is asked for.
    EXPECT_EQ(items->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].lVal, Serial(u"Save"));
    // After one Next the position is 1, so skipping 2 lands exactly on 3 and answers S_OK. Skip(1)
    // from there, or Skip(4) from 0, passes the end and answers S_FALSE.
    EXPECT_EQ(items->Skip(2), S_OK) << "reaching exactly the end skipped all that was asked";
    EXPECT_EQ(items->Skip(1), S_FALSE);
    items->Reset();
    EXPECT_EQ(items->Skip(4), S_FALSE);
    // A zero count or a null array is refused.
    EXPECT_EQ(items->Next(0, got, &fetched), E_INVALIDARG);
    EXPECT_EQ(items->Next(1, nullptr, &fetched), E_INVALIDARG);
    IEnumVARIANT* copy = reinterpret_cast<IEnumVARIANT*>(1);
    // Cloning is not supported, and the output is cleared.
    EXPECT_EQ(items->Clone(&copy), E_NOTIMPL);
    EXPECT_EQ(copy, nullptr);
    items->Release();

    IOleWindow* ole = nullptr;
    // IOleWindow gives the HWND of the window the object belongs to.
    ASSERT_EQ(client->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole)), S_OK);
    HWND hwnd = nullptr;
    EXPECT_EQ(ole->GetWindow(&hwnd), S_OK);
    EXPECT_EQ(hwnd, window->GetHwnd());
    ole->Release();
    void* other = reinterpret_cast<void*>(1);
    // An unknown GUID gives E_NOINTERFACE and a null output.
    EXPECT_EQ(client->QueryInterface(GUID{1, 2, 3, {}}, &other),
              E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
}

TEST_F(Accessibility, ObjectsOfGoneElementsAnswerUnexpected) {
    IAccessible* save = Child(u"Save");
    IEnumVARIANT* items = nullptr;
    client->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items));
    HWND hwnd = window->GetHwnd();
    // Destroys the window and its elements while the test still holds client, save and items. The
    // reference-counted objects outlive them and answer E_UNEXPECTED, but still fill their
    // outputs: a null name, ROLE_SYSTEM_CLIENT and a count of 0.
    window.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    BSTR name = nullptr;
    EXPECT_EQ(save->get_accName(kSelf, &name), E_UNEXPECTED);
    EXPECT_EQ(name, nullptr);
    VARIANT role;
    EXPECT_EQ(save->get_accRole(kSelf, &role), E_UNEXPECTED);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT);
    LONG count = 5;
    EXPECT_EQ(client->get_accChildCount(&count), E_UNEXPECTED);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(client->accSelect(SELFLAG_TAKEFOCUS, kSelf), E_UNEXPECTED);
    VARIANT got;
    EXPECT_EQ(items->Next(1, &got, nullptr), E_UNEXPECTED);
    IOleWindow* ole = nullptr;
    // QueryInterface still works on an orphaned object; only GetWindow reports that the element is
    // gone.
    ASSERT_EQ(save->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole)), S_OK);
    HWND none = hwnd;
    EXPECT_EQ(ole->GetWindow(&none), E_UNEXPECTED);
    ole->Release();
    items->Release();
    // Releasing these last references is what lets TearDown find LiveCount at 0.
    save->Release();
}

// An element that owns a native control: the control's standard object answers for it.
class NativeControl : public Element {
public:
    explicit NativeControl(HWND control) : control_(control) {}
    HWND GetHwnd() override { return control_; }
    bool IsAccessibleObject() override { return true; }
    // Hands out a SystemControlAccessibilityProxy, which answers through the system's standard
    // object for control_.
    void CreateAccessibleObject(AccessibilityProxy** proxy) override {
        *proxy = new SystemControlAccessibilityProxy(this);
    }

private:
    HWND control_;
};

TEST_F(Accessibility, ANativeControlIsAnsweredByItsStandardObject) {
    // A window of class Button, with DefWindowProcW as its procedure, acts as the native control.
    // Its standard object gives the push-button role, and its window text becomes the name.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"Button";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND control = CreateWindowExW(0, u"Button", u"Native", WS_CHILD | WS_VISIBLE, 5, 5, 60, 20, window->GetHwnd(),
                                   nullptr, nullptr, nullptr);
    {
        NativeControl element(control);
        AccessibilityProxy* proxy = nullptr;
        // GetAccessibleObject hands back a proxy with a reference that this block releases.
        element.GetAccessibleObject(&proxy);
        ASSERT_NE(proxy, nullptr);
        IAccessible* object = proxy;
        void* items = reinterpret_cast<void*>(1);
        // The system-control proxy has no child enumerator.
        EXPECT_EQ(object->QueryInterface(IID_IEnumVARIANT, &items), E_NOINTERFACE);
        EXPECT_EQ(items, nullptr);
        EXPECT_EQ(NameOf(object), u"Native");
        EXPECT_EQ(RoleOf(object), ROLE_SYSTEM_PUSHBUTTON);
        HWND got = nullptr;
        EXPECT_EQ(static_cast<IOleWindow*>(proxy)->GetWindow(&got), S_OK);
        EXPECT_EQ(got, control);
        // COM is initialised once while the proxy lives and is balanced when the last reference
        // goes.
        EXPECT_EQ(hostwin::ComInitCount(), 1) << "the proxy initialised COM for the thread";
        object->Release();
    }
    EXPECT_EQ(hostwin::ComInitCount(), 0) << "and let it go with the proxy";

    // Without COM or without a standard object the proxy still answers, with E_UNEXPECTED.
    machine->failures().Fail("CoInitializeEx", static_cast<uint32_t>(E_OUTOFMEMORY), 1);
    machine->failures().Fail("CreateStdAccessibleObject", static_cast<uint32_t>(E_OUTOFMEMORY), 1);
    {
        NativeControl element(control);
        AccessibilityProxy* proxy = nullptr;
        element.GetAccessibleObject(&proxy);
        VARIANT role;
        EXPECT_EQ(proxy->get_accRole(kSelf, &role), E_UNEXPECTED);
        EXPECT_EQ(role.vt, VT_I4);
        EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT);
        EXPECT_EQ(hostwin::ComInitCount(), 0);
        HWND got = control;
        EXPECT_EQ(static_cast<IOleWindow*>(proxy)->GetWindow(&got), S_OK) << "made on the next try";
        EXPECT_EQ(got, control);
        EXPECT_EQ(NameOf(proxy), u"Native");
        proxy->Release();
    }
    EXPECT_EQ(hostwin::ComInitCount(), 0);
    // The control and its class are removed so the class name is free for later tests.
    DestroyWindow(control);
    UnregisterClassW(u"Button", nullptr);
}

}  // namespace
