#pragma once
// The base of everything in a markup tree. Bounds of the elements shown in one host window are in
// that window's client coordinates (not relative to the parent). Elements are used on the UI thread
// only; nothing is locked.
#include <cstdint>

#include "host/win/messages.h"
#include "host/win/types.h"
#include "sui/core/ExpressionProperties.h"
#include "sui/core/MarkupReader.h"
#include "sui/core/PropertyValues.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/ElementResources.h"
#include "sui/win/core/ElementTypes.h"
#include "sui/win/core/FontDescription.h"
#include "sui/win/core/Geometry.h"
#include "sui/win/core/Properties.h"
#include "sui/win/core/Seams.h"

class Image;
class PopupContentHolder;
class RichText;
class Text;
class ToolTip;
class WindowBase;
// The buttons of sui/win/elements, for the typed finders and by-Id operations below.
class CheckBox;
class HyperLink;
class RadioButton;
class Tab;
class TabContainer;
// The lists and sliders of sui/win/elements, likewise.
class DropDown;
class ListBox;
class Slider;
class Edit;

// Mouse buttons (1 left, 2 right, 4 middle) and modifier keys (1 Ctrl, 2 Shift, 4 Alt, 8 Windows):
// distinct types, so that the two masks cannot be passed in each other's place.
struct MouseButtons {
    int mask = 0;
};
struct ModifierKeys {
    int mask = 0;
};

// How far an element looks for an expression property: only its own collection, or on through
// its ancestors to the global object.
enum class ExpressionLookup { OwnOnly, Inherited };

