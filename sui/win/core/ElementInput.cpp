// Input, focus and event routing of elements: the framework-wide references and how they change,
// bubbling, tab order, tree walks, accessibility events and the key and button masks.
#include "host/win/user.input.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/WindowBase.h"

// ---- References -------------------------------------------------------------------------------

void SetFocusedElement(Element* element) {
    // Setting the already focused element does nothing, so no repeated lost and got notifications
    // are sent. The reference changes before any callback, so handlers already see the new focus.
    ElementReferences& references = GetElementReferences();
    Element* previous = references.focused;
    if (previous == element) return;
    references.focused = element;
    if (previous) previous->OnLostFocus();
    if (element) {
        element->OnGotFocus();
        // The walk up stops as soon as a handler moves focus elsewhere. Ancestors are then not
        // told about a focus that no longer holds.
        for (Element* ancestor = element->GetParent(); ancestor && references.focused == element; ancestor = ancestor->GetParent())
            ancestor->OnDescendantFocused(element);
        element->NotifyAccessibleFocus();
    }
}

namespace {

// Leave notifications from the previous element up to the common ancestor, then enter
// notifications from the new element up to it; innermost first.
template <class Leave, class Enter>
void ChangeHovered(Element* previous, Element* next, Leave leave, Enter enter) {
    // When either side is null there is no common ancestor, so the other side's whole chain up to
    // its root is notified. For example, moving from A/B/C to A/B/D sends C a leave and D an
    // enter, and B and A hear nothing.
    Element* common = previous && next ? previous->GetCommonAncestor(next) : nullptr;
    for (Element* e = previous; e && e != common; e = e->GetParent()) leave(e);
    for (Element* e = next; e && e != common; e = e->GetParent()) enter(e);
}

}  // namespace

// There is no early return for an unchanged element. Every call still sends OnMouseMove to the
// hovered element and to each of its ancestors, and each of them receives the hovered element.
void SetMouseOverElement(POINT screenPoint, Element* element) {
    ElementReferences& references = GetElementReferences();
    Element* previous = references.mouseOver;
    references.mouseOver = element;
    ChangeHovered(previous, element, [](Element* e) { e->OnMouseLeave(); }, [](Element* e) { e->OnMouseEnter(); });
    for (Element* e = element; e; e = e->GetParent()) e->OnMouseMove(screenPoint, element);
}

DWORD SetDropTargetElement(IUnknown* data, DWORD allowedEffects, ModifierKeys modifiers, MouseButtons buttons,
                           POINT screenPoint, Element* element) {
    ElementReferences& references = GetElementReferences();
    Element* previous = references.dropTarget;
    references.dropTarget = element;
    ChangeHovered(previous, element, [](Element* e) { e->OnDragLeave(); }, [](Element* e) { e->OnDragEnter(); });
    // The first nonzero effect from the element or its nearest ancestor is returned and ends the
    // walk. A result of 0 means no element accepted the data.
    for (Element* e = element; e; e = e->GetParent())
        if (DWORD effect = e->OnDragOver(data, allowedEffects, modifiers, buttons, screenPoint, element)) return effect;
    return 0;
}

// ---- Key and button masks ---------------------------------------------------------------------

namespace {
// GetKeyState returns a negative value when the key is down.
bool KeyDown(int key) { return GetKeyState(key) < 0; }
}  // namespace

MouseButtons GetMouseButtons() {
    // The bits are 1 for left, 2 for right and 4 for middle. Left and middle pressed together give
    // 5.
    int mask = (KeyDown(VK_LBUTTON) ? 1 : 0) | (KeyDown(VK_RBUTTON) ? 2 : 0) | (KeyDown(VK_MBUTTON) ? 4 : 0);
    return MouseButtons{mask};
}

ModifierKeys GetModifierKeys() {
    // The bits are 1 for Ctrl, 2 for Shift and 4 for Alt. Either Windows key sets 8.
    int mask = (KeyDown(VK_CONTROL) ? 1 : 0) | (KeyDown(VK_SHIFT) ? 2 : 0) | (KeyDown(VK_MENU) ? 4 : 0) |
               (KeyDown(VK_LWIN) || KeyDown(VK_RWIN) ? 8 : 0);
    return ModifierKeys{mask};
}

