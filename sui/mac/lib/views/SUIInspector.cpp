/*
 * Implements the element inspector window: a controller owning a scroll view that holds an Inspect
 * button and four header-plus-table sections stacked top-down, each table backed by a name-to-text
 * map in its SectionParts. A change of inspected element, whether from setSUI, a table selection
 * or the pointer in inspect mode, goes through setInspectedElement, which moves the outline box
 * and calls updateElement. updateElement refills the maps, reloads and sizes the tables, then lays
 * them out again with updateViews. The tables read rows through the data source methods, which map
 * a row index to a name via rowNames. Window notifications keep the inspector docked beside the
 * attached window, and a process-wide list of retained roots lets the pointer search reach sheets.
 */
#include "sui/mac/lib/views/SUIInspector.h"

#include <algorithm>
#include <cstdio>

#include "host/mac/ControlText.h"
#include "host/mac/NSBezierPath.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSFont.h"
#include "host/mac/NSNotificationCenter.h"
#include "host/mac/NSWindow.h"
#include "sui/core/SuiText.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/util/NSStringNumericalSorting.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/util/SUIReading.h"
#include "sui/mac/lib/util/SUIStrings.h"

// A section's title bar: white Helvetica 12 on a coloured (or black) background.
class SUIInspectorHeader : public NSView {
public:
    explicit SUIInspectorHeader(NSRect frame) : NSView(frame) {}
    // Flipped, so the text origin (2, 0) passed to DrawControlText is the top-left corner of the
    // bar.
    bool isFlipped() const override { return true; }
    void setText(const std::u16string& text) {
        text_ = text;
        setNeedsDisplay(true);
    }
    const std::u16string& text() const { return text_; }
    void setBackground(NSColor* colour) {
        background_ = SUIRef<NSColor>(colour);
        setNeedsDisplay(true);
    }
    void drawRect(NSRect rect) override {
        NSView::drawRect(rect);
        // With no background colour set, nothing is filled and the inherited drawing shows through
        // behind the text.
        if (background_) {
            background_->set();
            NSRectFill(bounds());
        }
        // Falls back to the system font at the same size when Helvetica cannot be loaded.
        NSFont* font = NSFont::fontWithName(NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(u"Helvetica"), 9), 12);
        hostmac::DrawControlText(font ? font : NSFont::systemFontOfSize(12), text_, NSMakePoint(2, 0), NSColor::whiteColor(), bounds());
    }

private:
    std::u16string text_;
    SUIRef<NSColor> background_;
};

