#pragma once
// The web browser element's view: a WebKit web view with the framework's view helper, which loads
// a page only when it is given an address other than the last one it loaded (links followed
// inside the page do not count).
#include "host/mac/WebView.h"
#include "sui/mac/lib/util/SUIRef.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

class SNWebBrowser : public WebView, public SUIView {
public:
    // [[SNWebBrowser alloc] initWithFrame:frameName:groupName:]: one reference, the caller's.
    SNWebBrowser(NSRect frame, CFStringRef frameName, CFStringRef groupName);
    explicit SNWebBrowser(NSRect frame) : SNWebBrowser(frame, nullptr, nullptr) {}

    // Loads the address in the main frame unless it is the last one loaded (nil included).
    void goToURL(CFURLRef url);
    CFURLRef lastURLRequest() const { return lastURLRequest_.get(); }

    SUIViewHelper* viewHelper() const override { return helper_; }
    void drawRect(NSRect rect) override;
    void resetCursorRects() override;

protected:
    ~SNWebBrowser() override;

private:
    SUIViewHelper* helper_;  // retained
    SUIRef<NSURL> lastURLRequest_;
};
