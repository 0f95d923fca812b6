/*
 * Drives a simulated machine's windows through accessibility only. Accessible holds a counted
 * reference to an IAccessible and a child id, ChildrenOf expands an object into such things, and
 * Find walks that tree depth first, rebuilding it on each pass until a match or the timeout. Every
 * action goes into the machine's InputStream and then waits in WaitIdle, which turns Breathe until
 * the stream is drained; off the UI thread it also makes a round trip to the last window found.
 * Each failure goes through Fail, which stores the message for LastError and returns false, or the
 * caller returns nullopt.
 */
#include "tools/scripted-user/ScriptedUser.h"

#include <cstdio>
#include <map>
#include <thread>

#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "host/win/sync.h"
#include "host/win/user.input.h"
#include "host/win/wide.h"
#include "host/win/windows.h"

namespace scripted {

namespace {

// Builds the VT_I4 VARIANT that the IAccessible getters take to say which child is meant, with
// CHILDID_SELF for the object itself.
VARIANT ChildVariant(LONG child) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = child;
    return v;
}

// Copies SysStringLen characters, so embedded nulls are kept, and frees the BSTR either way. A
// null BSTR from a failed call gives an empty string.
std::u16string TakeBstr(BSTR text) {
    std::u16string out = text ? std::u16string(text, SysStringLen(text)) : std::u16string();
    SysFreeString(text);
    return out;
}

std::string Quoted(const std::u16string& text) { return "'" + hostwin::ToUtf8(text) + "'"; }

// The same thing on screen: name, role and place agree.
bool Same(const Accessible& a, const Accessible& b) {
    // Compares what is shown rather than object pointers, so that a hit test's answer can be
    // matched to the element. Two different elements with equal name, role and box also count as
    // the same.
    Box x = a.Location(), y = b.Location();
    return a.Name() == b.Name() && a.Role() == b.Role() && x.left == y.left && x.top == y.top &&
           x.width == y.width && x.height == y.height;
}

// The thing's parent: the object itself for a simple child, else the object's parent.
std::optional<Accessible> ParentOf(const Accessible& element) {
    // A simple child has no object of its own; its parent is the object that holds it, taken as
    // itself.
    if (element.Child() != CHILDID_SELF) return Accessible(element.Object(), CHILDID_SELF);
    IDispatch* parent = nullptr;
    // Anything but S_OK, or no parent, ends the chain; HitsItself's walk stops there.
    if (element.Object()->get_accParent(&parent) != S_OK || !parent) return std::nullopt;
    IAccessible* accessible = nullptr;
    HRESULT hr = parent->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&accessible));
    parent->Release();
    if (FAILED(hr)) return std::nullopt;
    // The wrapper takes its own reference, so the one QueryInterface gave is released.
    Accessible result(accessible, CHILDID_SELF);
    accessible->Release();
    return result;
}

// Names the set bits in table order, not bit order, then adds any bits the table lacks in hex.
// Example: a focused, checked element gives "focused,checked".
std::string StateText(LONG state) {
    static const std::pair<LONG, const char*> names[] = {
        {STATE_SYSTEM_UNAVAILABLE, "unavailable"}, {STATE_SYSTEM_FOCUSED, "focused"},
        {STATE_SYSTEM_PRESSED, "pressed"},         {STATE_SYSTEM_CHECKED, "checked"},
        {STATE_SYSTEM_DEFAULT, "default"},         {STATE_SYSTEM_INVISIBLE, "invisible"},
        {STATE_SYSTEM_FOCUSABLE, "focusable"},     {STATE_SYSTEM_PROTECTED, "protected"},
    };
    std::string text;
    // Collects every table bit, set or not, so that state & ~known holds only the bits without a
    // name.
    LONG known = 0;
    for (const auto& [bit, name] : names) {
        known |= bit;
        if (!(state & bit)) continue;
        if (!text.empty()) text += ",";
        text += name;
    }
    if (state & ~known) {
        char rest[24];
        std::snprintf(rest, sizeof rest, "0x%lx", static_cast<unsigned long>(state & ~known));
        text += (text.empty() ? "" : ",") + std::string(rest);
    }
    return text;
}

}  // namespace