MouseButtons MouseButtonsFromKeyState(DWORD keyState) {
    // The key-state bits are the Windows MK_ values: 0x1 left, 0x2 right and 0x10 middle. They map
    // onto the same 1/2/4 layout that GetMouseButtons produces.
    int mask = (keyState & 0x1 ? 1 : 0) | (keyState & 0x2 ? 2 : 0) | (keyState & 0x10 ? 4 : 0);
    return MouseButtons{mask};
}

ModifierKeys ModifiersFromKeyState(DWORD keyState) {
    // MK_CONTROL 0x8 maps to 1, MK_SHIFT 0x4 to 2 and 0x20 (Alt) to 4. Bit 8 for the Windows keys
    // is never set here.
    int mask = (keyState & 0x8 ? 1 : 0) | (keyState & 0x4 ? 2 : 0) | (keyState & 0x20 ? 4 : 0);
    return ModifierKeys{mask};
}

// ---- Drags ------------------------------------------------------------------------------------

void Element::RequestDragDetection(MouseButtons button) {
    // Without a root window the request is dropped.
    if (WindowBase* window = GetRootWindow()) window->RequestDragDetection(this, button);
}

DWORD Element::DoDragDrop(IUnknown* data, MouseButtons button, DWORD allowedEffects) {
    WindowBase* window = GetRootWindow();
    // Returns 0, no effect, when there is no data or no root window.
    if (!data || !window) return 0;
    return window->DoDragDrop(data, button, allowedEffects);
}

DWORD Element::DoDragDropText(const WCHAR* text, MouseButtons button, DWORD allowedEffects, UINT format) {
    // A failed creation returns 0. The data object is released after the drag, whatever the drag's
    // result.
    IUnknown* data = CreateTextDataObject(text, format);
    if (!data) return 0;
    DWORD effect = DoDragDrop(data, button, allowedEffects);
    data->Release();
    return effect;
}

// ---- Tree walks -------------------------------------------------------------------------------

namespace {

// These are the answers a visitor returns. kStop ends the whole walk and makes it return true;
// kSkipChildren only prunes the current branch.
constexpr int kGoOn = 0;
constexpr int kStop = 1;
constexpr int kSkipChildren = 2;

}  // namespace

// Preorder: the element is visited before its children. kSkipChildren returns false, so the
// siblings and the rest of the walk go on.
bool Element::VisitSubtree(Visitor visit, void* context) {
    int answer = visit(this, context);
    if (answer == kStop) return true;
    if (answer == kSkipChildren) return false;
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i))
            if (child->VisitSubtree(visit, context)) return true;
    return false;
}

// Children are visited last to first and the element after them. Because the children come first,
// kSkipChildren has no effect here and acts like kGoOn.
bool Element::VisitSubtreeReverse(Visitor visit, void* context) {
    for (int i = GetChildCount() - 1; i >= 0; --i)
        if (Element* child = GetChild(i))
            if (child->VisitSubtreeReverse(visit, context)) return true;
    return visit(this, context) == kStop;
}

// Visits the descendants, then at each level the siblings after the path, up to the root;
// ancestors themselves are never visited. For B in A(B(C), D) the order is C, then D.
bool Element::ForEachFollowing(Visitor visit, void* context) {
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i))
            if (child->VisitSubtree(visit, context)) return true;
    for (Element* path = this; Element* parent = path->GetParent(); path = parent) {
        for (int i = parent->IndexOfChild(path) + 1; i < parent->GetChildCount(); ++i)
            if (Element* sibling = parent->GetChild(i))
                if (sibling->VisitSubtree(visit, context)) return true;
    }
    return false;
}

bool Element::ForEachPreceding(Visitor visit, void* context) {
    // Mirrors ForEachFollowing: at each level the earlier siblings are walked in reverse, then the
    // parent itself is visited. For D in A(B(C), D) the order is C, B, A.
    for (Element* path = this; Element* parent = path->GetParent(); path = parent) {
        for (int i = parent->IndexOfChild(path) - 1; i >= 0; --i)
            if (Element* sibling = parent->GetChild(i))
                if (sibling->VisitSubtreeReverse(visit, context)) return true;
        if (visit(parent, context) == kStop) return true;
    }
    return false;
}