class Element : public ObjectWithProperties, public IExpressionContext {
public:
    // State flags.
    enum Flags : uint32_t {
        kVisible = 1,
        kEffectivelyVisible = 2,
        kDisabled = 4,
        kEffectivelyDisabled = 8,
        kCollapsed = 16,
        kEffectivelyCollapsed = 32,
        kFillHorizontal = 64,
        kFillVertical = 128,
        kIsTabStop = 256,
        kHasInitialFocus = 512,
        kHideContentsFromOutsideSearchers = 1024,
        kEffectivelyRightToLeft = 2048,
    };

    Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // ---- Virtual operations, in slot order ----
    ~Element() override;
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    static int StaticTypeId();
    virtual const WCHAR* GetTypeName() const;
    virtual int GetTypeId() const;
    virtual Element* CastTo(int typeId);
    virtual void OnMarkupLoaded() {}
    virtual void Measure(Size available);
    virtual void Arrange(const Rect& rect);
    // Flags: 1 when painted highlighted.
    virtual void Paint(HDC, const Rect*, int) {}
    virtual void Invalidate(const Rect* rect);
    virtual Element* HitTest(POINT point);
    // Converts a point from the frame in which this element's children lie into its own frame.
    virtual void MapPointFromChild(POINT&) {}
    virtual Rect GetContentRect() { return GetBorderRect(); }
    virtual void RepositionNativeWindows();
    virtual int AddChild(Element* child) { return child ? kSuiCannotHaveChildren : kSuiOk; }
    virtual int SetTextContent(const WCHAR* text) { return IsNullOrWhitespace(text) ? kSuiOk : kSuiCannotContainText; }
    virtual void UpdateInheritedState();
    virtual int SetParent(Element* parent);
    virtual void OnHostWindowChanged() {}
    virtual HWND GetHwnd() { return nullptr; }
    virtual bool WantsTabKey(ModifierKeys) { return false; }
    virtual bool WantsEnterKey(ModifierKeys) { return false; }
    virtual bool WantsEscapeKey(ModifierKeys) { return false; }
    virtual bool WantsCharacters() { return false; }
    virtual WCHAR GetMnemonic() { return 0; }
    virtual bool PreTranslateMessage(const MSG*) { return false; }
    virtual bool IsAccessibleObject() { return false; }
    virtual void GetAccessibleName(SuiString& name) { name.Empty(); }
    virtual void GetAccessibleValue(SuiString& value) { value.Empty(); }
    virtual int GetAccessibleRole() { return 10; }  // client
    virtual int GetAccessibleState();
    virtual void CreateAccessibleObject(AccessibilityProxy** proxy);
    virtual bool CanChangeVisible(bool) { return true; }
    virtual bool CanChangeDisabled(bool) { return true; }
    virtual bool CanChangeCollapsed(bool) { return true; }
    virtual void UpdateEffectiveVisibility(bool visible);
    virtual void UpdateEffectiveDisabled(bool disabled);
    virtual void UpdateEffectiveCollapsed(bool collapsed);
    virtual void UpdateEffectiveRightToLeft(bool rightToLeft);
    virtual void OnFontChanged();
    virtual void OnTextColorChanged();
    // Input and events: "true" lets the event go on to the parent; "false" stops it.
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnMouseMove(POINT, Element*) {}
    virtual DWORD GetDragData(DragData&, MouseButtons) { return 0; }
    virtual void OnDragFinished(MouseButtons, DWORD) {}
    virtual void OnDragEnter() {}
    virtual void OnDragLeave() {}
    virtual DWORD OnDragOver(IUnknown*, DWORD, ModifierKeys, MouseButtons, POINT, Element*) { return 0; }
    virtual DWORD OnDrop(IUnknown*, DWORD, ModifierKeys, MouseButtons, POINT, Element*) { return 0; }
    virtual bool OnMouseWheel(int, POINT, Element*) { return true; }
    virtual bool OnMouseDown(MouseButtons, POINT, Element*) { return true; }
    virtual bool OnMouseUp(MouseButtons, POINT, Element*) { return true; }
    virtual bool OnMouseDoubleClick(MouseButtons, POINT, Element*) { return true; }
    virtual void OnCaptureLost() {}
    virtual void OnGotFocus() {}
    virtual void OnLostFocus() {}
    virtual bool OnKeyDown(UINT, ModifierKeys, Element*) { return true; }
    virtual bool OnKeyUp(UINT, ModifierKeys, Element*) { return true; }
    virtual bool OnChar(WCHAR, Element*) { return true; }
    virtual bool OnSysKeyDown(UINT, ModifierKeys, Element*) { return true; }
    virtual bool OnSysKeyUp(UINT, ModifierKeys, Element*) { return true; }
    virtual bool OnSysChar(WCHAR, Element*) { return true; }
    virtual void OnMnemonic() {}
    virtual bool OnCommand(UINT) { return true; }
    virtual bool OnAccelerator(UINT) { return true; }
    virtual bool OnButtonClicked(Element*) { return true; }
    virtual bool OnCheckBoxChanged(Element*) { return true; }
    virtual bool OnRadioButtonSelected(Element*) { return true; }
    // An edit's EN_CHANGE (after it redrew) and EN_UPDATE (its text changed, before it redraws):
    // the wizard passes texts on at the second.
    virtual bool OnEditChange(Element*) { return true; }
    virtual bool OnTextChanged(Element*) { return true; }
    virtual bool OnListBoxSelectionChanged(Element*) { return true; }
    virtual bool OnListBoxItemActivated(Element*) { return true; }
    virtual bool OnDropDownSelectionChanged(Element*) { return true; }
    virtual bool OnSliderValueChanged(Element*) { return true; }
    virtual bool OnTreeViewSelectionChanged(Element*) { return true; }
    virtual bool OnTabDeselected(Element*) { return true; }
    virtual bool OnTabSelected(Element*) { return true; }
    virtual bool OnImageAnimationFinished(Element*) { return true; }
    virtual bool OnSlideChanged(Element*) { return true; }
    virtual Element* GetChild(int) { return nullptr; }
    virtual int GetChildCount() { return 0; }
    // Detaches the child and hands it back (not deleted); null for a bad index.
    virtual Element* RemoveChild(int) { return nullptr; }
    virtual void DeleteAllChildren();
    // An element below this one took the focus (asked of each ancestor, innermost first), so that
    // a scrolling container can bring it into view.
    virtual void OnDescendantFocused(Element*) {}

    template <class T>
    T* As() {
        return static_cast<T*>(CastTo(T::StaticTypeId()));
    }
    // The descendant (or this element) with that Id when it is a T; null when missing or another class.
    template <class T>
    T* FindElementAs(const WCHAR* id) {
        Element* found = FindElementWithId(id);
        return found ? found->As<T>() : nullptr;
    }
    bool IsWindowBase();

    // ---- Tree ----
    Element* GetParent() const { return parent_; }
    Element* GetRoot();
    int GetDepth() const;
    Element* GetCommonAncestor(Element* other);
    bool IsAncestorOrSelfOf(const Element* other) const;
    Element* GetLastDescendant();
    int IndexOfChild(Element* child);
    // Records the window the element is shown in, drops every framework reference to the element
    // and tells it (OnHostWindowChanged).
    void SetHostWindow(HWND window);
    HWND GetHostHwnd() const { return hostWindow_; }
    int32_t GetSerialNumber() const { return serialNumber_; }
    static int GetLiveCount();

