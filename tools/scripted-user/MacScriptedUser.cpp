/*
 * Drives the Mac UI as a user would, through the simulated machine's input stream. Find locates an
 * element by id or text, Centre and Usable turn it into a screen point and check it can take
 * input, and the actions post clicks, moves, drags, keys or text, then call Settle to pump the run
 * loop until the input is consumed and the layout has caught up. A failing step leaves its reason
 * in error_, which each Find clears first. Checked, Selected, SelectedIndex and Text read element
 * properties directly; Dump prints the tree with screen rectangles.
 */
#include "tools/scripted-user/MacScriptedUser.h"

#include <functional>

#include "host/mac/NSRunLoop.h"
#include "host/mac/NSWindow.h"
#include "host/mac/ScreenCoordinates.h"
#include "host/mac/world.h"
#include "host/sim/InputStream.h"
#include "host/sim/Keyboard.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/elements/SUIComplexButton.h"
#include "sui/mac/lib/util/SUIReading.h"

namespace scripted {

// Every lookup and Dump start from this root.
MacScriptedUser::MacScriptedUser(SUIElement* root) : root_(static_cast<SUIBaseElement*>(root)) {}

namespace {

// Turns after the stream drained, for the layout and drawing the input set off.
constexpr int kSettleTurns = 3;
// At most this many turns while input is pending: a stream that never drains is a hang.
constexpr int kMaxInputTurns = 10000;
// A pause before a press: longer than the window server's double-click time (500 ms), so that a
// scripted click never continues the one before it.
constexpr uint64_t kMacClickPauseMs = 501;
// The pointer's steps between a drag's ends.
constexpr int kMacDragSteps = 8;
// Keys of the menu's keyboard (virtual-key numbers).
constexpr int kMacKeySpace = 0x20, kMacKeyReturn = 0x0D, kMacKeyUp = 0x26, kMacKeyDown = 0x28;

// Pre-order walk: visit sees an element before its children, and returning false skips that
// element's children while its siblings are still visited.
void VisitMacElements(SUIBaseElement* element, int depth, const std::function<bool(SUIBaseElement*, int)>& visit) {
    if (!visit(element, depth)) return;
    for (SUIElement* child : element->children()) VisitMacElements(static_cast<SUIBaseElement*>(child), depth + 1, visit);
}

}  // namespace

SUIBaseElement* MacScriptedUser::Find(const std::u16string& name) {
    // Cleared first, so a message from an earlier failure does not outlive a later success.
    error_.clear();
    // An id match wins over any text match.
    if (auto* byId = static_cast<SUIBaseElement*>(root_->findElementWithId(name.c_str()))) return byId;
    SUIBaseElement* found = nullptr;
    // The first text match in pre-order is kept; after it the visitor returns false for every
    // element, cutting off further descent.
    VisitMacElements(root_, 0, [&](SUIBaseElement* element, int) {
        if (!found && element->text() == name) found = element;
        return !found;
    });
    if (!found) error_ = "no element with the Id or text '" + SUIUtf8(name.c_str()) + "'";
    return found;
}

// The outermost view's bounds go to window coordinates, are offset by the window's frame origin
// into screen coordinates, then become a display rectangle; no view or no window gives an empty
// rectangle.
sim::DisplayRect MacScriptedUser::ScreenRect(SUIBaseElement* element) {
    NSView* view = element->outermostView();
    NSWindow* window = view ? view->window() : nullptr;
    if (!window) return {};
    NSRect inWindow = view->convertRectToView(view->bounds(), nullptr);
    NSRect onScreen = NSOffsetRect(inWindow, window->frame().origin.x, window->frame().origin.y);
    return hostmac::DisplayRectFromScreen(hostmac::CurrentMachine().State<sim::Display>().Settings(), onScreen);
}

bool MacScriptedUser::Centre(SUIBaseElement* element, const std::u16string& name, int* x, int* y) {
    std::string what = "'" + SUIUtf8(name.c_str()) + "'";
    if (!element->isTrueVisible()) {
        error_ = what + " is not visible";
        return false;
    }
    // The centre uses integer halves: left 100 and width 41 give x 120.
    sim::DisplayRect rect = ScreenRect(element);
    // The empty rectangle ScreenRect gives for a view off any window fails here.
    if (rect.Width() <= 0 || rect.Height() <= 0) {
        error_ = what + " has no view on the screen";
        return false;
    }
    *x = rect.left + rect.Width() / 2;
    *y = rect.top + rect.Height() / 2;
    return true;
}

bool MacScriptedUser::Usable(SUIBaseElement* element, const std::u16string& name, int* x, int* y) {
    std::string what = "'" + SUIUtf8(name.c_str()) + "'";
    if (!element->isTrueVisible()) {
        error_ = what + " is not visible";
        return false;
    }
    if (element->isTrueDisabled()) {
        error_ = what + " is disabled";
        return false;
    }
    if (!Centre(element, name, x, y)) return false;
    // Covered: the view hit at the centre is neither the element's nor inside it.
    NSView* view = element->outermostView();
    NSWindow* window = view->window();
    // The centre goes back from display to screen coordinates and then to the window's base
    // coordinates for the hit test; any view inside the element's outermost view counts as the
    // element.
    NSPoint screen = hostmac::ScreenPointFromDisplay(hostmac::CurrentMachine().State<sim::Display>().Settings(), *x, *y);
    NSView* hit = window->contentView()->hitTest(window->convertScreenToBase(screen));
    if (!hit || !hit->isDescendantOf(view)) {
        error_ = what + " is covered";
        return false;
    }
    return true;
}

bool MacScriptedUser::Click(const std::u16string& name) {
    SUIBaseElement* element = Find(name);
    // Found by its label: the check box or radio button the label belongs to.
    if (element && dynamic_cast<SUIComplexButton*>(element->parent())) element = static_cast<SUIBaseElement*>(element->parent());
    int x = 0, y = 0;
    // A label replaced by its button is checked as the button, while messages still use the name
    // given.
    if (!element || !Usable(element, name, &x, &y)) return false;
    // A check box or radio button is clicked on its mark, which its label does not answer.
    if (auto* mark = dynamic_cast<SUIComplexButton*>(element); mark && mark->matrix() && mark->matrix()->window()) {
        NSView* view = mark->matrix();
        NSWindow* window = view->window();
        NSRect inWindow = view->convertRectToView(view->bounds(), nullptr);
        NSRect onScreen = NSOffsetRect(inWindow, window->frame().origin.x, window->frame().origin.y);
        sim::DisplayRect r = hostmac::DisplayRectFromScreen(hostmac::CurrentMachine().State<sim::Display>().Settings(), onScreen);
        x = r.left + r.Width() / 2;
        y = r.top + r.Height() / 2;
    }
    hostmac::CurrentMachine().State<sim::InputStream>().Click(x, y, sim::MouseButton::Left, kMacClickPauseMs);
    Settle();
    return true;
}

bool MacScriptedUser::MoveTo(const std::u16string& name) {
    SUIBaseElement* element = Find(name);
    int x = 0, y = 0;
    if (!element || !Usable(element, name, &x, &y)) return false;
    hostmac::CurrentMachine().State<sim::InputStream>().MoveTo(x, y);
    Settle();
    return true;
}

bool MacScriptedUser::Drag(const std::u16string& from, const std::u16string& to) {
    SUIBaseElement* source = Find(from);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The source must be usable, but the target needs only a centre, so a covered or disabled drop
    // target is still reached.
    if (!source || !Usable(source, from, &x0, &y0)) return false;
    SUIBaseElement* target = Find(to);
    if (!target || !Centre(target, to, &x1, &y1)) return false;
    sim::InputStream& input = hostmac::CurrentMachine().State<sim::InputStream>();
    input.MoveTo(x0, y0, kMacClickPauseMs);
    // From (0,0) to (80,40) in 8 steps the pointer passes (10,5), (20,10) and so on; at step 8 the
    // integer division lands exactly on the target.
    input.ButtonDown();
    // Steps like a hand's, so that drag tracking sees the pointer travel.
    for (int i = 1; i <= kMacDragSteps; ++i)
        input.MoveTo(x0 + (x1 - x0) * i / kMacDragSteps, y0 + (y1 - y0) * i / kMacDragSteps);
    input.ButtonUp();
    Settle();
    return true;
}

bool MacScriptedUser::TypeInto(const std::u16string& name, const std::u16string& text) {
    // The field is focused by clicking it, so the text goes wherever that click put the focus; a
    // failing Click leaves its own error_.
    if (!Click(name)) return false;
    hostmac::CurrentMachine().State<sim::InputStream>().Type(text);
    Settle();
    return true;
}

bool MacScriptedUser::Choose(const std::u16string& name, const std::u16string& text) {
    SUIBaseElement* element = Find(name);
    if (!element) return false;
    std::string what = "'" + SUIUtf8(name.c_str()) + "'";
    std::u16string kind = element->elementName();
    if (kind != u"DropDown" && kind != u"ListBox") {
        error_ = what + " is neither a drop-down nor a list box";
        return false;
    }
    // The choices as the control counts them: a drop-down's visible items, every row of a list.
    std::vector<SUIBaseElement*> choices;
    for (SUIElement* child : element->children()) {
        auto* item = static_cast<SUIBaseElement*>(child);
        if (kind == u"DropDown" && (!item->isVisible() || item->isCollapsed())) continue;
        if (kind == u"ListBox" && item->isCollapsed()) continue;
        choices.push_back(item);
    }
    int wanted = -1;
    // The first choice with exactly matching text is wanted; its index counts only the choices
    // kept above, so a hidden drop-down item ahead of it does not count.
    for (size_t i = 0; i < choices.size() && wanted < 0; ++i)
        if (choices[i]->text() == text) wanted = static_cast<int>(i);
    if (wanted < 0) {
        error_ = what + " has no choice '" + SUIUtf8(text.c_str()) + "'";
        return false;
    }
    int x = 0, y = 0;
    // Usability is checked only once the choice is known to exist, so a missing choice is reported
    // first.
    if (!Usable(element, name, &x, &y)) return false;
    sim::InputStream& input = hostmac::CurrentMachine().State<sim::InputStream>();
    if (kind == u"ListBox") {
        // A list box row is clicked at its own centre, which needs only to be on screen; the list
        // itself passed Usable.
        if (!Centre(choices[static_cast<size_t>(wanted)], text, &x, &y)) return false;
        input.Click(x, y, sim::MouseButton::Left, kMacClickPauseMs);
        Settle();
        return true;
    }
    // The menu opens with the selected item lit (none: Down lights the first).
    element->setFocus();
    Settle();
    int selected = element->intValueForProperty(u"SelectedIndex");
    // A SelectedIndex beyond the counted choices is treated as no selection.
    if (selected >= static_cast<int>(choices.size())) selected = -1;
    input.Key(kMacKeySpace);
    // Steps from the lit item to the wanted one: none selected and wanted 2 give 3 Downs (the
    // first lights index 0); selected 4 and wanted 1 give -3, so 3 Ups.
    int steps = selected < 0 ? wanted + 1 : wanted - selected;
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) input.Key(steps < 0 ? kMacKeyUp : kMacKeyDown);
    input.Key(kMacKeyReturn);
    Settle();
    return true;
}