namespace {

// Every property name shown while "Display All" is checked; rowNames returns this list in this
// order, without sorting it.
const char16_t* const kInspectorAllProperties[] = {
    u"AcceleratorTableId", u"AllowedCharacters", u"AllowLineBreaks", u"AllowTabs", u"AllowUnicodeCharacters",
    u"AltTabIconId", u"AlwaysOnTop", u"AnimationFrames", u"AnimationMode", u"AnimationPaused", u"AnimationScript",
    u"BackgroundColor", u"BackgroundGradient", u"BackgroundGradientColor", u"BackgroundImageId", u"Base",
    u"Base64Data", u"BaseText", u"BaseTextHash", u"BorderColor", u"BulletColor", u"BulletFontName",
    u"BulletFontSize", u"BulletFontWeight", u"BulletFormat", u"BulletHorizontalAlignment", u"BulletImageId",
    u"BulletItalic", u"BulletTextPadding", u"BulletUnderline", u"CanClose", u"CanMaximize", u"CanMinimize",
    u"CanResize", u"CanSelectContent", u"Checked", u"CheckMarkImageId", u"CheckMarkTextPadding", u"Collapsed",
    u"Color", u"Columns", u"Comment", u"Context", u"Cursor", u"DefaultColumnFillHorizontal",
    u"DefaultColumnHorizontalAlignment", u"DefaultColumnLeftBorderColor", u"DefaultColumnMaxWidth",
    u"DefaultColumnMinWidth", u"DefaultColumnPaddingLeft", u"DefaultColumnPaddingRight",
    u"DefaultColumnRightBorderColor", u"DefaultRowBottomBorderColor", u"DefaultRowFillVertical",
    u"DefaultRowMaxHeight", u"DefaultRowMinHeight", u"DefaultRowPaddingBottom", u"DefaultRowPaddingTop",
    u"DefaultRowTopBorderColor", u"DefaultRowVerticalAlignment", u"Disabled", u"DisabledBorderColor",
    u"DisabledBulletColor", u"DisabledOpacity", u"DisabledTextColor", u"EscapeKeyAction", u"FadeMode",
    u"FillHorizontal", u"FillVertical", u"FlipHorizontal", u"FlipVertical", u"FocusRectInset", u"FontName",
    u"FontSize", u"FontWeight", u"HasIconStates", u"HasInitialFocus", u"HasResizeGripper", u"HasScrollBars",
    u"HasShield", u"HasSystemMenu", u"HideBackground", u"HideContentsFromOutsideSearchers", u"HideFocusRect",
    u"HighlightedBackgroundColor", u"HighlightedBulletColor", u"HighlightedTextColor", u"HorizontalAlignment",
    u"HorizontalStretchMode", u"HoverTextColor", u"IconImageId", u"IconTextPadding", u"Id", u"ImageId",
    u"InitialPositionRegKey", u"InnerPaddingBottom", u"InnerPaddingLeft", u"InnerPaddingRight", u"InnerPaddingTop",
    u"IsDefaultButton", u"IsTabStop", u"Italic", u"ItemSeparatorColor", u"KnownButton", u"LastModifiedUtc",
    u"LayoutDirection", u"Lcid", u"Lines", u"LooksLikeButton", u"MaskCharacters", u"MaxCharacters", u"MaxHeight",
    u"MaxItemsVisible", u"MaxLines", u"MaxScrollPosition", u"MaxWidth", u"MenuId", u"MillisecondsBeforeFade",
    u"MillisecondsBeforeHide", u"MillisecondsBeforeRepeat", u"MillisecondsBeforeShow", u"MillisecondsPerFrame",
    u"MinHeight", u"MinItemsVisible", u"MinLines", u"MinWidth", u"Name", u"NumberValue", u"Opacity",
    u"OverrideCursor", u"PaddingBetweenChildren", u"PaddingBottom", u"PaddingLeft", u"PaddingRight", u"PaddingTop",
    u"PositionInContext", u"PreferredHeight", u"PreferredWidth", u"Progress", u"ProgressImageId", u"ProgressRange",
    u"PushedTextOffset", u"RadioGroupId", u"RadioMarkImageId", u"RadioMarkTextPadding", u"RcFileId", u"ReadOnly",
    u"ResizeGripperImageId", u"ResourceId", u"RoundedCorners", u"Rows", u"RtfFile", u"SableDialogCobrandIconId",
    u"SableDialogCobrandLinkId", u"SableDialogCobrandTarget", u"SableDialogContentMaxWidth",
    u"SableDialogContentMinWidth", u"SableDialogIconId", u"SableDialogTitle", u"ScrollBars", u"ScrollLineSize",
    u"ScrollPageSize", u"ScrollPosition", u"Selected", u"SelectedIndex", u"ShowAccelerator",
    u"ShowBulletForSingleChild", u"StringValue", u"Substitutions", u"TabButtonImageId", u"Target", u"Template",
    u"Text", u"TextClipping", u"TextColor", u"TintColor", u"Title", u"TitleBarIconId", u"TitleBarStyle",
    u"ToolTipText", u"Underline", u"Url", u"UserAgent", u"VerticalAlignment", u"VerticalStretchMode", u"Visible",
    u"WordWrap",
};

NSFont* InspectorFont(CGFloat size) {
    NSFont* font = NSFont::fontWithName(NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(u"Helvetica"), 9), size);
    return font ? font : NSFont::systemFontOfSize(size);
}