    // ---- Geometry ----
    const Rect& GetBounds() const { return bounds_; }
    void SetBounds(const Rect& bounds) { bounds_ = bounds; }
    Size GetDesiredSize() const { return desiredSize_; }
    void SetDesiredSize(Size size) { desiredSize_ = size; }
    Rect GetBorderRect() const;
    // The four paddings in pixels, as a rectangle {left, top, right, bottom}.
    Rect GetPaddingRect() const;
    int32_t GetHorizontalPadding() const;
    int32_t GetVerticalPadding() const;
    Size ConstrainAvailableSize(Size available) const;
    Size ConstrainDesiredSize(Size content) const;
    // For an effectively collapsed element: measures the children with 0 × 0, stores 0 × 0 and
    // answers true (the caller's measure ends there).
    bool MeasureCollapsed();
    void InvalidateLayout();
    void ClientToScreen(POINT& point);
    Rect GetScreenBorderRect();

    // ---- State ----
    uint32_t GetFlags() const { return flags_; }
    bool IsEffectivelyVisible() const { return flags_ & kEffectivelyVisible; }
    bool IsEffectivelyDisabled() const { return flags_ & kEffectivelyDisabled; }
    bool IsEffectivelyCollapsed() const { return flags_ & kEffectivelyCollapsed; }
    bool IsRightToLeft() const { return flags_ & kEffectivelyRightToLeft; }
    bool CanInteract() const { return IsEffectivelyVisible() && !IsEffectivelyDisabled() && !IsEffectivelyCollapsed(); }
    bool HasId(const WCHAR* id) const { return id_.Equals(id); }
    bool IsTabStop() const { return flags_ & kIsTabStop; }

    // ---- Properties (the markup properties' setters and getters) ----
    int SetId(const WCHAR* id);
    const WCHAR* GetId() const { return id_.c_str(); }
    int SetVisible(bool visible);
    bool GetVisible() const { return flags_ & kVisible; }
    int SetDisabled(bool disabled);
    bool GetDisabled() const { return flags_ & kDisabled; }
    int SetCollapsed(bool collapsed);
    bool GetCollapsed() const { return flags_ & kCollapsed; }
    int SetFillHorizontal(bool fill) { return SetLayoutFlag(kFillHorizontal, fill); }
    bool GetFillHorizontal() const { return flags_ & kFillHorizontal; }
    int SetFillVertical(bool fill) { return SetLayoutFlag(kFillVertical, fill); }
    bool GetFillVertical() const { return flags_ & kFillVertical; }
    int SetIsTabStop(bool on) { return SetFlag(kIsTabStop, on); }
    bool GetIsTabStop() const { return flags_ & kIsTabStop; }
    int SetHasInitialFocus(bool on) { return SetFlag(kHasInitialFocus, on); }
    bool GetHasInitialFocus() const { return flags_ & kHasInitialFocus; }
    int SetHideContentsFromOutsideSearchers(bool on) { return SetFlag(kHideContentsFromOutsideSearchers, on); }
    bool GetHideContentsFromOutsideSearchers() const { return flags_ & kHideContentsFromOutsideSearchers; }
    int SetLayoutDirection(int32_t direction);
    int32_t GetLayoutDirection() const { return layoutDirection_; }
    int SetCursor(int32_t cursor);
    int32_t GetCursor() const { return cursor_; }
    int SetPaddingLeft(Length value) { return SetLayoutLength(paddingLeft_, value); }
    int SetPaddingTop(Length value) { return SetLayoutLength(paddingTop_, value); }
    int SetPaddingRight(Length value) { return SetLayoutLength(paddingRight_, value); }
    int SetPaddingBottom(Length value) { return SetLayoutLength(paddingBottom_, value); }
    int SetMinWidth(Length value) { return SetLayoutLength(minWidth_, value); }
    int SetMinHeight(Length value) { return SetLayoutLength(minHeight_, value); }
    int SetMaxWidth(Length value) { return SetLayoutLength(maxWidth_, value); }
    int SetMaxHeight(Length value) { return SetLayoutLength(maxHeight_, value); }
    Length GetPaddingLeft() const { return paddingLeft_; }
    Length GetPaddingTop() const { return paddingTop_; }
    Length GetPaddingRight() const { return paddingRight_; }
    Length GetPaddingBottom() const { return paddingBottom_; }
    Length GetMinWidth() const { return minWidth_; }
    Length GetMinHeight() const { return minHeight_; }
    Length GetMaxWidth() const { return maxWidth_; }
    Length GetMaxHeight() const { return maxHeight_; }
    int SetToolTipText(const WCHAR* text);