// ---- Accessible -------------------------------------------------------------------------------

Accessible::Accessible(IAccessible* object, LONG child) : object_(object), child_(child) {
    // The wrapper holds its own reference; callers that got one from a call release theirs after
    // building it, as ParentOf and ChildrenOf do.
    if (object_) object_->AddRef();
}
Accessible::Accessible(const Accessible& other) : Accessible(other.object_, other.child_) {}
Accessible& Accessible::operator=(const Accessible& other) {
    if (this != &other) {
        // AddRef comes before Release, so assigning a wrapper of the same object never drops its
        // count to zero in between.
        if (other.object_) other.object_->AddRef();
        if (object_) object_->Release();
        object_ = other.object_;
        child_ = other.child_;
    }
    return *this;
}
Accessible::~Accessible() {
    if (object_) object_->Release();
}

// With no object or a failed call, the BSTR stays null and the name is empty.
std::u16string Accessible::Name() const {
    BSTR name = nullptr;
    if (object_) object_->get_accName(ChildVariant(child_), &name);
    return TakeBstr(name);
}
std::u16string Accessible::Value() const {
    BSTR value = nullptr;
    if (object_) object_->get_accValue(ChildVariant(child_), &value);
    return TakeBstr(value);
}
namespace {

// A number the object answers in a VARIANT (role, state); 0 when it answers none.
LONG NumberOf(IAccessible* object, LONG child, HRESULT (IAccessible::*get)(VARIANT, VARIANT*)) {
    // VariantInit leaves the answer VT_EMPTY, so a failed call gives 0. An answer of another type,
    // such as a role given as a string, also gives 0. VariantClear frees whatever the answer
    // holds.
    VARIANT answer;
    VariantInit(&answer);
    if (object) (object->*get)(ChildVariant(child), &answer);
    LONG result = answer.vt == VT_I4 ? answer.lVal : 0;
    VariantClear(&answer);
    return result;
}

}  // namespace

LONG Accessible::Role() const { return NumberOf(object_, child_, &IAccessible::get_accRole); }
LONG Accessible::State() const { return NumberOf(object_, child_, &IAccessible::get_accState); }
// A failed call leaves the zero box, which ClickPoint treats as invisible.
Box Accessible::Location() const {
    Box box;
    if (object_) object_->accLocation(&box.left, &box.top, &box.width, &box.height, ChildVariant(child_));
    return box;
}
std::string Accessible::Describe() const {
    // The name as a person reads it: without the access key's marker.
    std::u16string name = Name(), plain;
    // Drops each '&' and keeps the character after it. Example: "&Next" gives "Next", "Save &&
    // Exit" gives "Save & Exit", and a trailing '&' is kept.
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == u'&' && i + 1 < name.size()) ++i;
        plain += name[i];
    }
    return Quoted(plain) + " (" + RoleText(Role()) + ")";
}

std::string RoleText(LONG role) {
    static const std::map<LONG, const char*> texts = {
        {ROLE_SYSTEM_TITLEBAR, "title bar"},   {ROLE_SYSTEM_WINDOW, "window"},
        {ROLE_SYSTEM_CLIENT, "client"},        {ROLE_SYSTEM_TOOLTIP, "tool tip"},
        {ROLE_SYSTEM_DIALOG, "dialog"},        {ROLE_SYSTEM_GROUPING, "grouping"},
        {ROLE_SYSTEM_LINK, "link"},            {ROLE_SYSTEM_LIST, "list"},
        {ROLE_SYSTEM_LISTITEM, "list item"},   {ROLE_SYSTEM_STATICTEXT, "text"},
        {ROLE_SYSTEM_TEXT, "editable text"},   {ROLE_SYSTEM_PUSHBUTTON, "push button"},
        {ROLE_SYSTEM_CHECKBUTTON, "check box"}, {ROLE_SYSTEM_RADIOBUTTON, "radio button"},
        {ROLE_SYSTEM_COMBOBOX, "combo box"},
    };
    auto found = texts.find(role);
    // An unlisted role reads as "role " and its number.
    return found != texts.end() ? found->second : "role " + std::to_string(role);
}

