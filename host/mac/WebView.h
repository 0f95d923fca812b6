#pragma once
// WebKit's WebView and WebFrame: a view that shows a page, loaded through its main frame.
// Kept from the platform: initWithFrame:frameName:groupName: (initWithFrame: passes nil names); a
// web view has one main frame for its life; loadRequest: on the main frame starts a load of the
// request's address (a request without one loads nothing) and the frame's address is the one last
// asked for; applicationNameForUserAgent (nil at first) is the name WebKit adds to its
// user-agent text; maintainsBackForwardList is YES until switched off.
// The stand-in's own: no page is fetched or shown. Each main-frame load is recorded on the
// machine with the application name the view had when it started (hostmac::WebLoads()), and the
// view draws a grey placeholder with the frame's address at its top-left corner.
// Not kept: the back-forward list itself (nothing goes back or forward), page content, sub-frames,
// delegates, scripting, the full user-agent text, preferences, printing.
#include "host/mac/types.h"

#include <functional>
#include <string>
#include <vector>

#include "host/mac/CFString.h"
#include "host/mac/CFURL.h"
#include "host/mac/NSURLRequest.h"
#include "host/mac/NSView.h"

class WebView;

class WebFrame : public NSObject {
public:
    void loadRequest(NSURLRequest* request);
    WebView* webView() const { return webView_; }
    // The address last loaded (nil before the first load).
    CFURLRef URL() const { return url_; }

private:
    friend class WebView;
    explicit WebFrame(WebView* view) : webView_(view) {}
    ~WebFrame() override;
    WebView* webView_;       // not retained: it owns the frame
    CFURLRef url_ = nullptr;  // retained
};

class WebView : public NSView {
public:
    // [[WebView alloc] initWithFrame:frameName:groupName:]: one reference, the caller's.
    WebView(NSRect frame, CFStringRef frameName, CFStringRef groupName);
    explicit WebView(NSRect frame) : WebView(frame, nullptr, nullptr) {}

    WebFrame* mainFrame() const { return mainFrame_; }
    CFStringRef groupName() const { return groupName_; }
    // The main frame's address as text (empty before the first load).
    std::string mainFrameURL() const { return hostmac::UrlText(mainFrame_->URL()); }

    void setApplicationNameForUserAgent(CFStringRef name);
    CFStringRef applicationNameForUserAgent() const { return applicationName_; }
    void setMaintainsBackForwardList(bool maintains) { maintainsBackForwardList_ = maintains; }
    bool maintainsBackForwardList() const { return maintainsBackForwardList_; }
    bool canGoBack() const { return false; }
    bool canGoForward() const { return false; }

    void drawRect(NSRect rect) override;

protected:
    ~WebView() override;

private:
    WebFrame* mainFrame_;                // owned
    CFStringRef frameName_ = nullptr;    // retained
    CFStringRef groupName_ = nullptr;    // retained
    CFStringRef applicationName_ = nullptr;  // retained
    bool maintainsBackForwardList_ = true;
};

namespace hostmac {

// One load of a web view's main frame.
struct WebLoad {
    std::string url;              // the address's text
    std::string applicationName;  // the view's applicationNameForUserAgent then (empty for nil)
};

// The main-frame loads of the current machine's web views, oldest first.
std::vector<WebLoad> WebLoads();
// Hears each main-frame load of the current machine as it starts, on the loading thread (empty:
// none); for tools that report loads as they happen.
void ObserveWebLoads(std::function<void(const WebLoad&)> observer);

}  // namespace hostmac