    // ---- Fonts and text colours ----
    int SetFontName(const WCHAR* face);
    int SetFontSize(float points);
    int SetFontWeight(int32_t weight);
    int SetItalic(bool italic);
    int SetUnderline(bool underline);
    int SetTextColor(Color color);
    int SetDisabledTextColor(Color color);
    int SetHighlightedTextColor(Color color);
    // The inherited values: the nearest element (itself first) that sets them, else the default.
    const WCHAR* GetFontName() const;
    float GetFontSize() const;
    int32_t GetFontWeight() const;
    bool GetItalic() const;
    bool GetUnderline() const;
    Color GetTextColor() const;
    Color GetDisabledTextColor() const;
    Color GetHighlightedTextColor() const;
    // Fills the attributes of `mask` (FontDescription bits) from the defaults and then from the
    // nearest descriptions up the parents.
    void ResolveFont(FontDescription& description, uint32_t mask) const;
    Color GetEffectiveTextColor(bool highlighted) const;
    const FontDescription* GetFontDescription() const { return font_; }

    // ---- Tooltips ----
    // Takes the tip and deletes the one it replaces (unless a ToolTipKeeper holds that one back).
    void SetToolTip(ToolTip* content);
    // Takes the tip and answers the one it replaces, no longer owned by this element (the caller's).
    ToolTip* ExchangeToolTip(ToolTip* content);
    ToolTip* GetToolTip() const { return toolTip_; }
    // The window that shows the tip (null until the first ShowToolTip).
    ToolTipPresenter* GetToolTipWindow() const { return toolTipWindow_; }
    void ShowToolTip(POINT clientPoint);
    void HideToolTip(bool reset);

    // ---- Framework references, focus and capture ----
    void SetFocus();
    bool IsFocused();
    // When the element has the focus, the focus moves to its window if that can interact, else to none.
    void DropFocus();
    bool SetCapture();
    void ReleaseCapture();
    bool HasCapture() const;
    void RequestCursorUpdate();
    // The accessible object (a new reference), created on first use; null unless IsAccessibleObject.
    void GetAccessibleObject(AccessibilityProxy** proxy);
    // The accessibility events of the element: its state, its value, its focus (sent only for an
    // accessible object shown in a window).
    void NotifyAccessibleStateChange();
    void NotifyAccessibleValueChange();
    void NotifyAccessibleFocus();
    // The window element at the root of the tree, or null.
    WindowBase* GetRootWindow();

    // ---- Expression properties (the element as a context of expressions) ----
    // Parsing resolves a name here: the element's own collection, its ancestors', then the global
    // object (which makes a missing name, undefined). A tooltip's content resolves through its owner.
    ExpressionNodePtr GetPropertyNode(const WCHAR* name) override;
    // The property that the name resolves to, null when there is none (the global object is only
    // searched, never added to).
    ExpressionNode* LookupExpressionProperty(const WCHAR* name, ExpressionLookup lookup);
    // The found property's value; empty, 0 or false when nothing is found.
    SuiString GetExpressionPropertyString(const WCHAR* name, ExpressionLookup lookup);
    int32_t GetExpressionPropertyNumber(const WCHAR* name, ExpressionLookup lookup);
    bool GetExpressionPropertyBoolean(const WCHAR* name, ExpressionLookup lookup);
    // Through the ancestors and the global object; the default when the value is undefined.
    SuiString GetExpressionPropertyString(const WCHAR* name, const WCHAR* defaultValue);
    int32_t GetExpressionPropertyNumber(const WCHAR* name, int32_t defaultValue);
    bool GetExpressionPropertyBoolean(const WCHAR* name, bool defaultValue);
    // Declare the property on the element when it is missing, or set it; a new declaration
    // re-resolves the bindings below that use the name. False when it cannot be had;
    // SetExpressionPropertyExpression also for an expression text that does not parse (its value
    // is copied once, not bound).
    bool SetExpressionPropertyString(const WCHAR* name, const WCHAR* value);
    bool SetExpressionPropertyNumber(const WCHAR* name, int32_t value);
    bool SetExpressionPropertyBoolean(const WCHAR* name, bool value);
    bool SetExpressionPropertyExpression(const WCHAR* name, const WCHAR* expressionText);
    int GetExpressionPropertyCount() const;
    const WCHAR* GetExpressionPropertyNameAt(int index) const;
    ExpressionNode* GetExpressionPropertyValueAt(int index) const;
    ExpressionPropertyCollection* GetExpressionProperties() const { return expressionProperties_; }
    // Re-resolves this element's bindings: all of them (null or empty name) or those that use the
    // name; then delivers those whose expression changed.
    void UpdateBindings(const WCHAR* name);
    // The same on the element, every descendant and their tooltip contents.
    void UpdateBindingsOfTree(const WCHAR* name);
    // ---- Input: drags, tab order, visitors, bubbling ----
    void RequestDragDetection(MouseButtons button);
    // The resulting drop effect; 0 without a data object or a window.
    DWORD DoDragDrop(IUnknown* data, MouseButtons button, DWORD allowedEffects);
    DWORD DoDragDropText(const WCHAR* text, MouseButtons button, DWORD allowedEffects, UINT format);
    // The next (previous) element in document order that is a tab stop and can interact, wrapping
    // around through the root; null when the search comes back to this element.
    Element* FindNextTabStop();
    Element* FindPreviousTabStop();
    // In this subtree: the first element with HasInitialFocus that can interact, else the first
    // tab stop, else null.
    Element* FindInitialFocusElement();

