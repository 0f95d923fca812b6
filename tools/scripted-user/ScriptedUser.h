#pragma once
// A scripted user: drives the windows of a simulated machine the way a person with a screen
// reader would. It finds what to act on through accessibility only (AccessibleObjectFromWindow,
// IAccessible, IEnumVARIANT) and acts through the machine's input stream, so whatever loop the
// program runs (a modal run, a drag loop) sees ordinary input.
//
// It may run on the UI thread itself (waiting then pumps the thread's messages) or on a thread of
// its own while the UI thread runs its loop (each accessibility call is then handed to the UI
// thread, and waiting watches the input stream drain). Every wait ends at the timeout.
//
// A failure leaves the reason in LastError(), naming the element, e.g.
// "no push button named 'Next' in 'Test Wizard'; found: 'Back' (push button), 'Cancel' (push button)".
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/win/oleacc.h"
#include "host/win/types.h"

namespace sim {
class Machine;
}

namespace scripted {

struct Box {
    LONG left = 0, top = 0, width = 0, height = 0;
    POINT Centre() const { return POINT{left + width / 2, top + height / 2}; }
};

// One accessible thing: an object and a child id of it (CHILDID_SELF for the object itself).
class Accessible {
public:
    Accessible() = default;
    Accessible(IAccessible* object, LONG child);  // takes a new reference
    Accessible(const Accessible& other);
    Accessible& operator=(const Accessible& other);
    ~Accessible();

    bool Valid() const { return object_ != nullptr; }
    std::u16string Name() const;
    LONG Role() const;
    LONG State() const;
    std::u16string Value() const;
    Box Location() const;
    // "'Name' (role)" for messages.
    std::string Describe() const;

    IAccessible* Object() const { return object_; }
    LONG Child() const { return child_; }

private:
    IAccessible* object_ = nullptr;
    LONG child_ = CHILDID_SELF;
};

// The text of a role ("push button", "dialog", "text"...); the number for one without a name.
std::string RoleText(LONG role);
// Whether an accessible name matches what a person reads: exactly, or without access key markers.
bool NameMatches(std::u16string_view accessibleName, std::u16string_view wanted);

class ScriptedUser {
public:
    // `uiThread`: the thread that owns the windows (0: the calling thread). `timeout`: how long
    // (in real time) it waits for a window, an element or the input to be taken before it fails;
    // the default is far beyond what a loaded machine takes (a wait that is met costs nothing).
    explicit ScriptedUser(sim::Machine& machine, DWORD uiThread = 0,
                          std::chrono::milliseconds timeout = std::chrono::minutes(3));

    // The client object of the top-level window with that title, once it exists.
    std::optional<Accessible> FindWindow(std::u16string_view title);
    // The client object of a window.
    std::optional<Accessible> WindowObject(HWND window);
    // The first element of that name and role (0: any role) under `root`, depth first, once it
    // exists.
    std::optional<Accessible> Find(const Accessible& root, std::u16string_view name, LONG role);

    // Clicks the element's centre; refuses an invisible, unavailable or covered element.
    bool Click(const Accessible& element);
    // The point Click would click, after the same checks.
    std::optional<POINT> ClickPoint(const Accessible& element);
    // Gives the element the keyboard focus (accSelect with SELFLAG_TAKEFOCUS).
    bool Focus(const Accessible& element);
    void Type(std::u16string_view text);
    // Presses and releases a virtual key with modifier keys held around it.
    void Press(int key, const std::vector<int>& modifiers = {});
    // Presses the left button on one element, moves in steps to the other and releases there.
    bool DragTo(const Accessible& from, const Accessible& to);
    // Raw input at screen coordinates, for what accessibility cannot reach.
    void ClickAt(POINT point);
    void MoveTo(POINT point);
    // Queues a drag with the left button from one point to another, without waiting.
    void QueueDrag(POINT from, POINT to);
    // Plays the shell dropping files at a screen point: a drag that began outside the program
    // (button down) travels there and is released, through OLE's drag loop on this thread. The
    // effect the drop took (DROPEFFECT_NONE when nothing took it), or nothing when the drag failed.
    std::optional<DWORD> DropFiles(const std::vector<std::u16string>& paths, POINT point);

    // Until the input stream is drained and its messages handled; false at the timeout.
    bool WaitIdle();
    // The tree under `root`: a line per element, indented by depth: 'name' role [states] (l,t wxh).
    std::string Dump(const Accessible& root);

    const std::string& LastError() const { return error_; }

private:
    bool OnUiThread() const;
    // Lets time pass for what is awaited: pumps on the UI thread, else yields a moment.
    void Breathe();
    bool Fail(std::string message);
    // Whether the element is (or contains) what lies at its centre.
    bool HitsItself(const Accessible& element, std::string& coveredBy);

    sim::Machine& machine_;
    DWORD uiThread_;
    std::chrono::milliseconds timeout_;
    HWND window_ = nullptr;  // the last window found: waiting makes its round trips there
    std::string error_;
};

// How long the scripted user waits before a click, as a person does: never a double click.
uint64_t ClickPause();

// The accessible children of an object, as things of their own.
std::vector<Accessible> ChildrenOf(const Accessible& parent);

}  // namespace scripted