bool NameMatches(std::u16string_view accessibleName, std::u16string_view wanted) {
    // The exact test comes first, so a wanted name that keeps a literal access-key '&' still
    // matches. Otherwise the markers are stripped as in Describe.
    if (accessibleName == wanted) return true;
    std::u16string plain;
    for (size_t i = 0; i < accessibleName.size(); ++i) {
        if (accessibleName[i] == u'&' && i + 1 < accessibleName.size()) ++i;
        plain += accessibleName[i];
    }
    return plain == wanted;
}

std::vector<Accessible> ChildrenOf(const Accessible& parent) {
    std::vector<Accessible> children;
    // A simple child cannot have children, and a count of zero or less gives none.
    if (!parent.Object() || parent.Child() != CHILDID_SELF) return children;
    LONG count = 0;
    if (FAILED(parent.Object()->get_accChildCount(&count)) || count <= 0) return children;
    std::vector<VARIANT> items(static_cast<size_t>(count));
    LONG obtained = 0;
    // AccessibleChildren may return fewer than count, so only the obtained items are read.
    if (FAILED(AccessibleChildren(parent.Object(), 0, count, items.data(), &obtained))) return children;
    for (LONG i = 0; i < obtained; ++i) {
        VARIANT& item = items[static_cast<size_t>(i)];
        // A full child object becomes a thing of its own with CHILDID_SELF; a simple child becomes
        // the parent object with that id. Items of any other type are skipped. VariantClear
        // releases the dispatch reference in every case.
        if (item.vt == VT_DISPATCH && item.pdispVal) {
            IAccessible* object = nullptr;
            if (SUCCEEDED(item.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&object)))) {
                children.emplace_back(object, CHILDID_SELF);
                object->Release();
            }
        } else if (item.vt == VT_I4) {
            children.emplace_back(parent.Object(), item.lVal);
        }
        VariantClear(&item);
    }
    return children;
}

// ---- ScriptedUser -----------------------------------------------------------------------------

ScriptedUser::ScriptedUser(sim::Machine& machine, DWORD uiThread, std::chrono::milliseconds timeout)
    : machine_(machine), uiThread_(uiThread ? uiThread : GetCurrentThreadId()), timeout_(timeout) {}

bool ScriptedUser::OnUiThread() const { return GetCurrentThreadId() == uiThread_; }

// On the UI thread, sleeping would stop the loop that must take the input, so it pumps instead.
void ScriptedUser::Breathe() {
    if (OnUiThread())
        hostwin::PumpInput();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Returns false so that callers can write return Fail(...).
bool ScriptedUser::Fail(std::string message) {
    error_ = std::move(message);
    return false;
}

// Takes the client object (OBJID_CLIENT). window_ is set only on success; WaitIdle makes its round
// trips to that window.
std::optional<Accessible> ScriptedUser::WindowObject(HWND window) {
    IAccessible* client = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&client)))) {
        Fail("the window has no accessible object");
        return std::nullopt;
    }
    window_ = window;
    Accessible found(client, CHILDID_SELF);
    client->Release();
    return found;
}

// Looks for a top-level window by its exact title and also retries while the window exists without
// an accessible object. At the timeout, this message replaces the one WindowObject left.
std::optional<Accessible> ScriptedUser::FindWindow(std::u16string_view title) {
    std::u16string wanted(title);
    auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (true) {
        if (HWND window = FindWindowW(nullptr, wanted.c_str()))
            if (std::optional<Accessible> found = WindowObject(window)) return found;
        if (std::chrono::steady_clock::now() >= deadline) break;
        Breathe();
    }
    Fail("no window named " + Quoted(wanted));
    return std::nullopt;
}

