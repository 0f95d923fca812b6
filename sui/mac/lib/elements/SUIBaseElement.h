#pragma once
// The base of every Mac element: the element tree (a parent owns its children and is known to
// them without being owned), ids with the root's cache, property values resolved through the
// run-time values, the element's defaults (its markup attributes, then its resource defaults, then
// its class defaults), the parent for inherited properties and the global defaults, bindings and
// the values an element provides to them, the resources markup declares inside it, its tooltip,
// and the values derived from its properties; its geometry and the two-pass layout
// (SUIBaseElementLayout.cpp); its border and content views, focus and animation
// (SUIBaseElementViews.cpp). Events are not the base's here.
//
// Element classes specialise it through the hooks below (ElementName, elementDefaults, maxChildren,
// finishCreateElement, handlePropertyChanged...).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/mac/CFDictionary.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSFont.h"
#include "host/mac/CGContext.h"
#include "host/mac/NSView.h"
#include "host/mac/NSWindow.h"
#include "sui/mac/lib/public/SUIElement.h"
#include "sui/mac/lib/util/SUIBinding.h"
#include "sui/mac/lib/util/SUIBindingSources.h"
#include "sui/mac/lib/util/SUIDefaults.h"
#include "sui/mac/lib/util/SUIObjectCache.h"
#include "sui/mac/lib/util/SUIPropertyParser.h"

#include "sui/mac/lib/public/SUIResources.h"

class SUIBaseElement : public SUIElement, public SUIBindingDelegate {
public:
    SUIBaseElement();

    // ---- Class hooks ----
    const char16_t* elementName() const override;
    // The class's default values (an empty set for the base).
    virtual SUIDefaults* elementDefaults() const;
    // The element name of a child that stands for the element's text, or null.
    virtual const char16_t* embeddedTextEquivalent() const { return nullptr; }
    // A glyph element, whose text goes into its parent's text.
    virtual bool isCharacterElement() const { return false; }
    virtual bool wantsCharacterElementsAsChildren() const { return false; }
    // A tooltip element, held by its parent as its tooltip.
    virtual bool IsToolTip() const { return false; }
    virtual int maxChildren() const { return 0; }
    virtual void finishCreateElement() {}
    // YES when a change needs no new layout pass.
    virtual bool handlePropertyChanged(const char16_t* name);

    // ---- SUIElement ----
    SUIHost* host() const override { return host_; }
    void clearCachedElementIds() override { idCache_.clear(); }
    using SUIElement::findElementWithId;
    SUIElement* findElementWithId(const char16_t* id) override;
    SUIElement* findElementWithId(const char16_t* id, int maxDepth, SUIElement* rootElement) override;
    SUIElement* findElementWithIdPath(const std::vector<std::u16string>& path) override;
    std::vector<SUIElement*> children() const override;
    SUIElement* childAtIndex(size_t index) const override;
    int childCount() const override { return static_cast<int>(children_.size()); }
    int insertChild(SUIElement* child, size_t index) override;
    int addChild(SUIElement* child) override;
    void removeChild(SUIElement* child) override;
    void removeAllChildren() override;
    SUIElement* root() override;
    bool hasId(const char16_t* id) override { return elementId() == (id ? id : u""); }
    std::u16string elementId() override;
    std::u16string parentId() override;
    std::u16string text() override;
    SUIElement* parent() const override { return parent_; }
    SUIElement* findDefaultButton() override;
    NSObject* valueForProperty(const char16_t* name, bool useGlobalDefault) override;
    using SUIElement::valueForProperty;
    int intValueForProperty(const char16_t* name) override;
    std::u16string stringValueForProperty(const char16_t* name) override;
    float floatValueForProperty(const char16_t* name) override;
    bool boolValueForProperty(const char16_t* name) override;
    void setValueForProperty(const char16_t* text, const char16_t* name) override;
    void forceDefaultButton() override;
    void takePropertyFromElement(const char16_t* name, SUIElement* other) override;
    void setValueForBinding(NSObject* value, const char16_t* identifier) override;
    NSObject* valueForBinding(const char16_t* identifier) override;
    void setStoredObject(NSObject* object) override { storedObject_ = SUIRef<NSObject>(object); }
    NSObject* storedObject() const override { return storedObject_.get(); }
    NSMutableDictionary* radioGroups() override;
    IdCache& findElementWithIdMemoize() override { return idCache_; }