    // A visitor answers 0 to go on (into the children), 2 to skip the children, 1 to stop; the
    // walks answer true when a visitor stopped them.
    using Visitor = int (*)(Element* element, void* context);
    // The element, then its children's subtrees in order (document order).
    bool VisitSubtree(Visitor visit, void* context);
    // The children's subtrees from the last to the first, then the element (2 goes on as 0 does).
    bool VisitSubtreeReverse(Visitor visit, void* context);
    // What follows the element in document order: its children's subtrees, then for each ancestor
    // the subtrees of the siblings after the path.
    bool ForEachFollowing(Visitor visit, void* context);
    // What precedes it, in reverse: for each ancestor, the earlier siblings' subtrees backwards and
    // then the ancestor.
    bool ForEachPreceding(Visitor visit, void* context);

    // Bubbling: the operation is asked of the start element and then of each ancestor while it
    // answers true (go on). Each answers the element that stopped the routing, or null.
    static Element* RaiseMouseWheel(int delta, POINT screenPoint, Element* source);
    static Element* RaiseMouseDown(MouseButtons button, POINT screenPoint, Element* source);
    static Element* RaiseMouseUp(MouseButtons button, POINT screenPoint, Element* source);
    static Element* RaiseMouseDoubleClick(MouseButtons button, POINT screenPoint, Element* source);
    static Element* RaiseKeyDown(UINT key, ModifierKeys modifiers, Element* source);
    static Element* RaiseKeyUp(UINT key, ModifierKeys modifiers, Element* source);
    static Element* RaiseChar(WCHAR c, Element* source);
    static Element* RaiseSysKeyDown(UINT key, ModifierKeys modifiers, Element* source);
    static Element* RaiseSysKeyUp(UINT key, ModifierKeys modifiers, Element* source);
    static Element* RaiseSysChar(WCHAR c, Element* source);
    // Commands start at the window element.
    static Element* RaiseCommand(UINT id, Element* window);
    static Element* RaiseAccelerator(UINT id, Element* window);
    // Asked until an element answers an effect other than 0 (the effect goes to `effect`).
    static Element* RaiseDrop(IUnknown* data, DWORD allowedEffects, ModifierKeys modifiers, MouseButtons buttons,
                              POINT screenPoint, Element* source, DWORD* effect);
    // The controls' notifications, from the control up.
    static Element* RaiseButtonClicked(Element* source);
    static Element* RaiseCheckBoxChanged(Element* source);
    static Element* RaiseRadioButtonSelected(Element* source);
    static Element* RaiseEditChange(Element* source);
    static Element* RaiseTextChanged(Element* source);
    static Element* RaiseListBoxSelectionChanged(Element* source);
    static Element* RaiseListBoxItemActivated(Element* source);
    static Element* RaiseDropDownSelectionChanged(Element* source);
    static Element* RaiseSliderValueChanged(Element* source);
    static Element* RaiseTreeViewSelectionChanged(Element* source);
    // From the TabContainer up, with the page's content element.
    static Element* RaiseTabDeselected(Element* tabContainer, Element* content);
    static Element* RaiseTabSelected(Element* tabContainer, Element* content);
    static Element* RaiseImageAnimationFinished(Element* source);
    static Element* RaiseSlideChanged(Element* source);