// Widens each byte to one UTF-16 unit, so only ASCII text comes through unchanged; callers pass
// only digits, punctuation and printf output.
std::u16string InspectorText(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The description of a resolved value.
std::u16string InspectorDescription(NSObject* value) {
    // A null value becomes "(null)"; strings are shown as they are, numbers through their
    // stringValue, and other object types as "<object>".
    if (!value) return u"(null)";
    if (auto* text = dynamic_cast<NSString*>(value)) return text->Units();
    if (auto* number = dynamic_cast<NSNumber*>(value)) return number->stringValue()->Units();
    if (auto* colour = dynamic_cast<NSColor*>(value)) {
        char text[64];
        // %g drops trailing zeros, so red 1, green 0.5, blue 0 and alpha 1 give
        // "NSCalibratedRGBColorSpace 1 0.5 0 1".
        std::snprintf(text, sizeof text, "NSCalibratedRGBColorSpace %g %g %g %g", colour->redComponent(), colour->greenComponent(),
                      colour->blueComponent(), colour->alphaComponent());
        return InspectorText(text);
    }
    return u"<object>";
}

std::vector<SUIBaseElement*>& InspectorRegisteredRoots() {
    // Allocated once and never freed, so the list of registered roots lives for the whole process.
    static auto* roots = new std::vector<SUIBaseElement*>;
    return *roots;
}

constexpr CGFloat kInspectorHeaderHeight = 15;
constexpr CGFloat kInspectorButtonHeight = 25;
constexpr CGFloat kInspectorNameWidth = 85;

}  // namespace

void SUIInspector::addSUI(SUIBaseElement* root) {
    auto& roots = InspectorRegisteredRoots();
    // Null and already registered roots are ignored, so each root holds exactly one retain taken
    // here and released by removeSUI.
    if (!root || std::find(roots.begin(), roots.end(), root) != roots.end()) return;
    root->retain();
    roots.push_back(root);
}

void SUIInspector::removeSUI(SUIBaseElement* root) {
    auto& roots = InspectorRegisteredRoots();
    auto found = std::find(roots.begin(), roots.end(), root);
    // A root that was never registered is left alone, and its reference count is not touched.
    if (found == roots.end()) return;
    roots.erase(found);
    root->release();
}

// Returns a copy, so a root added or removed while a caller walks the result does not disturb that
// loop.
std::vector<SUIBaseElement*> SUIInspector::suiEnumerator() { return InspectorRegisteredRoots(); }

SUIInspector::SUIInspector() : NSWindowController(nullptr) {
    NSWindow* window = NSWindow::initWithContentRect(NSMakeRect(100, 100, 300, 600), NSTitledWindowMask | NSResizableWindowMask,
                                                     NSBackingStoreBuffered, false);
    // Closing only hides the window, so the controller's window stays valid after windowWillClose
    // closes it.
    window->setReleasedWhenClosed(false);
    setWindow(window);
    // The controller keeps the window from here on, so the creating reference is given up.
    window->release();
    m_scrollView = new NSScrollView(NSMakeRect(0, 0, 300, 600));
    m_documentView = new FlippedView(NSMakeRect(0, 0, 300, 600));
    m_scrollView->setDocumentView(m_documentView);
    for (const char16_t* name : kInspectorAllProperties) m_allProperties.emplace_back(name);
    const char16_t* titles[] = {u"Identifiers", u"Children", u"Coordinates", u"Properties"};
    // Titles follow the Section enum order, so m_sections[kIdentifiers] through
    // m_sections[kProperties] line up with the indices used everywhere else.
    for (int i = 0; i < 4; ++i) makeSection(titles[i], m_documentView, m_sections[i]);

    m_showAllButton = new NSButton(NSMakeRect(0, 0, 100, 20));
    m_showAllButton->setButtonType(NSSwitchButton);
    m_showAllButton->setTitle(CFSTR("Display All"));
    m_showAllButton->setFont(InspectorFont(10));
    m_showAllButton->setTarget(this);
    m_showAllButton->setAction(sel(&SUIInspector::ShowAllClicked));
    // The checkbox lives inside the Properties header; updateViews pins it to the header's right
    // end.
    m_sections[kProperties].header->addSubview(m_showAllButton);

    m_inspectButton = new NSButton(NSMakeRect(0, 0, 300, 25));
    m_inspectButton->setButtonType(NSPushOnPushOffButton);
    m_inspectButton->setTitle(CFSTR("Inspect"));
    m_inspectButton->setTarget(this);
    m_inspectButton->setAction(sel(&SUIInspector::toggleInspecting));
    m_documentView->addSubview(m_inspectButton);

    window->setContentView(m_scrollView);
    window->makeKeyAndOrderFront();
    // Lays out the empty sections once before any element is set, so the window opens with its
    // four headers in place.
    updateViews();
    window->setAcceptsMouseMovedEvents(true);
}