    // ---- Properties ----
    void setValueForProperty(const char16_t* text, const char16_t* name, bool treatingLeadingTildeAsBindingIndicator);
    // A typed value (or a binding) as the run-time value, with the change handling of a set.
    void SetTypedValue(NSObject* value, const char16_t* name);
    NSObject* loadedPropertyWithName(const char16_t* name);
    void invalidateLoadedProperty(const char16_t* name);
    void invalidateAllLoadedProperties();
    std::vector<std::u16string> loadedPropertiesEnumerator() const override;
    bool parentChainIncludesValue(NSObject* value, const char16_t* name);
    // The enumerated value's name.
    std::u16string stringValueForEnumProperty(const char16_t* name);
    void setPropertyDefaults(SUIDefaults* defaults) {
        defaults_ = SUIRef<SUIDefaults>(defaults);
        ForgetValues(nullptr);
    }
    SUIDefaults* propertyDefaults() const { return defaults_.get(); }
    void setPropertyParser(SUIPropertyParser* parser) { parser_ = SUIRef<SUIPropertyParser>(parser); }
    SUIPropertyParser* propertyParser() const;
    void setHost(SUIHost* host);
    void setResources(SUIResources* resources) { resources_ = SUIRef<SUIResources>(resources); }
    SUIResources* resources() const { return resources_.get(); }

    // ---- Changes ----
    // The property whose value changed last on this element (set, or a binding's new result) and
    // its place in the count of every element's changes; empty and 0 before any change.
    const std::u16string& LastChangedProperty() const { return lastChanged_; }
    uint64_t LastChangeSerial() const { return lastChangeSerial_; }
    // How many values of the process's elements have changed so far.
    static uint64_t ChangeSerial() { return changeSerial_; }
    // At a root: a turn that brings marked views up to their values is still to come.
    bool ViewRefreshPending() const { return refreshScheduled_; }

    // ---- Bindings ----
    NSObject* resolveBinding(const char16_t* identifier) override;
    void validateLoadedBindings();
    void validateLoadedBindingsInTree();

    // ---- Text ----
    void addText(const std::u16string& text) { text_ += text; }
    void setText(const std::u16string& text) { text_ = text; }
    const std::u16string& TextContent() const { return text_; }

    // ---- Resources declared in markup inside the element ----
    // Kinds as the shared reader names them: "String", "Defaults", "Color", "Bitmap".
    void AddMarkupResource(const std::u16string& kind, const std::u16string& id, SUIRef<NSObject> resource);
    // The nearest declaration of that kind and id from this element up through its parents.
    NSObject* FindMarkupResource(const std::u16string& kind, const std::u16string& id);
    // While the markup reader holds the element, before its parent has it: where lookups go up.
    void SetReadingParent(SUIBaseElement* parent);

    // ---- Tooltip ----
    void setToolTip(SUIBaseElement* tip);
    // The ToolTip element the markup gave, else, while "ToolTipText" is not empty, a tip made of
    // that text (as the shared model makes one); null without either.
    SUIBaseElement* toolTip();

    // ---- Default button ----
    void clearDefaultButton();

    // ---- Derived values ----
    bool isVisible();
    bool isTrueVisible();
    bool isCollapsed();
    bool isDisabled() { return boolValueForProperty(u"Disabled"); }
    bool isTrueDisabled();
    bool isLeftToRight() { return LayoutDirection() == 0; }
    bool isRightToLeft() { return LayoutDirection() == 1; }
    void setHighlighted(bool highlighted);
    bool highlighted() const { return highlighted_; }
    // The font of FontName, FontWeight, FontSize (points x 96 / 72) and Italic.
    NSFont* font();
    // The text colour for drawing: DisabledTextColor, HighlightedTextColor or TextColor.
    NSColor* textColor();

    // The weight a FontWeight name asks of the font manager (0: leave the font as it is), and
    // the finer reading of weight names that nothing uses.
    static int WeightOfName(const std::u16string& name);
    static int FineWeightOfName(const std::u16string& name);

