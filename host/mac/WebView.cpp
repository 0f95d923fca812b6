/*
 * Records each main-frame load of a WebView on the current machine and draws a grey placeholder
 * page that shows the frame's address. WebFrame::loadRequest keeps the request's URL and appends a
 * WebLoad to the machine's WebLoadLog under its mutex. The WebLoad holds the address text and the
 * view's application name at that moment. The frame then passes the load to the observer outside
 * the lock and marks the view for display. WebView::drawRect fills the bounds with grey and draws
 * the address into the context's surface through the raster glyph path. WebLoads and
 * ObserveWebLoads read and set the same log.
 */
#include "host/mac/WebView.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "host/mac/CGContext.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/world.h"
#include "host/raster/Font.h"
#include "host/raster/Region.h"
#include "host/raster/Surface.h"
#include "host/sim/Display.h"

namespace {

// The main-frame loads of one machine.
struct WebLoadLog {
    // Guards both loads and observer, since loads may start on any thread that runs a frame.
    std::mutex mutex;
    // Grows by one entry per accepted load and is never trimmed.
    std::vector<hostmac::WebLoad> loads;
    std::function<void(const hostmac::WebLoad&)> observer;
};

// The placeholder: a grey page with the address in dark grey, 4 points in from the top-left corner.
constexpr CGFloat kWebPlaceholderGrey = 0.82, kWebPlaceholderInset = 4;
constexpr int kWebPlaceholderFontSize = 12;

// Returns the same pointer with one more reference; null passes through untouched.
CFStringRef WebViewRetained(CFStringRef text) {
    if (text) text->retain();
    return text;
}

void WebViewRelease(CFStringRef text) {
    if (text) text->release();
}

// Draws the text with its first line's top-left at a point of user space, clipped to the view's
// part of the current clip (glyphs go straight to the context's pixels: the context draws no text).
void WebViewDrawAddress(CGContextRef port, NSRect bounds, const std::string& address) {
    // Nothing is drawn without a pixel surface behind the context, or for an empty address (before
    // the first load).
    std::shared_ptr<raster::Surface> surface = hostmac::ContextSurface(port);
    if (!surface || address.empty()) return;
    sim::DisplaySettings display = hostmac::CurrentMachine().State<sim::Display>().Settings();
    // The face follows the display's font mode and is opened again on each draw.
    std::shared_ptr<raster::Font> font = display.fontMode == sim::FontMode::Fixed
                                             ? raster::FixedFont(kWebPlaceholderFontSize, false)
                                             : raster::OpenFontFile(display.fontFolder + "/DejaVuSans.ttf", kWebPlaceholderFontSize, false, nullptr);
    if (!font) return;
    // view places the text against the whole bounds; shown, the clipped part, limits which pixels
    // the glyphs may touch.
    raster::Rect view = hostmac::DeviceRect(port, bounds), shown = hostmac::ClippedDeviceRect(port, bounds);
    if (shown.Empty()) return;
    CFStringRef text = hostmac::MakeString(address);
    std::u32string points = raster::CodePoints(text->Units());
    text->release();
    // The baseline sits an ascent below the inset corner: with view.top 100 and ascent 10, the
    // first line's baseline lands at row 114.
    raster::DrawGlyphRun(*surface, raster::Region(shown), *font, view.left + static_cast<int>(kWebPlaceholderInset),
                         view.top + static_cast<int>(kWebPlaceholderInset) + font->Metrics().ascent, points, nullptr,
                         raster::MakePixel(0xFF, 0x40, 0x40, 0x40), raster::MaskMode::Over);
}

}  // namespace

WebFrame::~WebFrame() {
    if (url_) url_->release();
}

void WebFrame::loadRequest(NSURLRequest* request) {
    CFURLRef url = request ? request->URL() : nullptr;
    if (!url) return;
    // The new URL is retained before the old one is released, so loading the same URL object again
    // does not free it.
    url->retain();
    if (url_) url_->release();
    url_ = url;
    WebLoadLog& log = hostmac::CurrentMachine().State<WebLoadLog>();
    CFStringRef name = webView_->applicationNameForUserAgent();
    hostmac::WebLoad load{hostmac::UrlText(url), name ? hostmac::Utf8(name) : std::string()};
    std::function<void(const hostmac::WebLoad&)> observer;
    {
        std::lock_guard lock(log.mutex);
        log.loads.push_back(load);
        observer = log.observer;
    }
    if (observer) observer(load);  // outside the lock: the observer may ask for the loads
    // Redraw so the placeholder shows the new address.
    webView_->setNeedsDisplay(true);
}

WebView::WebView(NSRect frame, CFStringRef frameName, CFStringRef groupName)
    : NSView(frame), mainFrame_(new WebFrame(this)), frameName_(WebViewRetained(frameName)), groupName_(WebViewRetained(groupName)) {}

WebView::~WebView() {
    mainFrame_->release();
    WebViewRelease(frameName_);
    WebViewRelease(groupName_);
    WebViewRelease(applicationName_);
}

void WebView::setApplicationNameForUserAgent(CFStringRef name) {
    // Retain first, then release: setting the same string again keeps it alive.
    name = WebViewRetained(name);
    WebViewRelease(applicationName_);
    applicationName_ = name;
}

void WebView::drawRect(NSRect rect) {
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (!context) return;
    CGContextRef port = context->graphicsPort();
    // The saved state is restored at the end, so the clip and the grey fill do not leak into later
    // drawing.
    CGContextSaveGState(port);
    CGContextClipToRect(port, rect);
    CGContextSetRGBFillColor(port, kWebPlaceholderGrey, kWebPlaceholderGrey, kWebPlaceholderGrey, 1);
    CGContextFillRect(port, bounds());
    WebViewDrawAddress(port, bounds(), mainFrameURL());
    CGContextRestoreGState(port);
}

std::vector<hostmac::WebLoad> hostmac::WebLoads() {
    WebLoadLog& log = CurrentMachine().State<WebLoadLog>();
    std::lock_guard lock(log.mutex);
    return log.loads;
}

void hostmac::ObserveWebLoads(std::function<void(const WebLoad&)> observer) {
    WebLoadLog& log = CurrentMachine().State<WebLoadLog>();
    std::lock_guard lock(log.mutex);
    log.observer = std::move(observer);
}
