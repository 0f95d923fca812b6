/*
 * Builds and runs a modal sheet over the wizard window. Construction loads a prompt's markup
 * through a parser, re-parents its children into a frame built in code, picks a default button and
 * wraps the view in a borderless panel. show disables the wizard's tree, runs one layout pass and
 * enters the modal loop in start. The loop returns when end calls stopModal, which happens from
 * finishWithElementHit, abortSheet or the destructor. Two file-level pointers are shared state:
 * the installed application, and the sheet currently inside runSheet.
 */
#include "apps/mac/Darwin/Source/Application/CorvaneConnectSheet.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/mac/NSApplication.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSView.h"
#include "host/mac/Processes.h"
#include "sui/mac/lib/util/SUIRef.h"
#include "setup/engine/SetupLog.h"

namespace {

// The application installed by the innermost live CorvaneConnectSheetApplicationScope, or null
// when none is installed.
CorvaneConnectSheetApplication* sheetApplication = nullptr;
// The sheet inside runSheet (main thread only).
CorvaneConnectSheet* sheetRunning = nullptr;

// Gives an empty string for a null element or an element without a name, so callers can compare
// the result without null checks.
std::u16string SheetName(SUIElement* element) {
    const char16_t* name = element ? element->elementName() : nullptr;
    return name ? name : u"";
}

// A new element of the parser's classes with the properties given (one reference).
SUIElement* SheetMakeElement(SUIParser* parser, const char16_t* name,
                             std::initializer_list<std::pair<const char16_t*, const char16_t*>> properties) {
    SUIElement* element = parser->createElement(name);
    if (!element) return nullptr;
    for (const auto& [property, value] : properties) element->setValueForProperty(value, property);
    return element;
}

// Moves a child from one parent to another, keeping it alive between the two.
void SheetMoveChild(SUIElement* child, SUIElement* from, SUIElement* to) {
    SUIRef<SUIElement> keep(child);
    from->removeChild(child);
    if (to) to->addChild(child);
}

// The window an element tree is shown in: a window element's own, else the one its view is in.
NSWindow* SheetWindowOfTree(SUIElement* element) {
    SUIElement* root = element ? element->root() : nullptr;
    if (!root) return nullptr;
    if (NSWindow* own = root->window()) return own;
    NSView* view = root->view();
    return view ? view->window() : nullptr;
}

// Formats "<kind: pointer>" for the log lines. snprintf truncates anything longer than the 64-byte
// buffer instead of overflowing it.
std::string SheetDescription(const NSObject* object, const char* kind) {
    char text[64];
    std::snprintf(text, sizeof text, "<%s: %p>", kind, static_cast<const void*>(object));
    return text;
}

// A POSIX path such as "/x/y.sui", or an empty string for a null URL. The copied CFString follows
// the Copy rule, so it is released here once converted.
Sxi::String SheetUrlPath(CFURLRef url) {
    if (!url) return {};
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    Sxi::String text = Sxi::String::FromCFString(path);
    if (path) CFRelease(path);
    return text;
}

// The button a prompt gives the first focus, which the Windows pop-up answers Enter with: in a
// sheet it is the default button, drawn as such and clicked by Return. Depth first, or null.
SUIElement* SheetFirstFocusButton(SUIElement* element) {
    // Pre-order search that tests each child before descending into it; the element passed in is
    // never tested itself.
    for (SUIElement* child : element->children()) {
        if (SheetName(child) == u"Button" && child->boolValueForProperty(u"HasInitialFocus")) return child;
        if (SUIElement* found = SheetFirstFocusButton(child)) return found;
    }
    return nullptr;
}

// The last component of a file URL's path (the text after the last "/").
std::u16string SheetFileName(CFURLRef url) {
    const Sxi::String text = SheetUrlPath(url);
    // For a null or pathless URL the path is empty, and rfind then yields npos, so the result is
    // empty.
    const std::u16string path = text.Length() > 0 ? std::u16string(text.Units(), static_cast<size_t>(text.Length())) : u"";
    const size_t slash = path.rfind(u'/');
    // For "/a/b/ViewEula.sui" this answers "ViewEula.sui"; a path without a slash is answered
    // whole.
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The default button of a prompt that gives no button the first focus, by its file: the licence's
// "I accept", which a Mac person confirms with Return. Null for any other prompt.
const char16_t* SheetDefaultOfPrompt(CFURLRef content) {
    return SheetFileName(content) == u"ViewEula.sui" ? u"Ok" : nullptr;
}

// Widens the ASCII digits (and a leading '-') one char at a time; for example, 780 becomes u"780".
std::u16string SheetDecimal(long value) {
    std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

// Saves the outer installation so that nested scopes restore one another in reverse order when
// they are destroyed.
CorvaneConnectSheetApplicationScope::CorvaneConnectSheetApplicationScope(CorvaneConnectSheetApplication* application)
    : previous_(sheetApplication) {
    sheetApplication = application;
}

CorvaneConnectSheetApplicationScope::~CorvaneConnectSheetApplicationScope() { sheetApplication = previous_; }

CorvaneConnectSheetApplication* CorvaneConnectSheetApplicationScope::Current() { return sheetApplication; }

CorvaneConnectSheet* CorvaneConnectSheet::initWithContent(CFURLRef content, CFURLRef templateUrl, CFURLRef background,
                                                          SUIHost* host, SUIElement* elementToDisable, SUIParser* parser) {
    // No layout pass is scheduled while the tree is built.
    updateRunLoops_.push_back(NSRunLoop::currentRunLoop());
    host_ = host;
    disableElement_ = elementToDisable;
    // With no parser given, the sheet makes one with itself as host, so the elements it reads call
    // back into this object's SUIHost methods.
    if (!parser) parser = SUIParser::parserWithHost(this);
    parser_ = parser;
    // Retained whether it was passed in or made here; the destructor balances this with its
    // autorelease.
    parser_->retain();

    sheetElement_ = SheetMakeElement(parser_, u"OverlapPanel",
                                     {{u"Id", u"SheetElement"},
                                      {u"FillVertical", u"true"},
                                      {u"FillHorizontal", u"true"},
                                      {u"HorizontalAlignment", u"Center"},
                                      {u"VerticalAlignment", u"Center"},
                                      {u"BackgroundColor", u"Clear"}});
    // release drops the caller's only reference. The destructor's end() does nothing, because
    // loaded_ is still false.
    if (!sheetElement_) {
        SetupLog(0, "The sheet's frame could not be made");
        release();
        return nullptr;
    }
    if (background) {
        // The background is named by its file name, for example "popup.background.png", which
        // becomes the image's ImageId.
        const std::u16string name = SheetFileName(background);
        // SheetMakeElement hands back one reference; Adopt takes it over, so the frame's addChild
        // holds the only lasting one.
        SUIRef<SUIElement> image = SUIRef<SUIElement>::Adopt(SheetMakeElement(parser_, u"Image",
                                                                              {{u"Id", u"SheetBackground"},
                                                                               {u"FillHorizontal", u"true"},
                                                                               {u"FillVertical", u"true"},
                                                                               {u"HorizontalStretchMode", u"NineGrid"},
                                                                               {u"VerticalStretchMode", u"NineGrid"},
                                                                               {u"ImageId", name.c_str()}}));
        if (image) sheetElement_->addChild(image.get());
    }
    SUIRef<SUIElement> contentPanel = SUIRef<SUIElement>::Adopt(SheetMakeElement(parser_, u"VerticalPanel",
                                                                                  {{u"Id", u"SheetContent"},
                                                                                   {u"FillVertical", u"true"},
                                                                                   {u"FillHorizontal", u"true"},
                                                                                   {u"HorizontalAlignment", u"Center"},
                                                                                   {u"VerticalAlignment", u"Center"},
                                                                                   {u"PaddingLeft", u"24"},
                                                                                   {u"PaddingRight", u"24"},
                                                                                   {u"PaddingBottom", u"20"},
                                                                                   {u"PaddingTop", u"30"},
                                                                                   {u"MinWidth", u"300"},
                                                                                   {u"MinHeight", u"200"}}));
    // The content panel inherits the frame's LayoutDirection. LimitToWindow caps the frame at the
    // wizard window's size while it is still being built.
    if (contentPanel) contentPanel->takePropertyFromElement(u"LayoutDirection", sheetElement_);
    LimitToWindow();
    if (contentPanel) sheetElement_->addChild(contentPanel.get());

    SUIRef<SUIElement> vertical = SUIRef<SUIElement>::Adopt(SheetMakeElement(parser_, u"VerticalPanel",
                                                                             {{u"Id", u"SheetVertical"},
                                                                              {u"FillVertical", u"true"},
                                                                              {u"FillHorizontal", u"true"},
                                                                              {u"HorizontalAlignment", u"Center"},
                                                                              {u"VerticalAlignment", u"Center"}}));
    SUIRef<SUIElement> buttonRow = SUIRef<SUIElement>::Adopt(SheetMakeElement(parser_, u"HorizontalPanel",
                                                                              {{u"Id", u"SheetHorizontal"},
                                                                               {u"FillHorizontal", u"true"},
                                                                               {u"HorizontalAlignment", u"Right"},
                                                                               {u"VerticalAlignment", u"Bottom"}}));

    // The parser keeps only the last file it read: the content stays ours while the template is read.
    SUIRef<SUIElement> loaded(content ? parser_->loadFile(content) : nullptr);
    if (!loaded) {
        // Without its content the sheet has no control that could close it: it is never shown.
        SetupLog(0, "Sheet content '%1' could not be loaded; the sheet is not shown", SheetUrlPath(content));
        release();
        return nullptr;
    }
    // The template's text colours and fonts are copied onto the content panel. The paddings of its
    // PopupContainer replace the 24/24/30/20 set above. Only a template that loads has any effect.
    if (templateUrl && contentPanel) {
        if (SUIElement* frameRoot = parser_->loadFile(templateUrl)) {
            for (const char16_t* name : {u"TextColor", u"HighlightedTextColor", u"DisabledTextColor", u"FontName", u"FontSize"})
                contentPanel->takePropertyFromElement(name, frameRoot);
            if (SUIElement* popup = frameRoot->findElementWithId(u"PopupContainer"))
                for (const char16_t* name : {u"PaddingLeft", u"PaddingRight", u"PaddingTop", u"PaddingBottom"})
                    contentPanel->takePropertyFromElement(name, popup);
        }
    }
    // In a SableDialog, Buttons go to the right-aligned bottom row and everything else goes to the
    // vertical panel. A Window moves all of its children to the vertical panel and gets no button
    // row. Any other root is added whole.
    std::u16string kind = SheetName(loaded.get());
    if (kind == u"SableDialog" || kind == u"Window") {
        // Children are removed while this loop runs; it iterates over the list that children()
        // returns, as the loop in show does.
        for (SUIElement* child : loaded->children()) {
            bool button = kind == u"SableDialog" && SheetName(child) == u"Button";
            SheetMoveChild(child, loaded.get(), button ? buttonRow.get() : vertical.get());
        }
        if (contentPanel && vertical) contentPanel->addChild(vertical.get());
        if (contentPanel && buttonRow && kind == u"SableDialog") contentPanel->addChild(buttonRow.get());
    } else if (contentPanel) {
        contentPanel->addChild(loaded.get());
    }

    // A prompt that names its own default button keeps it.
    if (!sheetElement_->findDefaultButton()) {
        // Fallback order: the first-focus Button found depth first, then the licence's "Ok" found
        // by the content's file name.
        SUIElement* button = SheetFirstFocusButton(sheetElement_);
        if (!button)
            if (const char16_t* id = SheetDefaultOfPrompt(content)) button = sheetElement_->findElementWithId(id);
        if (button) button->setValueForProperty(u"true", u"IsDefaultButton");
    }

    // The panel starts at the view's size as built, at origin 0,0. updateSUINow later resizes it
    // to the laid-out view.
    NSView* view = sheetElement_->view();
    NSSize size = view ? view->frame().size : NSSize{};
    panel_ = new CorvaneConnectSheetPanel(NSMakeRect(0, 0, size.width, size.height), NSBorderlessWindowMask,
                                          NSBackingStoreBuffered, true);
    if (view) panel_->setContentView(view);
    panel_->setFloatingPanel(true);
    panel_->setAcceptsMouseMovedEvents(true);
    panel_->setBackgroundColor(NSColor::clearColor());

    // Removes the entry pushed at the start, so that scheduleUpdate can queue layout passes on
    // this run loop again.
    updateRunLoops_.erase(std::remove(updateRunLoops_.begin(), updateRunLoops_.end(), NSRunLoop::currentRunLoop()),
                          updateRunLoops_.end());
    loaded_ = false;
    return this;
}

// Needs an installed application. A missing frame or background is passed on as nil, but missing
// content ends construction with a release and null.
CorvaneConnectSheet* CorvaneConnectSheet::initWithContentFileName(const Sxi::String& name) {
    CorvaneConnectSheetApplication* application = CorvaneConnectSheetApplicationScope::Current();
    if (!application) {
        SetupLog(0, "Sheet '%1' asked for with no application to host it", name);
        release();
        return nullptr;
    }
    CFURLRef content = application->SheetResource(name, Sxi::String());
    CFURLRef frame = application->SheetResource(Sxi::String(u"SableDialogFrame"), Sxi::String(u"sui"));
    CFURLRef background = application->SheetResource(Sxi::String(u"popup.background"), Sxi::String(u"png"));
    if (!content) {
        SetupLog(0, "Sheet content '%1' was not found; the sheet is not shown", name);
        release();
        return nullptr;
    }
    return initWithContent(content, frame, background, application->SheetHost(), application->SheetElementToDisable(),
                           nullptr);
}

// end() stops the modal loop only when one is running. The element tree and the parser are
// autoreleased, so they live until the current pool drains.
CorvaneConnectSheet::~CorvaneConnectSheet() {
    end();
    if (panel_) {
        NSApplication::sharedApplication()->endSheet(panel_);
        panel_->orderOut();
        panel_->release();
    }
    if (sheetElement_) sheetElement_->autorelease();
    if (returnValue_) returnValue_->release();
    if (parser_) parser_->autorelease();
}

// The local reference keeps the sheet alive through the modal loop. The outer running sheet is
// restored afterwards, so nested runs unwind correctly. show() returns only after stopModal.
NSObject* CorvaneConnectSheet::runSheet() {
    SUIRef<CorvaneConnectSheet> keep(this);
    CorvaneConnectSheet* outer = sheetRunning;
    sheetRunning = this;
    show();
    sheetRunning = outer;
    return returnValue();
}

// Retain plus autorelease hands the caller a value that outlives the sheet's release until the
// pool drains.
NSObject* CorvaneConnectSheet::returnValue() const {
    if (!returnValue_) return nullptr;
    returnValue_->retain();
    return returnValue_->autorelease();
}

void CorvaneConnectSheet::LimitToWindow() {
    NSWindow* window = SheetWindowOfTree(disableElement_);
    const NSRect frame = window ? window->frame() : NSRect{};
    // A window 800 by 600 gives MaxWidth 780 and MaxHeight 590. With no window, or a zero size,
    // nothing is changed.
    if (frame.size.width <= 0 || frame.size.height <= 0) return;
    const long width = static_cast<long>(frame.size.width) - 20, height = static_cast<long>(frame.size.height) - 10;
    // Each property is written only when it differs, which avoids a needless property change on
    // every show.
    if (sheetElement_->intValueForProperty(u"MaxWidth") != width)
        sheetElement_->setValueForProperty(SheetDecimal(width).c_str(), u"MaxWidth");
    if (sheetElement_->intValueForProperty(u"MaxHeight") != height)
        sheetElement_->setValueForProperty(SheetDecimal(height).c_str(), u"MaxHeight");
}

void CorvaneConnectSheet::show() {
    // The window may have changed since the sheet was built (the gallery builds a state's sheet
    // before it shows the state's page): the sheet is never larger than the window it lies on.
    LimitToWindow();
    if (SUIElement* disable = disableElement_) {
        if (SUIElement* layer = disable->findElementWithId(u"PopupLayer")) {
            layer->setValueForProperty(u"false", u"Collapsed");
            // The wizard stays in sight under its sheet, as a Mac window does under a sheet: the
            // layer still lies over the wizard, but no longer covers it with its colour.
            layer->setValueForProperty(u"Clear", u"BackgroundColor");
            // Only the first OverlapPanel child of the layer is removed.
            for (SUIElement* child : layer->children()) {  // a copy of the list
                if (SheetName(child) != u"OverlapPanel") continue;
                layer->removeChild(child);
                break;
            }
        }
        disable->setValueForProperty(u"true", u"Disabled");
        disable->updateLayoutAll();
        if (NSWindow* window = SheetWindowOfTree(disable)) window->display();
    }
    // updateSUINow lays out only while loaded_ is true. The flag is cleared again right after,
    // because start returns early while it is set.
    loaded_ = true;
    updateSUINow();
    loaded_ = false;
    start();
}

// Takes the panel away and re-enables the wizard. It leaves loaded_, the modal loop and the
// PopupLayer as they are.
void CorvaneConnectSheet::hide() {
    if (panel_) panel_->orderOut();
    if (SUIElement* disable = disableElement_) {
        disable->setValueForProperty(u"false", u"Disabled");
        disable->updateLayoutAll();
    }
}

// Ends the modal loop without asking the kind for a value, so the previous return value stays. The
// wizard's tree is left as it is.
void CorvaneConnectSheet::abortSheet() {
    if (panel_) panel_->orderOut();
    end();
}

void CorvaneConnectSheet::abortRunningSheet() {
    CorvaneConnectSheet* sheet = sheetRunning;
    if (!sheet) return;
    // A Cancel element is finished directly, bypassing shouldControlHitCloseSheet, so every kind
    // closes. The kind's answer for Cancel becomes the return value; a CancelSheet, for instance,
    // answers false.
    SUIElement* cancel = sheet->sheetElement_ ? sheet->sheetElement_->findElementWithId(u"Cancel") : nullptr;
    if (cancel)
        sheet->finishWithElementHit(cancel);
    else
        sheet->abortSheet();
}

CorvaneConnectSheet* CorvaneConnectSheet::runningSheet() { return sheetRunning; }

// The base kind closes on no control and answers nil, so a plain sheet ends only through an abort.
NSObject* CorvaneConnectSheet::sheetFinishedByControlHit(SUIElement* element) {
    (void)element;
    return nullptr;
}

bool CorvaneConnectSheet::shouldControlHitCloseSheet(SUIElement* element) {
    (void)element;
    return false;
}

void CorvaneConnectSheet::start() {
    ProcessSerialNumber self{};
    // The process is brought to the front even when the method returns early below.
    if (GetCurrentProcess(&self) == noErr) SetFrontProcess(&self);
    if (loaded_ || !panel_) return;
    NSWindow* parent = SheetWindowOfTree(disableElement_);
    SetupLog(2, "disableElement root window: %1", parent ? SheetDescription(parent, "NSWindow").c_str() : "(null)");
    // Whoever drops the last reference while the modal loop runs (the gallery moving on) must not
    // pull the sheet from under it.
    SUIRef<CorvaneConnectSheet> keep(this);
    NSApplication* application = NSApplication::sharedApplication();
    application->beginSheet(panel_, parent, [this](NSWindow*, NSInteger) { sheetDidEnd(); });
    panel_->makeKeyAndOrderFront();
    // Set before the loop starts, so that an end() called from inside the loop can stop it.
    loaded_ = true;
    // Blocks here until end() calls stopModal.
    application->runModalForWindow(panel_);
}

// loaded_ makes repeat calls harmless: only the first call after start stops the loop and ends the
// sheet.
void CorvaneConnectSheet::end() {
    if (!loaded_) return;
    loaded_ = false;
    NSApplication* application = NSApplication::sharedApplication();
    application->stopModal();
    if (panel_) application->endSheet(panel_);
}

void CorvaneConnectSheet::sheetDidEnd() {
    SetupLog(2, "%1 in %2 did end", SheetDescription(panel_, "CorvaneConnectSheetPanel").c_str(),
               SheetDescription(this, "CorvaneConnectSheet").c_str());
}

// Order of steps: the panel goes away, the loop stops, and the wizard is re-enabled with its
// PopupLayer collapsed; only then is the kind asked for its answer. The new value is retained
// before the old one is released, so an identical object survives.
void CorvaneConnectSheet::finishWithElementHit(SUIElement* element) {
    SUIRef<SUIElement> keep(element);
    if (panel_) panel_->orderOut();
    end();
    if (SUIElement* disable = disableElement_) {
        if (SUIElement* layer = disable->findElementWithId(u"PopupLayer")) layer->setValueForProperty(u"true", u"Collapsed");
        disable->setValueForProperty(u"false", u"Disabled");
        disable->updateLayoutAll();
    }
    NSObject* value = sheetFinishedByControlHit(element);
    if (value) value->retain();
    if (returnValue_) returnValue_->release();
    returnValue_ = value;
}

// Subclasses that override controlHit call this base version to get the default handling.
void CorvaneConnectSheet::controlHit(SUIElement* element) { HandleControlHit(element); }

void CorvaneConnectSheet::HandleControlHit(SUIElement* element) {
    if (!element) return;
    std::u16string kind = SheetName(element);
    // When the wizard handles a Button or HyperLink hit, the sheet neither closes nor forwards it,
    // even if its kind would close on it.
    if (kind == u"Button" || kind == u"HyperLink") {
        CorvaneConnectSheetApplication* application = CorvaneConnectSheetApplicationScope::Current();
        if (application && application->RouteSheetButton(element)) return;
    }
    if (shouldControlHitCloseSheet(element))
        finishWithElementHit(element);
    else if (host_)
        host_->controlHit(element);
}

void CorvaneConnectSheet::updateSUINow() {
    NSRunLoop* current = NSRunLoop::currentRunLoop();
    // The entry is cleared before the early returns, so that a later scheduleUpdate can always
    // queue a new pass.
    updateRunLoops_.erase(std::remove(updateRunLoops_.begin(), updateRunLoops_.end(), current), updateRunLoops_.end());
    if (!loaded_ || !sheetElement_) return;
    sheetElement_->updateLayoutAll();
    NSView* view = sheetElement_->view();
    if (!panel_ || !view) return;
    NSSize size = view->frame().size;
    // For example, an old frame at y 200 with height 300 and a new height of 250 gives y 250,
    // which keeps the top at 500.
    NSRect old = panel_->frame();
    // Keeps the left and top edges where they are (frames are y-up).
    panel_->setFrame(NSMakeRect(old.origin.x, old.origin.y + old.size.height - size.height, size.width, size.height), true);
}

void CorvaneConnectSheet::scheduleUpdate() {
    NSRunLoop* current = NSRunLoop::currentRunLoop();
    // At most one pass is pending per run loop; a repeat request before the pass runs is ignored.
    if (std::find(updateRunLoops_.begin(), updateRunLoops_.end(), current) != updateRunLoops_.end()) return;
    updateRunLoops_.push_back(current);
    // In the common modes, so that the pass also comes inside the sheet's own modal loop.
    performSelectorAfterDelay(this, [this] { updateSUINow(); }, 0, {kCFRunLoopCommonModes});
}

// The sheet never vetoes a window element's closing.
bool CorvaneConnectSheet::windowElementShouldClose(SUIElement* window) {
    (void)window;
    return true;
}

// The host callbacks below forward to host_. Without a host they answer the neutral defaults:
// focus and keystrokes unhandled, text changes allowed, and nil for bindings and resources.
bool CorvaneConnectSheet::handleFocusChanged(SUIElement* element, bool withFocus) {
    return host_ ? host_->handleFocusChanged(element, withFocus) : false;
}

bool CorvaneConnectSheet::canElementChangeTextTo(SUIElement* element, const NSString* text) {
    return host_ ? host_->canElementChangeTextTo(element, text) : true;
}

bool CorvaneConnectSheet::handleKeystroke(const NSString* keystroke, SUIElement* element) {
    return host_ ? host_->handleKeystroke(keystroke, element) : false;
}

void CorvaneConnectSheet::controlDoubleClicked(SUIElement* element) {
    if (host_) host_->controlDoubleClicked(element);
}

// Text changes inside the sheet need no handling here.
void CorvaneConnectSheet::elementTextPropertyChanged(SUIElement* element) { (void)element; }

NSObject* CorvaneConnectSheet::resolveBinding(const NSString* identifier) {
    return host_ ? host_->resolveBinding(identifier) : nullptr;
}

CFURLRef CorvaneConnectSheet::resourceFileWithName(const NSString* name) {
    return host_ ? host_->resourceFileWithName(name) : nullptr;
}

CFURLRef CorvaneConnectSheet::imageByName(const NSString* name, bool isFile) {
    return host_ ? host_->imageByName(name, isFile) : nullptr;
}

NSArray* CorvaneConnectSheet::resourcesURLs() { return host_ ? host_->resourcesURLs() : nullptr; }