SUIInspector* SUIInspector::initWithSUI(SUIBaseElement* root, NSWindow* window) {
    auto* inspector = new SUIInspector;
    // Attach before setSUI so the window is docked and observed before the first refresh.
    inspector->attachTo(window);
    inspector->setSUI(root);
    return inspector;
}

SUIInspector::~SUIInspector() {
    // Observers are removed first, so no window notification can reach the controller while it is
    // being torn down.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (m_fakeBorder) {
        m_fakeBorder->removeFromSuperview();
        m_fakeBorder->release();
    }
    for (SectionParts& section : m_sections) {
        // Data source and delegate are cleared before release, so a table that outlives the
        // inspector never calls back into it.
        section.table->setDataSource(nullptr);
        section.table->setDelegate(nullptr);
        section.table->release();
        section.header->release();
    }
    m_showAllButton->release();
    m_inspectButton->release();
    m_documentView->release();
    m_scrollView->release();
    if (m_mainWindow) m_mainWindow->release();
}

void SUIInspector::makeSection(const std::u16string& title, NSView* view, SectionParts& section) {
    section.header = new SUIInspectorHeader(NSMakeRect(0, 0, 300, kInspectorHeaderHeight));
    section.header->setText(title);
    section.header->setBackground(NSColor::colorWithCalibratedRed(72 / 255.0, 138 / 255.0, 199 / 255.0, 1));
    // Starts with height 0; sizeToFit after each reload gives the height that updateViews stacks
    // on.
    section.table = new NSTableView(NSMakeRect(0, 0, 300, 0));
    for (const char16_t* identifier : {u"Name", u"Value"}) {
        auto* column = new NSTableColumn(identifier);
        // Columns start read-only; updateLoadedProperties makes only the Properties table's Value
        // column editable.
        column->setEditable(false);
        column->setFont(InspectorFont(10));
        section.table->addTableColumn(column);
        column->release();
    }
    section.table->setAllowsColumnReordering(false);
    section.table->setRowHeight(12);
    section.table->setUsesAlternatingRowBackgroundColors(true);
    section.table->setGridStyleMask(NSTableViewSolidHorizontalGridLineMask);
    section.table->setDataSource(this);
    section.table->setDelegate(this);
    view->addSubview(section.header);
    view->addSubview(section.table);
}

int SUIInspector::SectionOf(NSTableView* table) const {
    for (int i = 0; i < 4; ++i)
        if (m_sections[i].table == table) return i;
    // -1 means the table is not one of the four sections; the data source methods assert on it.
    return -1;
}

void SUIInspector::Observe(NSWindow* window) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, [this](NSNotification* n) { windowDidMove(n); }, NSWindowDidMoveNotification, window);
    center->addObserver(this, [this](NSNotification* n) { windowDidResize(n); }, NSWindowDidResizeNotification, window);
}

void SUIInspector::attachTo(NSWindow* window) {
    // The new window is retained before the old one is released, so attaching the same window
    // again cannot free it in between.
    if (window) window->retain();
    if (m_mainWindow) m_mainWindow->release();
    m_mainWindow = window;
    // Drops every earlier subscription, including those for a previous main window, before
    // subscribing afresh.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (window) {
        Observe(window);
        NSNotificationCenter::defaultCenter()->addObserver(this, [this](NSNotification* n) { windowWillClose(n); },
                                                           NSWindowWillCloseNotification, window);
    }
    // The inspector's own window is watched too, so a move or resize of it is answered by snapping
    // it back to the docked frame.
    Observe(this->window());
    updatePosition();
}

void SUIInspector::setSUI(SUIBaseElement* root) {
    m_root = SUIRef<SUIBaseElement>(root);
    // Cleared so that the next mouseMoved picks the attached root again from the new root and the
    // current sheet.
    m_attachedRoot.Reset();
    setInspectedElement(nullptr);
    // setInspectedElement returns early when no element was inspected, so the sections are
    // refreshed here explicitly.
    updateElement(nullptr);
}