// ---- Tab order --------------------------------------------------------------------------------

namespace {

bool IsUsableTabStop(Element* e) { return e->IsTabStop() && e->CanInteract(); }

// `start` is the element whose neighbour is wanted. `found` holds the result, and `backAtStart`
// records that the wrap-around walk reached `start` again.
struct TabSearch {
    Element* start;
    Element* found = nullptr;
    bool backAtStart = false;
};

int FindTabStop(Element* e, void* context) {
    auto* search = static_cast<TabSearch*>(context);
    // Meeting the start means the wrap-around walk went all the way round without a usable stop.
    // The search ends with `found` still null.
    if (e == search->start) {
        search->backAtStart = true;
        return kStop;
    }
    if (!IsUsableTabStop(e)) return kGoOn;
    search->found = e;
    return kStop;
}

}  // namespace

Element* Element::FindNextTabStop() {
    TabSearch search{this};
    // The start itself is never an answer, so the first walk cannot meet it.
    if (ForEachFollowing(&FindTabStop, &search) && search.found) return search.found;
    // When nothing follows, the walk restarts at the root and stops on reaching the start. If the
    // start is the only tab stop, the result is null rather than the start itself.
    GetRoot()->VisitSubtree(&FindTabStop, &search);
    return search.found;
}

Element* Element::FindPreviousTabStop() {
    TabSearch search{this};
    // Wrap-around walks backwards from the end of the tree until a usable stop is found or the
    // start is reached.
    if (ForEachPreceding(&FindTabStop, &search) && search.found) return search.found;
    GetRoot()->VisitSubtreeReverse(&FindTabStop, &search);
    return search.found;
}

Element* Element::FindInitialFocusElement() {
    struct Search {
        Element* initial = nullptr;
        Element* firstTabStop = nullptr;
    } search;
    // A flagged element that can interact, anywhere in the subtree including this element, wins
    // and ends the walk. Otherwise the first usable tab stop in preorder is returned, or null when
    // there is none.
    VisitSubtree(
        [](Element* e, void* context) {
            auto* s = static_cast<Search*>(context);
            if (e->GetHasInitialFocus() && e->CanInteract()) {
                s->initial = e;
                return kStop;
            }
            if (!s->firstTabStop && IsUsableTabStop(e)) s->firstTabStop = e;
            return kGoOn;
        },
        &search);
    return search.initial ? search.initial : search.firstTabStop;
}

// ---- Accessibility events ---------------------------------------------------------------------

namespace {

void NotifyAccessible(Element& element, DWORD event) {
    // No event is raised without a host window or for an element that is not an accessible object.
    // The element's serial number is passed as the child id under the host's client object.
    HWND host = element.GetHostHwnd();
    if (!host || !element.IsAccessibleObject()) return;
    NotifyWinEvent(event, host, OBJID_CLIENT, element.GetSerialNumber());
}

}  // namespace

void Element::NotifyAccessibleStateChange() { NotifyAccessible(*this, EVENT_OBJECT_STATECHANGE); }
void Element::NotifyAccessibleValueChange() { NotifyAccessible(*this, EVENT_OBJECT_VALUECHANGE); }
void Element::NotifyAccessibleFocus() { NotifyAccessible(*this, EVENT_OBJECT_FOCUS); }

// ---- Bubbling ---------------------------------------------------------------------------------

namespace {

// Asks `ask` of the start element and then each ancestor while it answers true (go on).
template <class Ask>
Element* Bubble(Element* start, Ask ask) {
    // Returns the element whose handler answered false, which ends the walk, or null when every
    // element up to the root let the event pass. A null start also gives null.
    for (Element* e = start; e; e = e->GetParent())
        if (!ask(e)) return e;
    return nullptr;
}

}  // namespace