// Each pass walks the tree afresh; the lists from the last pass feed the failure message.
// Recursion stops below depth 64.
std::optional<Accessible> ScriptedUser::Find(const Accessible& root, std::u16string_view name, LONG role) {
    auto deadline = std::chrono::steady_clock::now() + timeout_;
    std::vector<Accessible> sameRole, named;
    while (true) {
        sameRole.clear();
        named.clear();
        std::optional<Accessible> found;
        auto walk = [&](auto& self, const Accessible& parent, int depth) -> void {
            if (depth > 64) return;
            for (const Accessible& child : ChildrenOf(parent)) {
                // Stops the loops of every enclosing level once a deeper match is set.
                if (found) return;
                LONG childRole = child.Role();
                std::u16string childName = child.Name();
                if ((role == 0 || childRole == role) && NameMatches(childName, name)) {
                    found = child;
                    return;
                }
                // A matched element is not descended into; the others are recorded, then
                // descended.
                if (role != 0 && childRole == role) sameRole.push_back(child);
                if (!childName.empty()) named.push_back(child);
                self(self, child, depth + 1);
            }
        };
        walk(walk, root, 0);
        if (found) return found;
        if (std::chrono::steady_clock::now() >= deadline) break;
        Breathe();
    }
    std::string message = "no " + (role ? RoleText(role) : std::string("element")) + " named " + Quoted(std::u16string(name)) + " in " + Quoted(root.Name());
    // The message lists elements of the wanted role if any were seen, else every named element.
    // Example: no 'Next' push button beside Back and Cancel gives "found: 'Back' (push button),
    // 'Cancel' (push button)".
    const std::vector<Accessible>& seen = sameRole.empty() ? named : sameRole;
    message += seen.empty() ? "; found nothing" : "; found: ";
    for (size_t i = 0; i < seen.size(); ++i) message += (i ? ", " : "") + seen[i].Describe();
    Fail(message);
    return std::nullopt;
}

// Hit-tests the element's centre, then climbs from the thing hit through at most 64 parents. A
// child of the element lying on top therefore still counts as the element itself.
bool ScriptedUser::HitsItself(const Accessible& element, std::string& coveredBy) {
    IAccessible* object = nullptr;
    VARIANT child;
    if (FAILED(AccessibleObjectFromPoint(element.Location().Centre(), &object, &child))) {
        coveredBy = "nothing accessible";
        return false;
    }
    // A VT_I4 answer names a simple child of the object hit; any other means the object itself.
    Accessible hit(object, child.vt == VT_I4 ? child.lVal : CHILDID_SELF);
    object->Release();
    VariantClear(&child);
    std::optional<Accessible> at = hit;
    for (int depth = 0; at && depth < 64; ++depth) {
        if (Same(*at, element)) return true;
        at = ParentOf(*at);
    }
    coveredBy = hit.Describe();
    return false;
}

std::optional<POINT> ScriptedUser::ClickPoint(const Accessible& element) {
    if (!element.Valid()) {
        Fail("no element to click");
        return std::nullopt;
    }
    // Checks in this order: invisible (by state or an empty box), then unavailable, then covered,
    // so the hit test runs only on a visible, enabled element.
    LONG state = element.State();
    Box box = element.Location();
    std::string refusal;
    if ((state & STATE_SYSTEM_INVISIBLE) || box.width <= 0 || box.height <= 0)
        refusal = " is invisible";
    else if (state & STATE_SYSTEM_UNAVAILABLE)
        refusal = " is unavailable";
    else if (std::string coveredBy; !HitsItself(element, coveredBy))
        refusal = " is covered by " + coveredBy;
    if (!refusal.empty()) {
        Fail(element.Describe() + refusal);
        return std::nullopt;
    }
    return box.Centre();
}

bool ScriptedUser::Click(const Accessible& element) {
    std::optional<POINT> at = ClickPoint(element);
    if (!at) return false;
    ClickAt(*at);
    return true;
}

bool ScriptedUser::Focus(const Accessible& element) {
    if (!element.Valid()) return Fail("no element to focus");
    // Anything but S_OK, S_FALSE included, counts as a refusal.
    HRESULT hr = element.Object()->accSelect(SELFLAG_TAKEFOCUS, ChildVariant(element.Child()));
    if (hr != S_OK) return Fail(element.Describe() + " cannot take the focus");
    return true;
}

