/*
 * Drawing and cursor rectangles go helper first, then the web view; goToURL filters repeated
 * addresses.
 */
#include "sui/mac/lib/views/SNWebBrowser.h"

SNWebBrowser::SNWebBrowser(NSRect frame, CFStringRef frameName, CFStringRef groupName)
    : WebView(frame, frameName, groupName), helper_(new SUIViewHelper(this)) {}

SNWebBrowser::~SNWebBrowser() { helper_->release(); }

void SNWebBrowser::goToURL(CFURLRef url) {
    const NSURL* last = lastURLRequest_.get();
    // Pointer equality covers nil given twice and the same object, and isEqual compares two
    // different objects.
    if (last == url || (last && url && last->isEqual(url))) return;
    mainFrame()->loadRequest(NSURLRequest::requestWithURL(url));
    // The address is recorded after the request is sent; only addresses passed here are kept.
    lastURLRequest_ = const_cast<NSURL*>(url);
}

void SNWebBrowser::drawRect(NSRect rect) {
    helper_->drawRect(rect);
    WebView::drawRect(rect);
}

void SNWebBrowser::resetCursorRects() {
    helper_->resetCursorRects();
    WebView::resetCursorRects();
}