Element* Element::RaiseMouseWheel(int delta, POINT point, Element* source) {
    return Bubble(source, [&](Element* e) { return e->OnMouseWheel(delta, point, source); });
}
Element* Element::RaiseMouseDown(MouseButtons button, POINT point, Element* source) {
    return Bubble(source, [&](Element* e) { return e->OnMouseDown(button, point, source); });
}
Element* Element::RaiseMouseUp(MouseButtons button, POINT point, Element* source) {
    return Bubble(source, [&](Element* e) { return e->OnMouseUp(button, point, source); });
}
Element* Element::RaiseMouseDoubleClick(MouseButtons button, POINT point, Element* source) {
    return Bubble(source, [&](Element* e) { return e->OnMouseDoubleClick(button, point, source); });
}
Element* Element::RaiseKeyDown(UINT key, ModifierKeys modifiers, Element* source) {
    return Bubble(source, [&](Element* e) { return e->OnKeyDown(key, modifiers, source); });
}
Element* Element::RaiseKeyUp(UINT key, ModifierKeys modifiers, Element* source) {
    return Bubble(source, [&](Element* e) { return e->OnKeyUp(key, modifiers, source); });
}
Element* Element::RaiseChar(WCHAR c, Element* source) {
    return Bubble(source, [&](Element* e) { return e->OnChar(c, source); });
}
Element* Element::RaiseSysKeyDown(UINT key, ModifierKeys modifiers, Element* source) {
    return Bubble(source, [&](Element* e) { return e->OnSysKeyDown(key, modifiers, source); });
}
Element* Element::RaiseSysKeyUp(UINT key, ModifierKeys modifiers, Element* source) {
    return Bubble(source, [&](Element* e) { return e->OnSysKeyUp(key, modifiers, source); });
}
Element* Element::RaiseSysChar(WCHAR c, Element* source) {
    return Bubble(source, [&](Element* e) { return e->OnSysChar(c, source); });
}
// Commands and accelerators bubble from the given window element, and the handlers receive only
// the id.
Element* Element::RaiseCommand(UINT id, Element* window) {
    return Bubble(window, [&](Element* e) { return e->OnCommand(id); });
}
Element* Element::RaiseAccelerator(UINT id, Element* window) {
    return Bubble(window, [&](Element* e) { return e->OnAccelerator(id); });
}
Element* Element::RaiseDrop(IUnknown* data, DWORD allowedEffects, ModifierKeys modifiers, MouseButtons buttons,
                            POINT point, Element* source, DWORD* effect) {
    DWORD answer = 0;
    // A nonzero OnDrop result stops the bubble, and that element's answer is kept as the effect.
    Element* stopped = Bubble(source, [&](Element* e) {
        answer = e->OnDrop(data, allowedEffects, modifiers, buttons, point, source);
        return answer == 0;
    });
    // `effect` may be null. When no element accepted the drop it receives 0.
    if (effect) *effect = stopped ? answer : 0;
    return stopped;
}

// Each expansion defines a RaiseName method that bubbles OnName from the source with the same stop
// rule as Bubble.
#define SUI_NOTIFICATION(Name)                                                                  \
    Element* Element::Raise##Name(Element* source) {                                            \
        return Bubble(source, [&](Element* e) { return e->On##Name(source); });                 \
    }
SUI_NOTIFICATION(ButtonClicked)
SUI_NOTIFICATION(CheckBoxChanged)
SUI_NOTIFICATION(RadioButtonSelected)
SUI_NOTIFICATION(EditChange)
SUI_NOTIFICATION(TextChanged)
SUI_NOTIFICATION(ListBoxSelectionChanged)
SUI_NOTIFICATION(ListBoxItemActivated)
SUI_NOTIFICATION(DropDownSelectionChanged)
SUI_NOTIFICATION(SliderValueChanged)
SUI_NOTIFICATION(TreeViewSelectionChanged)
SUI_NOTIFICATION(ImageAnimationFinished)
SUI_NOTIFICATION(SlideChanged)
#undef SUI_NOTIFICATION

Element* Element::RaiseTabDeselected(Element* tabContainer, Element* content) {
    // The bubble starts at the tab container, and handlers receive only the content element.
    return Bubble(tabContainer, [&](Element* e) { return e->OnTabDeselected(content); });
}
Element* Element::RaiseTabSelected(Element* tabContainer, Element* content) {
    return Bubble(tabContainer, [&](Element* e) { return e->OnTabSelected(content); });
}
