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

namespace scripted {

class MacScriptedUser {
public:
    explicit MacScriptedUser(SUIBaseElement* root) : root_(root) {}

    // The element of that Id, else the first (in tree order) whose text is that text; null with
    // LastError when none is.
    SUIBaseElement* Find(const std::u16string& name);
    // The element's border view in display pixels (top-down); empty without a view in a window.
    sim::DisplayRect ScreenRect(SUIBaseElement* element);
    // Clicks the element's centre; false (nothing done) when it is not there, invisible, disabled
    // or covered.
    bool Click(const std::u16string& name);
    // Clicks the element, then types the text.
    bool TypeInto(const std::u16string& name, const std::u16string& text);
    bool Expect(const std::u16string& name) { return Find(name) != nullptr; }
    // Turns the run loop until the input stream is empty and a few more turns have run.
    void Settle();
    // One line per element, indented by depth: "Type #Id x,y WxH [hidden] [disabled] [collapsed]",
    // the rectangle in display pixels.
    std::string Dump();
    const std::string& LastError() const { return error_; }

private:
    bool Usable(SUIBaseElement* element, const std::u16string& name, int* x, int* y);

    SUIBaseElement* root_;
    std::string error_;
};

}  // namespace scripted