void SUIInspector::setInspectedElement(SUIBaseElement* element) {
    // Choosing the element already inspected does nothing, so the tables are not refreshed.
    if (element == m_element.get()) return;
    m_element = SUIRef<SUIBaseElement>(element);
    setBorderAroundElement(element);
    updateElement(nullptr);
}

void SUIInspector::toggleInspecting(NSObject*) {
    m_inspecting = !m_inspecting;
    window()->setTitle(m_inspecting ? CFSTR("Inspecting Under Cursor") : CFSTR("Observing element"));
    window()->makeKeyAndOrderFront();
    // Keeps the button's state in step when toggling is called from code rather than by a click.
    m_inspectButton->setState(m_inspecting ? NSOnState : NSOffState);
}

void SUIInspector::ShowAllClicked(NSObject*) { updateElement(nullptr); }

void SUIInspector::mouseMoved(NSEvent* event) {
    if (!m_inspecting || !event) return;
    NSWindow* own = window();
    // The pointer in screen coordinates, so it can be re-based on whichever window holds the
    // elements searched.
    NSPoint screen = own->convertBaseToScreen(event->locationInWindow());
    SUIBaseElement* start = nullptr;
    if (m_element) {
        NSView* view = m_element->outermostView();
        NSWindow* elementWindow = view ? view->window() : nullptr;
        if (view && elementWindow) {
            NSPoint inWindow = NSMakePoint(screen.x - elementWindow->frame().origin.x, screen.y - elementWindow->frame().origin.y);
            NSPoint inView = view->convertPointFromView(inWindow, nullptr);
            // While the pointer stays inside the inspected element's border, the search starts
            // from its parent (or from the element itself when it has none) instead of from the
            // root.
            if (NSPointInRect(inView, m_element->borderRect())) {
                auto* parent = static_cast<SUIBaseElement*>(m_element->parent());
                start = parent ? parent : m_element.get();
            }
        }
    }
    if (!start) {
        NSWindow* sheet = m_mainWindow ? m_mainWindow->attachedSheet() : nullptr;
        // A sheet's root stays attached until the sheet closes; with no sheet the main root is
        // used again.
        if (!m_attachedRoot) m_attachedRoot = m_root;
        if (!sheet) {
            m_attachedRoot = m_root;
        } else if (m_attachedRoot == m_root) {
            // Into the sheet, when its root was registered; else the main root stays.
            for (SUIBaseElement* registered : suiEnumerator()) {
                NSView* view = registered->outermostView();
                if (view && view->window() == sheet) {
                    m_attachedRoot = SUIRef<SUIBaseElement>(registered);
                    break;
                }
            }
        }
        start = m_attachedRoot.get();
    }
    if (!start) return;
    NSView* rootView = m_attachedRoot ? m_attachedRoot->outermostView() : nullptr;
    NSWindow* searched = rootView ? rootView->window() : m_mainWindow;
    if (!searched) return;
    // Screen point minus the window origin: with the window at (200, 100), screen (250, 180)
    // becomes (50, 80) in window coordinates.
    NSPoint point = NSMakePoint(screen.x - searched->frame().origin.x, screen.y - searched->frame().origin.y);
    setInspectedElement(findTopMostElementIn(start, point));
}

SUIBaseElement* SUIInspector::findTopMostElementIn(SUIBaseElement* element, NSPoint windowPoint) {
    // Hidden or collapsed elements end the search for their whole subtree.
    if (!element || !element->boolValueForProperty(u"Visible") || element->isCollapsed()) return nullptr;
    NSView* view = element->outermostView();
    // An element without an outermost view does not limit the point to its border, and it is never
    // returned itself; it only passes the search on to its children.
    if (view) {
        NSPoint inView = view->convertPointFromView(windowPoint, nullptr);
        if (!NSPointInRect(inView, element->borderRect())) return nullptr;
    }
    std::vector<SUIElement*> children = element->children();
    // Children are tried from last to first, so the last child containing the point wins over the
    // ones before it, and the deepest match is returned.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (SUIBaseElement* hit = findTopMostElementIn(static_cast<SUIBaseElement*>(*it), windowPoint)) return hit;
    return view ? element : nullptr;
}

