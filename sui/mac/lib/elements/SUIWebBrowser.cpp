/*
 * The WebBrowser element's implementation. The factory makes an SNWebBrowser. initializeView
 * switches off its back/forward list. Each updateView first sets the application name for the user
 * agent, then asks the view to go to the address parsed from Url.
 */
#include "sui/mac/lib/elements/SUIWebBrowser.h"

#include "host/mac/CFURL.h"
#include "sui/mac/lib/views/SNWebBrowser.h"
#include "sui/mac/lib/util/SUIStrings.h"

namespace {

NSView* MakeWebBrowserView(NSRect frame) { return new SNWebBrowser(frame); }

}  // namespace

SUIDefaults* SUIWebBrowser::elementDefaults() const {
    static SUIDefaults* defaults = [] {
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys(
            {{u"", u"Url"}, {u"", u"UserAgent"}, {u"true", u"HasScrollBars"}, {u"true", u"CanSelectContent"}});
        made->setName(u"WebBrowser");
        return made;
    }();
    return defaults;
}

SUIBaseElement::ViewFactory SUIWebBrowser::viewClass() const { return &MakeWebBrowserView; }

void SUIWebBrowser::initializeView(NSView* view) {
    SUIBaseElement::initializeView(view);
    // A view of another class is left as the base set it up.
    if (auto* browser = dynamic_cast<SNWebBrowser*>(view)) browser->setMaintainsBackForwardList(false);
}

void SUIWebBrowser::updateView(NSView* view) {
    SUIBaseElement::updateView(view);
    auto* browser = dynamic_cast<SNWebBrowser*>(view);
    if (!browser) return;
    // The name goes first, so that the first page's request already carries it.
    browser->setApplicationNameForUserAgent(SUIMakeNSString(stringValueForProperty(u"UserAgent")));
    // Text that is no absolute address gives no address (nil), which loads nothing.
    CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, SUIMakeNSString(stringValueForProperty(u"Url")), nullptr);
    // goToURL is called on every update, with the parsed address or nil.
    browser->goToURL(url);
    // CFURLCreateWithString follows the Create rule, so the URL is released here once the view has
    // had it.
    if (url) CFRelease(url);
}