    // ---- Geometry and layout ----
    // Padding records: top, right, bottom, left.
    struct Padding {
        CGFloat top = 0, right = 0, bottom = 0, left = 0;
    };
    NSSize elementSize() const { return elementRect_.size; }
    NSRect elementRect() const { return elementRect_; }
    NSRect borderRect() const override { return borderRect_; }
    NSRect contentRect() const { return contentRect_; }
    NSRect layoutRect() const { return layoutRect_; }
    // Left and right exchange for a right-to-left element.
    Padding outerPadding();
    Padding innerPadding();
    virtual Padding layoutPadding() { return {}; }
    NSSize minContentSize();
    NSSize maxContentSize();
    // FillHorizontal and FillVertical, which a panel reads of each child several times a run.
    bool fillsHorizontally();
    bool fillsVertically();
    NSRect borderRectFromElementSize(NSSize size);
    NSRect contentRectFromBorderSize(NSSize size);
    NSRect layoutRectFromBorderSize(NSSize size);
    NSRect elementRectFromBorderSize(NSSize size);
    void setElementFrame(NSRect frame);
    void setElementOrigin(NSPoint origin);
    void setBorderSize(NSSize size);

    // Measuring hooks.
    virtual std::vector<SUIBaseElement*> childEnumeratorForMeasurement();
    virtual void beginUpdatingChildSizesWithMax(NSSize size) { availableLayoutSize_ = size; }
    virtual NSSize maxLayoutSizeForNextChild() { return availableLayoutSize_; }
    virtual void lastChildHasElementSize(NSSize size) {
        availableLayoutSize_ = subtractChildSizeFromLayoutSize(size, availableLayoutSize_);
    }
    virtual NSSize subtractChildSizeFromLayoutSize(NSSize child, NSSize layout) {
        (void)child;
        return layout;
    }
    virtual void doneUpdatingChildSizes() { availableLayoutSize_ = NSSize{}; }
    virtual NSSize desiredContentSizeWithMax(NSSize size) {
        (void)size;
        return NSSize{};
    }
    // Arranging hook.
    virtual void arrangeChildrenInRect(NSRect rect) { (void)rect; }

    void placeChildWithFrame(SUIBaseElement* child, NSRect frame, bool allowRTL);
    void placeChildWithOrigin(SUIBaseElement* child, NSPoint origin, bool allowRTL);
    NSRect alignChildRectInLayoutRect(NSRect child, NSRect layout);
    static NSRect applyHorizontalAlignment(int alignment, NSRect child, NSRect parent);
    static NSRect applyVerticalAlignment(int alignment, NSRect child, NSRect parent);
    CGAffineTransform rtlLayoutTransform();

    void updateLayoutAll() override;
    // Each element measured again since a value of its changed is laid out again inside the
    // nearest ancestor with views whose measured size stays as it was at the same offer (the
    // window's pass would place and size it as before); false when the change reaches the window,
    // or children were added, removed or collapsed, or an element was never laid out.
    bool updateStaleLayout() override;
    void updateTopLevelLayout();
    void updateElementSizeWithMax(NSSize size);
    void updateChildLayout();
    void setLayoutCacheEnabled(bool enabled);
    // Moves the views whose element's rectangles changed in this whole-tree run and that were not
    // moved yet (tree-wide). Within a run an element's views follow its rectangles when its own
    // arranging (updateChildLayout) starts, not at each setElementFrame.
    void updatePendingViewFrames();
    NSObject* cachedLayoutObject(CFStringRef key);
    void setCachedLayoutObject(NSObject* object, CFStringRef key);

    // ---- Views, focus and animation ----
    using ViewFactory = NSView* (*)(NSRect frame);
    using WindowFactory = NSWindow* (*)(NSRect contentRect, NSUInteger styleMask);
    // The content view's class; null makes the element virtual (no views of its own).
    virtual ViewFactory viewClass() const;
    virtual bool isWindow() const { return false; }
    virtual WindowFactory windowClass() const;
    // Titled; closable, resizable and miniaturizable as CanClose, CanResize and CanMinimize say.
    virtual NSUInteger windowStyleMask();
    virtual void initializeView(NSView* view) { (void)view; }
    virtual void updateView(NSView* view);
    virtual NSView* outerContentView() const { return contentView_.get(); }
    virtual NSView* innerContentView() const { return contentView_.get(); }
    bool isFocusable() override { return false; }
    virtual NSView* focusProxy() { return nullptr; }
    virtual void setAnimationRunning(bool running) { (void)running; }
    virtual void releaseCachedObjects() {}