void SUIInspector::windowDidMove(NSNotification*) { updatePosition(); }

void SUIInspector::windowDidResize(NSNotification*) {
    updatePosition();
    updateViews();
}

void SUIInspector::windowWillClose(NSNotification* notification) {
    // Only the closing of the attached main window closes the inspector.
    if (notification && notification->object() == m_mainWindow) window()->close();
}

void SUIInspector::updatePosition() {
    // Without an attached window the inspector stays wherever it is.
    if (!m_mainWindow) return;
    NSRect main = m_mainWindow->frame();
    NSRect own = window()->frame();
    // Right edge to left edge, same bottom and height; a main window at (100, 200) sized 800 by
    // 600 docks a 300-wide inspector at (900, 200), 300 by 600.
    NSRect docked = NSMakeRect(main.origin.x + main.size.width, main.origin.y, own.size.width, main.size.height);
    // The frame is set only when it differs, which stops the inspector's own move and resize
    // notifications from looping.
    if (!NSEqualRects(docked, own)) window()->setFrame(docked, true);
    window()->orderFront();
}

void SUIInspector::updateElement(NSObject*) {
    // Fills all three data sections first, then lays out with the table heights they produced.
    updateIdentifiers();
    updateCoordinates();
    updateLoadedProperties();
    updateViews();
}

void SUIInspector::updateIdentifiers() {
    SectionParts& identifiers = m_sections[kIdentifiers];
    SectionParts& children = m_sections[kChildren];
    identifiers.data.clear();
    children.data.clear();
    if (m_element) {
        // For example "(Button) okButton"; the black background replaces the section's initial
        // blue once an element is shown.
        identifiers.header->setText(u"(" + std::u16string(m_element->elementName()) + u") " + m_element->elementId());
        identifiers.header->setBackground(NSColor::blackColor());
        int level = 1;
        for (SUIElement* up = m_element->parent(); up; up = up->parent(), ++level)
            identifiers.data[InspectorText(std::to_string(level) + " - ") + up->elementName()] = up->elementId();
        int position = 1;
        for (SUIElement* child : m_element->children())
            children.data[InspectorText(std::to_string(position++) + " - ") + child->elementName()] = child->elementId();
    }
    for (SectionParts* section : {&identifiers, &children}) {
        section->table->reloadData();
        section->table->sizeToFit();
    }
}