    // ---- Resources (declared in the element; seen by it and its descendants) ----
    // Puts a resource into the element's scope (made on the first) and asks for layout.
    bool AddResource(ElementResource* resource);
    // The nearest: this element's scope, then its ancestors', then the global scope.
    ElementResource* FindResource(const WCHAR* id, ElementResource::Kind kind);
    // "" when missing.
    const WCHAR* FindStringResource(const WCHAR* id);
    DefaultsElementResource* FindDefaultsResource(const WCHAR* id);
    BitmapRef* FindBitmapResource(const WCHAR* id);
    bool AddStringResource(const WCHAR* id, const WCHAR* text);
    bool AddBitmapResource(const WCHAR* id, const WCHAR* resourceIdentifier);
    ResourceScope* GetResourceScope() const { return resources_; }
    // Applies the Defaults resource of that id, found from `lookup` (the target when null), to the
    // target: its bases first, then its own values in order. Every resource applied (a base as
    // well) takes one from `remaining`, which bounds the work of base lists that name the same
    // resource more than once; when it runs out nothing more is applied (kTooManyApplications).
    // Without a counter one call may apply kMaxDefaultsApplications resources. Bases are applied
    // by recursion, so a chain of bases is cut at kMaxDefaultsBaseDepth below the applied resource
    // (kBasesTooDeep): far beyond any real theme, and well within a 1 MiB thread stack.
    static constexpr int kMaxDefaultsApplications = MarkupReader::kMaxDefaultsApplications;
    static constexpr int kMaxDefaultsBaseDepth = 64;
    enum class DefaultsResult { kApplied, kTooManyApplications, kBasesTooDeep };
    static DefaultsResult ApplyDefaults(Element* target, const WCHAR* defaultsId, Element* lookup = nullptr,
                                        int* remaining = nullptr);

    // ---- Search ----
    Element* FindElementWithId(const WCHAR* id);
    Element* FindElementBySerialNumber(int32_t serialNumber);
    PopupContentHolder* FindPopupContentHolder(const WCHAR* id);
    // Typed finders of classes built beside the core (sui/win/elements): templates, so that the
    // class need be complete only where they are called.
    template <class T = Text>
    T* FindText(const WCHAR* id) {
        return FindElementAs<T>(id);
    }
    template <class T = Image>
    T* FindImage(const WCHAR* id) {
        return FindElementAs<T>(id);
    }
    template <class T = RichText>
    T* FindRichText(const WCHAR* id) {
        return FindElementAs<T>(id);
    }
    template <class T = Edit>
    T* FindEdit(const WCHAR* id) {
        return FindElementAs<T>(id);
    }
    Element* FindMainLayer() { return FindElementWithId(u"MainLayer"); }
    Element* FindPopupLayer() { return FindElementWithId(u"PopupLayer"); }

    template <class T = CheckBox>
    T* FindCheckBox(const WCHAR* id) {
        return FindElementAs<T>(id);
    }
    template <class T = RadioButton>
    T* FindRadioButton(const WCHAR* id) {
        return FindElementAs<T>(id);
    }
    template <class T = HyperLink>
    T* FindHyperLink(const WCHAR* id) {
        return FindElementAs<T>(id);
    }
    template <class T = DropDown>
    T* FindDropDown(const WCHAR* id) {
        return FindElementAs<T>(id);
    }
    template <class T = ListBox>
    T* FindListBox(const WCHAR* id) {
        return FindElementAs<T>(id);
    }
    template <class T = Slider>
    T* FindSlider(const WCHAR* id) {
        return FindElementAs<T>(id);
    }
    template <class T = TabContainer>
    T* FindTabContainer(const WCHAR* id) {
        return FindElementAs<T>(id);
    }
    template <class T = Tab>
    T* FindTab(const WCHAR* id) {
        return FindElementAs<T>(id);
    }