void ScriptedUser::Type(std::u16string_view text) {
    machine_.State<sim::InputStream>().Type(text);
    WaitIdle();
}

// Modifiers are released in reverse order: with Ctrl then Shift the sequence is Ctrl down, Shift
// down, key, Shift up, Ctrl up.
void ScriptedUser::Press(int key, const std::vector<int>& modifiers) {
    sim::InputStream& input = machine_.State<sim::InputStream>();
    for (int held : modifiers) input.KeyDown(held);
    input.Key(key);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) input.KeyUp(*it);
    WaitIdle();
}

// Only the source's availability is checked; neither element is tested for visibility or covering.
bool ScriptedUser::DragTo(const Accessible& from, const Accessible& to) {
    if (!from.Valid() || !to.Valid()) return Fail("no element to drag");
    if (from.State() & STATE_SYSTEM_UNAVAILABLE) return Fail(from.Describe() + " is unavailable");
    QueueDrag(from.Location().Centre(), to.Location().Centre());
    WaitIdle();
    return true;
}

void ScriptedUser::QueueDrag(POINT start, POINT end) {
    sim::InputStream& input = machine_.State<sim::InputStream>();
    input.MoveTo(start.x, start.y);
    input.ButtonDown();
    // Steps like a hand's, so that drag detection and drag loops see the pointer travel.
    constexpr int kSteps = 8;
    // Example: from (0,0) to (80,40), the steps are (10,5), (20,10) and so on up to (80,40).
    // Integer division truncates, yet the last step lands exactly on the end, since i equals
    // kSteps.
    for (int i = 1; i <= kSteps; ++i)
        input.MoveTo(start.x + (end.x - start.x) * i / kSteps, start.y + (end.y - start.y) * i / kSteps);
    input.ButtonUp();
}

// One millisecond past the double-click time, so no click is ever paired with the one before it.
uint64_t ClickPause() { return GetDoubleClickTime() + 1; }

void ScriptedUser::ClickAt(POINT point) {
    machine_.State<sim::InputStream>().Click(point.x, point.y, sim::MouseButton::Left, ClickPause());
    WaitIdle();
}

void ScriptedUser::MoveTo(POINT point) {
    machine_.State<sim::InputStream>().MoveTo(point.x, point.y);
    WaitIdle();
}

bool ScriptedUser::WaitIdle() {
    sim::InputStream& input = machine_.State<sim::InputStream>();
    auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (true) {
        // The deadline is set once for the whole wait, not per turn.
        while (!input.Idle()) {
            if (std::chrono::steady_clock::now() >= deadline) return Fail("the input was not taken in time");
            Breathe();
        }
        // On the UI thread, Breathe has already pumped what the stream delivered.
        if (OnUiThread()) return true;
        // The last message was taken; a round trip to the UI thread waits until it was handled.
        if (window_ && IsWindow(window_)) {
            IAccessible* object = nullptr;
            if (SUCCEEDED(AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                                                     reinterpret_cast<void**>(&object))))
                object->Release();
        }
        // Input queued during the round trip sends the loop round again.
        if (input.Idle()) return true;
    }
}

// Example line: "'OK' push button [focusable] (10,20 75x23)". The root is printed at depth 0; an
// element at depth 65 is printed, but its children are not.
std::string ScriptedUser::Dump(const Accessible& root) {
    std::string out;
    auto line = [&](const Accessible& element, int depth) {
        Box box = element.Location();
        out += std::string(static_cast<size_t>(depth) * 2, ' ') + Quoted(element.Name()) + " " +
               RoleText(element.Role()) + " [" + StateText(element.State()) + "] (" + std::to_string(box.left) + "," +
               std::to_string(box.top) + " " + std::to_string(box.width) + "x" + std::to_string(box.height) + ")\n";
    };
    auto walk = [&](auto& self, const Accessible& parent, int depth) -> void {
        line(parent, depth);
        if (depth > 64) return;
        for (const Accessible& child : ChildrenOf(parent)) self(self, child, depth + 1);
    };
    walk(walk, root, 0);
    return out;
}

}  // namespace scripted