void MacScriptedUser::Hold(int key, uint64_t milliseconds) {
    sim::Machine& machine = hostmac::CurrentMachine();
    // The key repeats at the rate the machine's keyboard settings give while held.
    machine.State<sim::InputStream>().Hold(key, milliseconds, machine.State<sim::Keyboard>().Repeat());
    Settle();
}

bool MacScriptedUser::Checked(const std::u16string& name) {
    SUIBaseElement* element = Find(name);
    // An element not found reads as false, with error_ set by Find.
    return element && element->boolValueForProperty(u"Checked");
}

bool MacScriptedUser::Selected(const std::u16string& name) {
    SUIBaseElement* element = Find(name);
    return element && element->boolValueForProperty(u"Selected");
}

int MacScriptedUser::SelectedIndex(const std::u16string& name) {
    SUIBaseElement* element = Find(name);
    // -1 when no element is found.
    return element ? element->intValueForProperty(u"SelectedIndex") : -1;
}

std::u16string MacScriptedUser::Text(const std::u16string& name) {
    SUIBaseElement* element = Find(name);
    // Empty when no element is found.
    return element ? element->stringValueForProperty(u"Text") : std::u16string();
}

void MacScriptedUser::Settle() {
    auto& input = hostmac::CurrentMachine().State<sim::InputStream>();
    // One run loop pass per turn while the input stream still holds events, at most 10000 turns,
    // then three more passes for work the last events set off; a stream still pending at the limit
    // ends the loop without an error.
    for (int i = 0; i < kMaxInputTurns && input.Pending() > 0; ++i)
        NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    for (int i = 0; i < kSettleTurns; ++i) NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
}

std::string MacScriptedUser::Dump() {
    std::string out;
    // One line per element, indented two spaces per depth: name, #id if any, left,top and
    // widthxheight, then hidden, disabled and collapsed flags; returning false leaves a collapsed
    // element's children out.
    VisitMacElements(root_, 0, [&](SUIBaseElement* element, int depth) {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += SUIUtf8(element->elementName());
        std::u16string id = element->elementId();
        if (!id.empty()) out += " #" + SUIUtf8(id.c_str());
        // A collapsed element takes no room, whatever frame its hidden view kept.
        sim::DisplayRect r = element->isCollapsed() ? sim::DisplayRect{} : ScreenRect(element);
        out += " " + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
               std::to_string(r.Height());
        if (!element->isTrueVisible()) out += " hidden";
        if (element->isTrueDisabled()) out += " disabled";
        if (element->isCollapsed()) out += " collapsed";
        out += "\n";
        return !element->isCollapsed();
    });
    return out;
}

}  // namespace scripted