    bool isVirtualElement() const { return viewClass() == nullptr; }
    NSView* outermostView() const { return borderView_ ? borderView_.get() : outerContentView(); }
    NSView* view() override;
    NSWindow* window() override;
    NSView* borderView() const { return borderView_.get(); }
    // Hides the border view exactly when the element is not visible (or an invisible virtual
    // parent hides it); a virtual element does so for its children's views.
    void ShowOrHideViews();
    void ensureViewObjectsInSuperview(NSView* superview);
    void ensureViewHierarchyInSuperview(NSView* superview);
    void updateBorderView();
    void hideChildViews();
    void updateViewFrames();
    void removeViewFromParent();
    void viewWillBeInstalled() override;
    void viewHasBeenRemoved() override;
    void startAnimatingAll() override;
    void stopAnimatingAll();
    void releaseCachedObjectsInTree() override;
    bool isFocused() override;
    bool setFocus() override;
    SUIBaseElement* focusedChild() override;
    bool becomeFirstResponder() override { return isFocusable(); }
    bool resignFirstResponder() override { return true; }
    bool findInitialFocus();
    void createKeyViewLoop();
    void collectTabStopViews(std::vector<NSView*>& views);

protected:
    ~SUIBaseElement() override;
    void setParent(SUIBaseElement* parent);
    std::vector<SUIBaseElement*> ElementChildren() const;
    // A subclass's own number property read once per whole-tree run, kept in `slot` under one of
    // these bits as the paddings are.
    enum : unsigned { kKnownSubclassValue1 = 1u << 16, kKnownSubclassValue2 = 1u << 17 };
    int LayoutIntValue(unsigned known, int& slot, const char16_t* name);

private:
    NSObject* loadPropertyWithName(const char16_t* name);
    NSObject* Evaluated(NSObject* value, const char16_t* name);
    void MoveViewsOrDefer();
    SUIBaseElement* LookupParent() const { return parent_ ? parent_ : readingParent_; }
    // The element is the ancestor or lies under it.
    bool IsWithin(const SUIBaseElement* ancestor) const;
    bool HiddenByVirtualParent();
    // Whether every change of what the element's bindings read is counted (SUIBindingSources): the
    // host at the top of the tree the names resolve through says so.
    bool BindingValuesCounted() const;
    void ValidateLoadedBindings(bool counted);
    void ValidateBindingsInTree(bool counted);