void SUIInspector::updateCoordinates() {
    SectionParts& coordinates = m_sections[kCoordinates];
    coordinates.data.clear();
    // Elements without a view leave the section empty.
    NSView* view = m_element ? m_element->view() : nullptr;
    if (view) {
        NSRect frame = view->frame();
        char text[128];
        // The frame is in the superview's coordinates, for example "10.00, 20.00  [100.00,
        // 24.00]".
        std::snprintf(text, sizeof text, "%0.2f, %0.2f  [%0.2f, %0.2f]", frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
        coordinates.data[u"Content Local"] = InspectorText(text);
        // A nil target view converts to window coordinates.
        NSPoint inWindow = view->convertPointToView(view->bounds().origin, nullptr);
        std::snprintf(text, sizeof text, "%0.2f, %0.2f", inWindow.x, inWindow.y);
        coordinates.data[u"Content Window"] = InspectorText(text);
    }
    coordinates.table->reloadData();
    coordinates.table->sizeToFit();
}

void SUIInspector::updateLoadedProperties() {
    SectionParts& properties = m_sections[kProperties];
    properties.data.clear();
    if (m_element)
        for (const std::u16string& name : m_element->loadedPropertiesEnumerator())
            properties.data[name] = InspectorDescription(m_element->valueForProperty(name.c_str()));
    properties.table->reloadData();
    properties.table->sizeToFit();
    // Made editable after each reload; setObjectValue accepts edits from this table only.
    properties.table->tableColumnWithIdentifier(u"Value")->setEditable(true);
}

void SUIInspector::updateViews() {
    // Falls back to the initial 300 by 600 size when the window has no content view.
    NSRect content = window()->contentView() ? window()->contentView()->frame() : NSMakeRect(0, 0, 300, 600);
    m_scrollView->setFrame(NSMakeRect(0, 0, content.size.width, content.size.height));
    m_scrollView->setHasVerticalScroller(true);
    CGFloat width = m_scrollView->contentSize().width;
    m_inspectButton->setFrame(NSMakeRect(0, 0, width, kInspectorButtonHeight));
    // The document view is flipped, so y grows downward: the button fills 0 to 25, then each
    // header takes 15 and each table its sized height; tables of 36, 24, 24 and 120 end at y =
    // 289.
    CGFloat y = kInspectorButtonHeight;
    for (SectionParts& section : m_sections) {
        section.header->setFrame(NSMakeRect(0, y, width, kInspectorHeaderHeight));
        section.header->setHidden(false);
        y += kInspectorHeaderHeight;
        NSRect table = section.table->frame();
        section.table->setFrame(NSMakeRect(0, y, width, table.size.height));
        section.table->tableColumnWithIdentifier(u"Name")->setWidth(kInspectorNameWidth);
        // The Name column is fixed at 85 and the Value column takes the rest, clamped at 0 for
        // very narrow windows.
        section.table->tableColumnWithIdentifier(u"Value")->setWidth(std::max<CGFloat>(0, width - kInspectorNameWidth));
        y += table.size.height;
    }
    // Sized to the stacked content so the vertical scroller covers every section.
    m_documentView->setFrame(NSMakeRect(0, 0, width, y));
    m_showAllButton->setFrame(NSMakeRect(width - 100, 0, 100, kInspectorHeaderHeight));
}

std::u16string SUIInspector::headerText(Section section) const { return m_sections[section].header->text(); }

std::vector<std::u16string> SUIInspector::rowNames(Section section) const {
    std::vector<std::u16string> names;
    // With "Display All" on, the Properties rows are the full name list, so a row indexes that
    // list rather than the loaded properties.
    if (section == kProperties && m_showAllButton->state() == NSOnState) return m_allProperties;
    for (const auto& [name, value] : m_sections[section].data) names.push_back(name);
    // The map orders keys by code unit, which would put "10 - x" before "2 - x";
    // tableViewSelectionDidChange takes row r as level r+1 or child r, so this order must follow
    // the leading numbers.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::u16string& a, const std::u16string& b) { return SUICompareNatural(a, b) < 0; });
    return names;
}

NSInteger SUIInspector::numberOfRowsInTableView(NSTableView* table) {
    int section = SectionOf(table);
    if (section < 0) {
        SUI_ASSERT_FAILED(this, "lib/views/SUIInspector", "Unhandled section in numberOfRowsInTableView");
        return 0;
    }
    return static_cast<NSInteger>(rowNames(static_cast<Section>(section)).size());
}

NSObject* SUIInspector::objectValueForTableColumn(NSTableView* table, NSTableColumn* column, NSInteger row) {
    int section = SectionOf(table);
    if (section < 0) {
        char text[96];
        std::snprintf(text, sizeof text, "Unhandled section in objectValueForTableColumn %p", static_cast<void*>(table));
        SUI_ASSERT_FAILED(this, "lib/views/SUIInspector", text);
        return nullptr;
    }
    std::vector<std::u16string> names = rowNames(static_cast<Section>(section));
    if (row < 0 || row >= static_cast<NSInteger>(names.size())) return nullptr;
    const std::u16string& name = names[static_cast<size_t>(row)];
    // The column identifier decides between the row's name and its value.
    if (column->identifier() == u"Name") return SUIMakeNSString(name);
    if (column->identifier() == u"Value") {
        auto found = m_sections[section].data.find(name);
        // A name with no loaded value, as in the "Display All" list, shows as empty text.
        return SUIMakeNSString(found == m_sections[section].data.end() ? std::u16string() : found->second);
    }
    SUI_ASSERT_FAILED(this, "lib/views/SUIInspector", "Unhandled column in objectValueForTableColumn");
    return nullptr;
}

void SUIInspector::setObjectValue(NSTableView* table, NSObject* value, NSTableColumn*, NSInteger row) {
    if (SectionOf(table) != kProperties) {
        SUI_ASSERT_FAILED(this, "lib/views/SUIInspector", "Can only edit properties!");
        return;
    }
    if (!m_element) {
        SUI_ASSERT_FAILED(this, "lib/views/SUIInspector", "Editing a nil element");
        return;
    }
    std::vector<std::u16string> names = rowNames(kProperties);
    // Rows are resolved against the same list the table shows, including the full list while
    // "Display All" is on.
    if (row < 0 || row >= static_cast<NSInteger>(names.size())) return;
    auto* text = dynamic_cast<NSString*>(value);
    // A value that is not a string is set as empty text.
    std::u16string units = text ? text->Units() : std::u16string();
    const std::u16string& name = names[static_cast<size_t>(row)];
    // A local reference keeps the element alive through setValueForProperty even if the inspected
    // element changes during that call.
    SUIRef<SUIBaseElement> element = m_element;
    element->setValueForProperty(units.c_str(), name.c_str(), true);
    // The cache keeps the text as typed, not a fresh description of the resolved value, until the
    // next updateElement.
    m_sections[kProperties].data[name] = units;
}

void SUIInspector::tableViewSelectionDidChange(NSNotification* notification) {
    // The flag makes the notification sent for this method's own deselectAll return at once.
    if (m_updatingSelection || !notification) return;
    auto* table = dynamic_cast<NSTableView*>(const_cast<NSObject*>(notification->object()));
    int section = SectionOf(table);
    NSInteger row = table ? table->selectedRow() : -1;
    if (row < 0 || (section != kIdentifiers && section != kChildren) || !m_element) return;
    SUIBaseElement* chosen = nullptr;
    if (section == kIdentifiers) {
        SUIElement* up = m_element.get();
        // Walks up row + 1 parents, so row 0 is the parent, matching the "1 - " key of
        // updateIdentifiers.
        for (NSInteger level = 0; up && level <= row; ++level) up = up->parent();
        chosen = static_cast<SUIBaseElement*>(up);
    } else {
        chosen = static_cast<SUIBaseElement*>(m_element->childAtIndex(static_cast<size_t>(row)));
    }
    m_updatingSelection = true;
    // The selection is cleared so that choosing the same row again reports a change.
    table->deselectAll(nullptr);
    m_updatingSelection = false;
    if (chosen) setInspectedElement(chosen);
    // Refreshes even when the chosen row led to no element, since setInspectedElement then is not
    // called.
    updateElement(nullptr);
}

void SUIInspector::setBorderAroundElement(SUIBaseElement* element) {
    NSView* view = element ? element->view() : nullptr;
    NSWindow* elementWindow = view ? view->window() : nullptr;
    // An element without a view in a window hides the outline instead of removing it.
    if (!elementWindow) {
        if (m_fakeBorder) m_fakeBorder->setHidden(true);
        return;
    }
    // The box belongs to one window's content view, so moving to an element in another window
    // builds a new one.
    if (m_fakeBorder && m_fakeBorder->window() != elementWindow) {
        m_fakeBorder->removeFromSuperview();
        m_fakeBorder->release();
        m_fakeBorder = nullptr;
    }
    if (!m_fakeBorder) {
        m_fakeBorder = new NSBox(NSRect{});
        m_fakeBorder->setBorderType(NSLineBorder);
        elementWindow->contentView()->addSubview(m_fakeBorder);
    }
    m_fakeBorder->setTitle(SUIMakeNSString(element->elementName()));
    NSRect inWindow = view->convertRectToView(view->bounds(), nullptr);
    // Grows the view's window rectangle by 3 on the left and bottom, 4 on the right and 14 on top,
    // room for the title in y-up window coordinates; a view at (50, 40) sized 100 by 20 gives (47,
    // 37) sized 107 by 37.
    NSRect box = NSMakeRect(inWindow.origin.x - 3, inWindow.origin.y - 3, inWindow.size.width + 7, inWindow.size.height + 17);
    NSView* content = elementWindow->contentView();
    m_fakeBorder->setFrame(content->convertRectFromView(box, nullptr));
    m_fakeBorder->setHidden(false);
    m_fakeBorder->setNeedsDisplay(true);
}
