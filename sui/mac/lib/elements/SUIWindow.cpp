#include "sui/mac/lib/elements/SUIWindow.h"

#include "host/mac/CFString.h"
#include "host/mac/NSColor.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/util/SUIStrings.h"

namespace {

NSColor* WindowElementBackground(SUIBaseElement* element) { return dynamic_cast<NSColor*>(element->valueForProperty(u"BackgroundColor")); }

// A new colour makes the window draw its content again: only when it is new.
void WindowElementSetBackground(NSWindow* window, NSColor* colour) {
    NSColor* current = window->backgroundColor();
    if (colour && current && current->isEqual(colour)) return;
    window->setBackgroundColor(colour);
}

}  // namespace

SUIWindow::~SUIWindow() {
    // The window outlives its delegate when someone else still holds it.
    if (NSWindow* window = ContentWindow(); window && window->delegate() == this) window->setDelegate(nullptr);
}

// The window without making it: the content view's, once the views exist.
NSWindow* SUIWindow::ContentWindow() const {
    NSView* content = outerContentView();
    return content ? content->window() : nullptr;
}

void SUIWindow::initializeView(NSView* view) {
    SUIBaseElement::initializeView(view);
    NSWindow* window = view ? view->window() : nullptr;
    if (!window) return;
    WindowElementSetBackground(window, WindowElementBackground(this));
    window->setDelegate(this);
}

void SUIWindow::updateView(NSView* view) {
    SUIBaseElement::updateView(view);
    NSWindow* window = view ? view->window() : nullptr;
    if (!window) return;
    WindowElementSetBackground(window, WindowElementBackground(this));
    std::u16string title = stringValueForProperty(u"Title");
    NSString* text = SUIMakeNSString(title);
    // The title bar is drawn again only for a new title.
    CFStringRef current = window->title();
    if (!current || current->Units() != title) window->setTitle(text);
}

bool SUIWindow::handlePropertyChanged(const char16_t* name) {
    bool answer = SUIBaseElement::handlePropertyChanged(name);
    if (std::u16string_view(name) == u"BackgroundColor" && childCount() > 0) {
        NSView* childView = static_cast<SUIBaseElement*>(childAtIndex(0))->outermostView();
        if (NSWindow* window = childView ? childView->window() : nullptr) WindowElementSetBackground(window, WindowElementBackground(this));
    }
    return answer;
}

NSSize SUIWindow::desiredContentSizeWithMax(NSSize) {
    if (childCount() == 0) return NSSize{};
    return static_cast<SUIBaseElement*>(childAtIndex(0))->elementSize();
}

bool SUIWindow::windowShouldClose(NSWindow*) {
    SUIHost* asked = host();
    return asked ? asked->windowElementShouldClose(this) : true;
}
