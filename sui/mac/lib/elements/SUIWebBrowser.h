#pragma once
// "WebBrowser": the page at Url in a WebKit web view (SNWebBrowser) that keeps no history. The page
// loads at the first view update and again whenever an update finds another address; UserAgent is
// the application name WebKit adds to its user-agent text. It takes all the space it is offered.
// HasScrollBars and CanSelectContent have their defaults but the Mac does not read them.
#include "sui/mac/lib/elements/SUIBaseElement.h"

class SUIWebBrowser : public SUIBaseElement {
public:
    const char16_t* elementName() const override { return u"WebBrowser"; }
    SUIDefaults* elementDefaults() const override;
    ViewFactory viewClass() const override;
    void initializeView(NSView* view) override;
    void updateView(NSView* view) override;
    NSSize desiredContentSizeWithMax(NSSize size) override { return size; }
};