    // ---- Operations on a descendant found by Id (nothing when none has the Id) ----
    void SetFocusById(const WCHAR* id);
    int SetVisibleById(const WCHAR* id, bool visible);
    int SetDisabledById(const WCHAR* id, bool disabled);
    int SetCollapsedById(const WCHAR* id, bool collapsed);
    void SetMinWidthById(const WCHAR* id, Length value);
    void SetMaxWidthById(const WCHAR* id, Length value);
    void SetMinHeightById(const WCHAR* id, Length value);
    void SetMaxHeightById(const WCHAR* id, Length value);
    // The text of the element with the Id, tried as each class that has one in the framework's
    // order (Text, RichText, RichTextRange, ButtonBase, DropDownItem, ListBoxItem; Seams.h); the
    // resource form loads it from a string resource of the UI language (RichText takes none).
    // The class's setter's result, 0 when no element of those classes has the Id.
    int SetTextById(const WCHAR* id, const WCHAR* text);
    int SetTextResourceById(const WCHAR* id, UINT stringId);
    // The ImageId of an Image.
    int SetImageIdById(const WCHAR* id, const WCHAR* imageId);
    // The ranges of the RichText with the Id from markup (text and Bold, Italic... elements), or
    // from a string resource of that markup; 0 when no RichText has the Id.
    int SetRichTextMarkupById(const WCHAR* id, const WCHAR* markup);
    int SetRichTextMarkupResourceById(const WCHAR* id, UINT stringId);
    // Detaches the element from its parent and hands it back.
    Element* RemoveElementById(const WCHAR* id);
    void DeleteElementById(const WCHAR* id);
    // A CheckBox's Checked and a RadioButton's Selected, through their property setters (no event);
    // an Id naming no such element reads false and sets nothing.
    template <class T = CheckBox>
    bool GetCheckedById(const WCHAR* id) {
        T* box = FindCheckBox<T>(id);
        return box && box->GetChecked();
    }
    template <class T = CheckBox>
    int SetCheckedById(const WCHAR* id, bool checked) {
        T* box = FindCheckBox<T>(id);
        return box ? box->SetChecked(checked) : kSuiOk;
    }
    template <class T = RadioButton>
    bool GetSelectedById(const WCHAR* id) {
        T* radio = FindRadioButton<T>(id);
        return radio && radio->GetSelected();
    }
    template <class T = RadioButton>
    int SetSelectedById(const WCHAR* id, bool selected) {
        T* radio = FindRadioButton<T>(id);
        return radio ? radio->SetSelected(selected) : kSuiOk;
    }
    // A Slider's Position (0 when no slider has the Id); setting goes through its setter, which
    // keeps the value in range and raises the change event.
    template <class T = Slider>
    int32_t GetSliderPositionById(const WCHAR* id) {
        T* slider = FindSlider<T>(id);
        return slider ? slider->GetPosition() : 0;
    }
    template <class T = Slider>
    int SetSliderPositionById(const WCHAR* id, int32_t position) {
        T* slider = FindSlider<T>(id);
        return slider ? slider->SetPosition(position) : kSuiOk;
    }
    // The selected item of a DropDown or a ListBox; null when none is selected or no such list
    // has the Id.
    template <class T = DropDown>
    auto* GetSelectedDropDownItemById(const WCHAR* id) {
        T* list = FindDropDown<T>(id);
        return list ? list->GetSelectedItem() : nullptr;
    }
    template <class T = ListBox>
    auto* GetSelectedListBoxItemById(const WCHAR* id) {
        T* list = FindListBox<T>(id);
        return list ? list->GetSelectedItem() : nullptr;
    }

    // An Edit's text (also of a PasswordEdit or MultiLineEdit), read from and written to its native
    // control: false and empty when no Edit has the Id; a control that is not there reads empty.
    template <class T = Edit>
    bool GetEditTextById(const WCHAR* id, SuiString& text) {
        T* edit = FindEdit<T>(id);
        if (!edit) {
            text.Empty();
            return false;
        }
        return edit->GetText(text);
    }
    template <class T = Edit>
    void SetEditTextById(const WCHAR* id, const WCHAR* text) {
        if (T* edit = FindEdit<T>(id)) edit->SetText(text);
    }
    template <class T = Edit>
    void SetEditTextResourceById(const WCHAR* id, UINT stringId) {
        if (T* edit = FindEdit<T>(id)) edit->SetTextFromStringId(stringId);
    }

protected:
    // Passes a repaint of the rectangle (null: the bounds) to the parent, whatever the element's
    // own visibility.
    void InvalidateThroughParent(const Rect* rect);
    // Asks the window the element is shown in for a layout pass, even while collapsed.
    void ScheduleLayoutOfWindow();

private:
    int SetFlag(uint32_t flag, bool on);
    int SetLayoutFlag(uint32_t flag, bool on);
    int SetLayoutLength(Length& field, Length value);
    FontDescription* EnsureFont();
    const FontDescription* NearestFont(uint32_t bit) const;
    // The property declared on the element (made when missing); null when it cannot be had.
    PropertyValue* DeclareExpressionProperty(const WCHAR* name, bool* created);
    template <class Set>
    bool SetExpressionProperty(const WCHAR* name, Set set);
    bool ComputeRightToLeft() const;
    template <class Visit>
    Element* Search(Visit matches, bool honourHiding);

