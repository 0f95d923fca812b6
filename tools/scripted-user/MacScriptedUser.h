#pragma once
// A scripted user of the Mac framework's windows. The Mac framework has no accessibility, so it
// finds an element through the root element: by its Id first, else by the text it shows. It
// refuses an element that is invisible, disabled or covered (the view hit at its centre is not the
// element's own), acts on its view's rectangle on the screen through the machine's input stream,
// and turns the main run loop until the stream is drained and what the input set off has run.
// Runs on the main thread (the thread of the run loop that routes the input).
//
// A failure leaves the reason in LastError(), naming the element.
#include <string>
#include <vector>

#include "host/mac/NSGeometry.h"
#include "host/sim/Display.h"

class SUIBaseElement;
class SUIElement;

namespace scripted {

class MacScriptedUser {
public:
    explicit MacScriptedUser(SUIBaseElement* root) : root_(root) {}
    // A tree the application holds by its public interface (every element is a base element).
    explicit MacScriptedUser(SUIElement* root);

    // The element of that Id, else the first (in tree order) whose text is that text; null with
    // LastError when none is.
    SUIBaseElement* Find(const std::u16string& name);
    // The element's border view in display pixels (top-down); empty without a view in a window.
    sim::DisplayRect ScreenRect(SUIBaseElement* element);
    // Clicks the element's centre, never as the second click of a double click (the clock moves
    // past the double-click time first); false (nothing done) when it is not there, invisible,
    // disabled or covered.
    bool Click(const std::u16string& name);
    // The pointer to the element's centre, as Click finds it.
    bool MoveTo(const std::u16string& name);
    // Presses on one element's centre, moves in steps to the other's and releases there, as a hand
    // would; the first must be usable as for Click, the second visible with a view on the screen.
    bool Drag(const std::u16string& from, const std::u16string& to);
    // Clicks the element, then types the text.
    bool TypeInto(const std::u16string& name, const std::u16string& text);
    bool Type(const std::u16string& name, const std::u16string& text) { return TypeInto(name, text); }
    // Chooses the item of a drop-down (through its menu, from the keyboard) or the row of a list
    // box (a click on it) whose text is that text; false when there is none or the element is
    // neither.
    bool Choose(const std::u16string& name, const std::u16string& text);
    // Holds a key (a virtual-key number) for that long while the keyboard repeats it.
    void Hold(int key, uint64_t milliseconds);
    // What a control holds: Checked and Selected as the element reads them, SelectedIndex (-1 for
    // none), Text; false / -1 / empty with LastError when there is no such element.
    bool Checked(const std::u16string& name);
    bool Selected(const std::u16string& name);
    int SelectedIndex(const std::u16string& name);
    std::u16string Text(const std::u16string& name);
    bool Expect(const std::u16string& name) { return Find(name) != nullptr; }
    // Turns the run loop until the input stream is empty and a few more turns have run.
    void Settle();
    // One line per element, indented by depth: "Type #Id x,y WxH [hidden] [disabled] [collapsed]",
    // the rectangle in display pixels (0,0 0x0 for a collapsed element, whose children are left
    // out).
    std::string Dump();
    const std::string& LastError() const { return error_; }

private:
    bool Usable(SUIBaseElement* element, const std::u16string& name, int* x, int* y);
    // The centre of a visible element's view on the screen, covered or not.
    bool Centre(SUIBaseElement* element, const std::u16string& name, int* x, int* y);

    SUIBaseElement* root_;
    std::string error_;
};

}  // namespace scripted