    // A resolved value, and whether it is a binding (evaluated again at a read once a name it reads
    // may have changed).
    struct LoadedValue {
        SUIRef<NSObject> value;
        NSNumber* number = nullptr;  // the value when it is a number
        bool binding = false;
        // The global default of the name once asked for, and the same when it is a number (the
        // global defaults never change and live for the process, so they are kept unowned).
        NSObject* globalDefault = nullptr;
        NSNumber* globalNumber = nullptr;
        const std::u16string* name = nullptr;  // the key it is stored under
        const char16_t* recentName = nullptr;  // the pointer it was last found by
        // A binding's text at its first read since it was loaded: what the element took in. A
        // pass counts a change from it, so that reads since (each evaluates anew) hide none.
        SUIRef<NSString> takenText;
        bool taken = false;
        // The change count (SUIBindingSources) when the text a pass compares with (the taken text,
        // or before the first read the binding's last evaluation) was last known to equal an
        // evaluation: while nothing the binding reads changes after that, a pass knows without
        // evaluating it that it did not change.
        SUIBindingSources::Count sameSince = 0;
        bool sameKnown = false;
        // The typed value of the last evaluation and the count read before it: while no name the
        // binding reads changes after that, a read answers it without evaluating again.
        SUIRef<NSObject> evaluated;
        SUIBindingSources::Count evaluatedAt = 0;
        bool hasEvaluated = false;
    };
    // Names hashed as texts, so a read looks up the name it is given without copying it.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>()(name); }
    };
    LoadedValue& Loaded(const char16_t* name);
    // A read of a loaded binding: its last typed value while nothing it reads has changed since
    // (when that is counted), else a new evaluation (Evaluated), kept for the reads to come.
    NSObject* EvaluatedBinding(LoadedValue& loaded, const char16_t* name);
    // Reads name the same few properties over and over, nearly always by the same literal: the
    // entries last found by each name pointer (a few ways per set of pointers), checked against
    // the name's text before use, and forgotten whenever an entry leaves the cache.
    static constexpr size_t kRecentSets = 16, kRecentWays = 4;
    static size_t RecentSet(const char16_t* name) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(name) * 0x9E3779B97F4A7C15ull) >> 60);
    }
    void ForgetRecentNames();
    // The last value valueForProperty answered from the cache and that value as a number (null
    // when it is none), so the typed reads need not ask the value's class again.
    void Answered(NSObject* value, NSNumber* number) {
        answered_ = value;
        answeredNumber_ = number;
    }
    NSNumber* NumberOf(NSObject* value) const;

    SUIHost* host_ = nullptr;
    SUIRef<SUIResources> resources_;
    SUIRef<SUIPropertyParser> parser_;
    SUIRef<SUIDefaults> defaults_;
    std::map<std::u16string, SUIRef<NSObject>, std::less<>> properties_;
    std::map<std::u16string, SUIRef<NSObject>> bindingValues_;
    std::u16string text_;
    // Resolved values; a resolved miss is kept as a null reference.
    std::unordered_map<std::u16string, LoadedValue, NameHash, std::equal_to<>> loaded_;
    // The entries of loaded_ that hold a binding (a pass's walk looks at these only).
    std::vector<LoadedValue*> loadedBindings_;
    void ForgetBindingEntry(const LoadedValue* entry);
    // What the last walk of the bindings from this element found (validateLoadedBindingsInTree):
    // the change count, the process's count of bindings loaded and of changes of what is
    // collapsed when it started, and whether it found nothing changed under a host that counts.
    SUIBindingSources::Count walkedAt_ = 0;
    uint64_t walkedLoads_ = 0, walkedCollapses_ = 0;
    bool walkedClean_ = false;
    static uint64_t bindingsLoaded_, collapsedChanges_;
    LoadedValue* recent_[kRecentSets][kRecentWays] = {};
    NSObject* answered_ = nullptr;
    NSNumber* answeredNumber_ = nullptr;
    // What each bound property's binding last gave: the last value typed from its text, and the
    // last text the property refused (reported once, not at every read, until another result; the
    // empty text is refused as any other).
    struct BindingResult {
        SUIRef<NSObject> value;
        std::optional<std::u16string> refused;
    };
    std::map<std::u16string, BindingResult> bindingResults_;
    SUIBaseElement* parent_ = nullptr;
    SUIBaseElement* readingParent_ = nullptr;
    std::vector<SUIRef<SUIBaseElement>> children_;
    IdCache idCache_;
    SUIRef<NSMutableDictionary> radioGroups_;
    std::map<std::u16string, SUIRef<NSObject>> markupResources_;  // "kind/id"
    SUIRef<SUIBaseElement> toolTip_;
    bool textTip_ = false;  // the tip was made of "ToolTipText"
    SUIRef<NSObject> storedObject_;
    bool highlighted_ = false;

    NSRect elementRect_{}, borderRect_{}, contentRect_{}, layoutRect_{};
    NSSize availableLayoutSize_{};
    SUIRef<SUIObjectCache> layoutCache_;
    bool viewFramesPending_ = false;  // measured in a whole-tree run, views not yet moved
    // A value changed since its views were last marked for drawing (set by ForgetDerivedValues,
    // taken by updateViewFrames): a layout pass draws only what changed.
    bool displayStale_ = true;
    // Whether the element must be measured again: a value of its changed (Stale), or something
    // only a whole-tree run handles (Whole: new, its children added or removed, a child collapsed
    // or expanded). Measuring makes it Fresh.
    enum class LayoutState : unsigned char { Fresh, Stale, Whole };
    LayoutState layoutState_ = LayoutState::Whole;
    NSSize lastOffered_{};   // what its parent offered at its last measuring
    NSSize measuredSize_{};  // the element size that measuring gave
    // Every change of a value, set or a binding's new result, ends here (the host is asked for a
    // layout pass unless the change comes from one).
    void ValueChanged(const char16_t* name, bool duringPass);
    // What the element and its descendants show may follow any value of the element (a button's
    // caption and face draw from its Disabled): a change marks them, and their views are brought
    // up to their values and drawn by the layout pass the change asks for, or, for a change that
    // needs none, by a turn of their own (RefreshMarkedViews at the root).
    bool viewsStale_ = false;
    bool staleBelow_ = false;  // a descendant's views may be marked (set on every ancestor of a mark)
    bool refreshScheduled_ = false;  // at a root: the turn that refreshes marked views is asked for
    std::shared_ptr<bool> alive_;    // expires with the element: the asked-for turn then does nothing
    static int refreshingViews_;     // inside a layout pass or a refresh, which takes the marks made
    void ScheduleViewRefresh();
    void RefreshMarkedViews();
    void MarkViewsStale();
    bool ChildViewsStale() const;
    bool RefreshMarkedIn();
    // `drawnAbove`: an ancestor's views were marked for drawing by this refresh.
    void RefreshViewsInTree(bool drawnAbove);
    std::u16string lastChanged_;
    uint64_t lastChangeSerial_ = 0;
    static uint64_t changeSerial_;
    // After a value change that was not handled on the spot: marks it (its parent for Collapsed)
    // and asks the host for a pass.
    void RequestLayout(const char16_t* name);
    void MarkLayoutStale(const char16_t* name);
    bool LayOutStaleParts();
    void CollectStaleLayout(std::vector<SUIRef<SUIBaseElement>>& stale, bool& whole);
    // Measures again at the last offer; when the size is as it was, arranges the subtree in the
    // frame it had. False (and rectangles left for the parent to set) when the size changed.
    bool RelayOutInPlace();

    // The paddings, content limits, Collapsed, LayoutDirection, the fill flags and the subclasses'
    // values, read once per whole-tree run instead of at every rectangle computed and every child
    // visited: kept only while the run's cache is enabled, dropped with any change of a loaded
    // value, and never when a read went through a binding or did not give a number (those are
    // read again every time, as before).
    bool LayoutValuesCacheable() const { return layoutCache_ && layoutCache_->enabled(); }
    void ForgetLayoutValues() { knownLayoutValues_ = 0; }
    // The one place where the value caches are dropped (they must stay in step):
    // - loaded_: name -> the value resolved (run-time value, defaults chain, parent for an
    //   inherited name; a miss kept as null), with recent_ (the name pointer a value was last
    //   read by -> its loaded_ entry) and answered_ (the value valueForProperty last answered,
    //   and it as a number), which point into it;
    // - the layout values above and the layout cache's "CachedTextAttributes" (the text
    //   attributes of this whole-tree run): derived from many names, dropped with any change.
    // bindingResults_ (name -> the last value a binding of the name typed) is not among them: it
    // outlives re-evaluations, so that a text the property refuses leaves the value it had, and
    // goes only when the name is set anew.
    // ForgetValues drops a name's resolved value (every name's with null) and the derived values.
    void ForgetValues(const char16_t* name);
    void ForgetDerivedValues();
    enum : unsigned {
        kKnownOuterPadding = 1,
        kKnownInnerPadding = 2,
        kKnownMinSize = 4,
        kKnownMaxSize = 8,
        kKnownCollapsed = 16,
        kKnownLayoutDirection = 32,
        kKnownFillHorizontal = 64,
        kKnownFillVertical = 128,
    };
    // The value `read` gives, kept in `slot` under `known` as the paddings are.
    template <class Value, class Read>
    Value LayoutValue(unsigned known, Value& slot, Read read);
    int LayoutDirection();
    unsigned knownLayoutValues_ = 0;
    bool collapsed_ = false;
    int layoutDirection_ = 0;
    bool fillsHorizontally_ = false, fillsVertically_ = false;
    unsigned volatileReads_ = 0;  // reads of a binding or of a value that is not a number so far
    Padding outerPadding_, innerPadding_;
    NSSize minContentSize_{}, maxContentSize_{};
    SUIRef<NSView> borderView_;
    SUIRef<NSView> contentView_;
    SUIRef<NSWindow> window_;
    bool deferredInitialFocus_ = false;
};