    int32_t serialNumber_;
    Element* parent_ = nullptr;
    HWND hostWindow_ = nullptr;
    Size desiredSize_;
    Rect bounds_;
    uint32_t flags_ = kVisible | kEffectivelyVisible;
    SuiString id_;
    Length paddingLeft_ = 0, paddingTop_ = 0, paddingRight_ = 0, paddingBottom_ = 0;
    Length minWidth_ = 0, minHeight_ = 0;
    Length maxWidth_ = kNoLimit, maxHeight_ = kNoLimit;
    int32_t layoutDirection_ = 0;
    int32_t cursor_ = 0;
    ToolTip* toolTip_ = nullptr;
    ToolTipPresenter* toolTipWindow_ = nullptr;
    FontDescription* font_ = nullptr;
    ExpressionPropertyCollection* expressionProperties_ = nullptr;
    AccessibilityProxy* accessible_ = nullptr;
    ResourceScope* resources_ = nullptr;
};

// While it lives, the tip an element had when it began is held back instead of deleted when the
// element's tip is replaced (SetToolTip, ToolTipText), so that a markup read into the element that
// fails can give it back. Keepers nest on a thread; each holds back only its element's first tip.
class ToolTipKeeper {
public:
    explicit ToolTipKeeper(Element* element);
    ToolTipKeeper(const ToolTipKeeper&) = delete;
    ToolTipKeeper& operator=(const ToolTipKeeper&) = delete;
    // Deletes the held-back tip unless it was taken.
    ~ToolTipKeeper();
    // The held-back tip, handed over (null when it was not replaced or the element had none).
    ToolTip* Take();
    // Holds `previous` back when a keeper of `element` waits for it; false when none does.
    static bool Keep(Element* element, ToolTip* previous);

private:
    Element* element_;
    ToolTip* original_;
    ToolTip* kept_ = nullptr;
    ToolTipKeeper* outer_;
};

// The five framework-wide references to elements (none owned; null when none). The input layer
// changes them by its rules; the element base only reads and clears them.
struct ElementReferences {
    Element* focused = nullptr;
    Element* capture = nullptr;
    Element* mouseOver = nullptr;
    Element* dropTarget = nullptr;
    Element* toolTip = nullptr;
};
ElementReferences& GetElementReferences();
Element* GetFocusedElement();
// The framework-level focus change: the reference moves first, then the previous element gets
// OnLostFocus and the new one OnGotFocus and its accessibility focus event. Nothing when unchanged.
void SetFocusedElement(Element* element);
// The element under the mouse changed (the host window, on every mouse move and on leaving):
// OnMouseLeave from the previous element up to (not including) the common ancestor, OnMouseEnter
// from the new element up to it, then OnMouseMove to the new element and every ancestor.
void SetMouseOverElement(POINT screenPoint, Element* element);
// The same with OnDragLeave and OnDragEnter for a drag over a window; then OnDragOver is asked of
// the new element and its ancestors until one answers an effect other than 0, which is answered.
DWORD SetDropTargetElement(IUnknown* data, DWORD allowedEffects, ModifierKeys modifiers, MouseButtons buttons,
                           POINT screenPoint, Element* element);

// The current state of the mouse buttons and modifier keys, and the masks of a drag-and-drop key
// state (left 0x1, right 0x2, middle 0x10; Ctrl 0x8, Shift 0x4, Alt 0x20).
MouseButtons GetMouseButtons();
ModifierKeys GetModifierKeys();
MouseButtons MouseButtonsFromKeyState(DWORD keyState);
ModifierKeys ModifiersFromKeyState(DWORD keyState);
// Clears, without notifications, each reference that names the element.
void ClearElementReferences(Element* element);

// A 16-bit id for a native child control: 101, 102, ... 65535, then 100, 101, ...
WORD AllocateControlId();
