// The element base's fonts, tooltips, framework references, search and by-Id operations.
#include <cmath>
#include <new>
#include <utility>

#include "sui/win/core/Element.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/WindowBase.h"

// ---- Fonts and text colours -------------------------------------------------------------------

FontDescription* Element::EnsureFont() {
    if (!font_) font_ = new (std::nothrow) FontDescription;
    return font_;
}

int Element::SetFontName(const WCHAR* face) {
    FontDescription* font = EnsureFont();
    if (!font || !font->SetFace(SuiApplyFontNameOverride(face))) return kSuiOutOfMemory;
    OnFontChanged();
    return kSuiOk;
}

int Element::SetFontSize(float points) {
    // An infinite size is no size: no font could be made for it.
    if (!(points > 0) || !std::isfinite(points)) return kSuiInvalidValue;
    FontDescription* font = EnsureFont();
    if (!font) return kSuiOutOfMemory;
    // The size that is stored is whatever `SuiApplyMinimumFontSize` returns, not necessarily
    // `points` itself.
    font->SetSize(SuiApplyMinimumFontSize(points));
    OnFontChanged();
    return kSuiOk;
}

// The other font and colour setters: make the description, store, tell the element.
#define SUI_FONT_SETTER(Name, Type, Store, Notify)       \
    int Element::Name(Type value) {                      \
        FontDescription* font = EnsureFont();            \
        if (!font) return kSuiOutOfMemory;               \
        font->Store(value);                              \
        Notify();                                        \
        return kSuiOk;                                   \
    }
// Each line expands to a full setter. For example, SetFontWeight makes the description if needed,
// stores through SetWeight and then calls OnFontChanged; a failed allocation answers
// kSuiOutOfMemory and stores nothing.
SUI_FONT_SETTER(SetFontWeight, int32_t, SetWeight, OnFontChanged)
SUI_FONT_SETTER(SetItalic, bool, SetItalic, OnFontChanged)
SUI_FONT_SETTER(SetUnderline, bool, SetUnderline, OnFontChanged)
SUI_FONT_SETTER(SetTextColor, Color, SetTextColor, OnTextColorChanged)
SUI_FONT_SETTER(SetDisabledTextColor, Color, SetDisabledTextColor, OnTextColorChanged)
SUI_FONT_SETTER(SetHighlightedTextColor, Color, SetHighlightedTextColor, OnTextColorChanged)
#undef SUI_FONT_SETTER

void Element::OnFontChanged() {
    // The base version only passes the notice to each non-null child in turn, so it travels down
    // the subtree. Descendants without their own value read the changed attribute from this
    // element.
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i)) child->OnFontChanged();
}

void Element::OnTextColorChanged() {
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i)) child->OnTextColorChanged();
}

// Walks from this element through its parents and returns the first description whose mask holds
// every bit in `bit`. For example, if the element sets only size and its parent sets face, then
// asking for kFace returns the parent's description.
const FontDescription* Element::NearestFont(uint32_t bit) const {
    for (const Element* e = this; e; e = e->parent_)
        if (e->font_ && e->font_->HasAll(bit)) return e->font_;
    return nullptr;
}

void Element::ResolveFont(FontDescription& description, uint32_t mask) const {
    // Each requested attribute first gets the framework default. Bits outside `mask` are left as
    // the caller supplied them.
    if (mask & FontDescription::kFace) description.SetFace(FontDescription::kDefaultFace);
    if (mask & FontDescription::kSize) description.SetSize(FontDescription::kDefaultSize);
    if (mask & FontDescription::kWeight) description.SetWeight(FontDescription::kDefaultWeight);
    if (mask & FontDescription::kItalic) description.SetItalic(false);
    if (mask & FontDescription::kUnderline) description.SetUnderline(false);
    if (mask & FontDescription::kTextColor) description.SetTextColor(FontDescription::kDefaultTextColor);
    if (mask & FontDescription::kDisabledTextColor)
        description.SetDisabledTextColor(FontDescription::kDefaultDisabledTextColor);
    if (mask & FontDescription::kHighlightedTextColor)
        description.SetHighlightedTextColor(FontDescription::kDefaultHighlightedTextColor);
    // Each pass copies only the still-missing bits, then clears them from `mask`, so a farther
    // ancestor can never override a nearer one. The loop ends early once every bit is found.
    // Example: mask = face|size, the element has size and the parent has face, so size comes from
    // the element and face from the parent.
    for (const Element* e = this; e && mask; e = e->parent_) {
        if (!e->font_) continue;
        uint32_t found = mask & e->font_->GetMask();
        description.TakeFrom(*e->font_, found);
        mask &= ~found;
    }
}

namespace {

// An inherited attribute: the nearest description's (itself first), else the framework default.
template <class T>
T Inherited(const FontDescription* nearest, T (FontDescription::*get)() const, T fallback) {
    // With no description holding the attribute anywhere up the chain, the framework default is
    // returned.
    return nearest ? (nearest->*get)() : fallback;
}

}  // namespace

const WCHAR* Element::GetFontName() const {
    return Inherited(NearestFont(FontDescription::kFace), &FontDescription::GetFace, FontDescription::kDefaultFace);
}
float Element::GetFontSize() const {
    return Inherited(NearestFont(FontDescription::kSize), &FontDescription::GetSize, FontDescription::kDefaultSize);
}
int32_t Element::GetFontWeight() const {
    return Inherited(NearestFont(FontDescription::kWeight), &FontDescription::GetWeight, FontDescription::kDefaultWeight);
}
bool Element::GetItalic() const {
    return Inherited(NearestFont(FontDescription::kItalic), &FontDescription::GetItalic, false);
}
bool Element::GetUnderline() const {
    return Inherited(NearestFont(FontDescription::kUnderline), &FontDescription::GetUnderline, false);
}
Color Element::GetTextColor() const {
    return Inherited(NearestFont(FontDescription::kTextColor), &FontDescription::GetTextColor,
                     FontDescription::kDefaultTextColor);
}
Color Element::GetDisabledTextColor() const {
    return Inherited(NearestFont(FontDescription::kDisabledTextColor), &FontDescription::GetDisabledTextColor,
                     FontDescription::kDefaultDisabledTextColor);
}
Color Element::GetHighlightedTextColor() const {
    return Inherited(NearestFont(FontDescription::kHighlightedTextColor), &FontDescription::GetHighlightedTextColor,
                     FontDescription::kDefaultHighlightedTextColor);
}

Color Element::GetEffectiveTextColor(bool highlighted) const {
    // Highlighting takes precedence over the disabled state.
    if (highlighted) return GetHighlightedTextColor();
    return IsEffectivelyDisabled() ? GetDisabledTextColor() : GetTextColor();
}

// ---- Tooltips ---------------------------------------------------------------------------------

int Element::SetToolTipText(const WCHAR* text) {
    // Null or empty text removes any tooltip instead of making an empty one.
    if (IsNullOrEmpty(text)) {
        SetToolTip(nullptr);
        return kSuiOk;
    }
    auto* tip = new (std::nothrow) ToolTip;
    if (!tip) return kSuiOutOfMemory;
    // If the text element cannot be made, the tooltip is still installed, just empty. If AddChild
    // fails, the tip did not take the text element, so it is deleted here.
    if (Element* shown = CreateTextElement(text)) {
        if (tip->AddChild(shown) != kSuiOk) delete shown;
    }
    SetToolTip(tip);
    return kSuiOk;
}

void Element::SetToolTip(ToolTip* content) {
    ToolTip* previous = ExchangeToolTip(content);
    // The old tooltip goes to a matching active ToolTipKeeper instead of being deleted. Only when
    // no keeper claims it is it deleted here.
    if (previous && ToolTipKeeper::Keep(this, previous)) return;
    delete previous;
}

namespace {

// A per-thread stack of live keepers, innermost first, linked through `outer_`.
thread_local ToolTipKeeper* g_innermostKeeper = nullptr;

}  // namespace

// Records the element's tooltip at the time of construction and pushes this keeper onto the
// thread's stack.
ToolTipKeeper::ToolTipKeeper(Element* element)
    : element_(element), original_(element ? element->GetToolTip() : nullptr), outer_(g_innermostKeeper) {
    g_innermostKeeper = this;
}

ToolTipKeeper::~ToolTipKeeper() {
    // Popping restores the outer keeper, so keepers must be destroyed in the reverse order of
    // their construction. A kept tooltip that was never taken is deleted with the keeper.
    g_innermostKeeper = outer_;
    delete kept_;
}

// Hands ownership of the kept tooltip to the caller and leaves nothing for the destructor to
// delete.
ToolTip* ToolTipKeeper::Take() { return std::exchange(kept_, nullptr); }

bool ToolTipKeeper::Keep(Element* element, ToolTip* previous) {
    for (ToolTipKeeper* keeper = g_innermostKeeper; keeper; keeper = keeper->outer_) {
        // A keeper only claims the tooltip that was on its own element when it was built, and only
        // if it holds nothing yet. The search runs from the innermost keeper outward, so at most
        // one keeper takes it.
        if (keeper->element_ != element || keeper->original_ != previous || keeper->kept_) continue;
        keeper->kept_ = previous;
        return true;
    }
    return false;
}

ToolTip* Element::ExchangeToolTip(ToolTip* content) {
    // Setting the current tooltip again answers null, so SetToolTip deletes nothing and the window
    // stays up.
    if (content == toolTip_) return nullptr;
    // The popup window was made for the old content, so it is hidden and deleted before the swap.
    if (toolTipWindow_) {
        toolTipWindow_->Hide(true);
        delete toolTipWindow_;
        toolTipWindow_ = nullptr;
    }
    ToolTip* previous = toolTip_;
    if (previous) previous->SetOwner(nullptr);
    toolTip_ = content;
    if (toolTip_) toolTip_->SetOwner(this);
    return previous;
}

void Element::ShowToolTip(POINT clientPoint) {
    if (!toolTip_) return;
    // The window is made lazily on the first show. If creation fails, nothing is shown, and the
    // next call tries again.
    if (!toolTipWindow_) toolTipWindow_ = CreateToolTipWindow(this, hostWindow_, IsRightToLeft(), toolTip_);
    if (toolTipWindow_) toolTipWindow_->ShowAt(clientPoint);
}

void Element::HideToolTip(bool reset) {
    if (toolTipWindow_) toolTipWindow_->Hide(reset);
}

// ---- Focus, capture, cursor, accessibility ----------------------------------------------------

void Element::SetFocus() {
    if (WindowBase* window = GetRootWindow()) window->SetFocusedElement(this);
}

bool Element::IsFocused() { return GetRootWindow() && GetFocusedElement() == this; }

void Element::DropFocus() {
    // Only the focused element can drop focus; otherwise the call does nothing.
    if (GetFocusedElement() != this) return;
    WindowBase* window = GetRootWindow();
    if (!window) {
        // Without a root window there is no one to move focus to, so the shared reference is
        // cleared directly.
        GetElementReferences().focused = nullptr;
        return;
    }
    // Focus moves to the root window when that is a different element that can interact; otherwise
    // focus goes to null.
    window->SetFocusedElement(window != this && window->CanInteract() ? window : nullptr);
    // If the window left focus on this element, the reference is cleared by hand so the drop still
    // takes effect.
    if (GetFocusedElement() == this) GetElementReferences().focused = nullptr;
}

bool Element::SetCapture() {
    WindowBase* window = GetRootWindow();
    if (!window) return false;
    ElementReferences& references = GetElementReferences();
    if (references.capture != this) {
        Element* previous = references.capture;
        // The new capture is recorded before the previous holder's OnCaptureLost runs, so that
        // holder already sees HasCapture as false.
        references.capture = this;
        window->SetCaptureGuarded();
        if (previous) previous->OnCaptureLost();
    }
    // The result is rechecked, because the window call and OnCaptureLost run in between and can
    // change the capture.
    return references.capture == this;
}

void Element::ReleaseCapture() {
    ElementReferences& references = GetElementReferences();
    if (references.capture != this) return;
    // The reference is cleared first, so OnCaptureLost and anything the window triggers see no
    // capture.
    references.capture = nullptr;
    if (WindowBase* window = GetRootWindow()) window->ReleaseCaptureGuarded();
    OnCaptureLost();
}

bool Element::HasCapture() const { return GetElementReferences().capture == this; }

void Element::RequestCursorUpdate() {
    if (WindowBase* window = GetRootWindow()) window->PostFakeMouseMove();
}

int Element::GetAccessibleState() {
    // The focused value includes the tab-stop bit, so a focused element carries that bit even when
    // it is not a tab stop.
    int state = IsEffectivelyDisabled() ? 1 : 0;
    if (IsTabStop() && CanInteract()) state |= 0x100000;
    if (GetFocusedElement() == this) state |= 0x100004;
    return state;
}

void Element::CreateAccessibleObject(AccessibilityProxy** proxy) { *proxy = new (std::nothrow) AccessibilityProxy(this); }

void Element::GetAccessibleObject(AccessibilityProxy** proxy) {
    *proxy = nullptr;
    if (!IsAccessibleObject()) return;
    // The proxy is made once and cached in `accessible_`. Each call adds a reference for the
    // caller. The result is null when the element is not accessible or the proxy could not be
    // made.
    if (!accessible_) CreateAccessibleObject(&accessible_);
    if (accessible_) {
        accessible_->AddRef();
        *proxy = accessible_;
    }
}

// ---- Search -----------------------------------------------------------------------------------

template <class Visit>
Element* Element::Search(Visit matches, bool honourHiding) {
    // The starting element is tested first, before any hiding rule is applied.
    if (matches(this)) return this;
    // Depth first in child order; a child that hides its contents is matched but not entered.
    auto descend = [&](auto& self, Element* parent) -> Element* {
        for (int i = 0; i < parent->GetChildCount(); ++i) {
            Element* child = parent->GetChild(i);
            if (!child) continue;
            if (matches(child)) return child;
            // A hiding child can itself match, but its descendants are skipped. With
            // `honourHiding` false, every descendant is searched.
            if (honourHiding && child->GetHideContentsFromOutsideSearchers()) continue;
            if (Element* found = self(self, child)) return found;
        }
        return nullptr;
    };
    return descend(descend, this);
}

Element* Element::FindElementWithId(const WCHAR* id) {
    // A null or empty id matches nothing, so none of the by-Id operations below act.
    if (IsNullOrEmpty(id)) return nullptr;
    return Search([&](Element* e) { return e->HasId(id); }, true);
}

Element* Element::FindElementBySerialNumber(int32_t serialNumber) {
    // Serial-number lookup ignores hiding and reaches every descendant.
    return Search([&](Element* e) { return e->serialNumber_ == serialNumber; }, false);
}

PopupContentHolder* Element::FindPopupContentHolder(const WCHAR* id) { return FindElementAs<PopupContentHolder>(id); }

bool Element::IsWindowBase() { return As<WindowBase>() != nullptr; }

// ---- Operations on a descendant found by Id ---------------------------------------------------

void Element::SetFocusById(const WCHAR* id) {
    if (Element* e = FindElementWithId(id)) e->SetFocus();
}

int Element::SetVisibleById(const WCHAR* id, bool visible) {
    Element* e = FindElementWithId(id);
    // A missing element is not an error: the call answers kSuiOk and changes nothing.
    return e ? e->SetVisible(visible) : kSuiOk;
}

int Element::SetDisabledById(const WCHAR* id, bool disabled) {
    Element* e = FindElementWithId(id);
    return e ? e->SetDisabled(disabled) : kSuiOk;
}

int Element::SetCollapsedById(const WCHAR* id, bool collapsed) {
    Element* e = FindElementWithId(id);
    return e ? e->SetCollapsed(collapsed) : kSuiOk;
}

void Element::SetMinWidthById(const WCHAR* id, Length value) {
    if (Element* e = FindElementWithId(id)) e->SetMinWidth(value);
}

void Element::SetMaxWidthById(const WCHAR* id, Length value) {
    if (Element* e = FindElementWithId(id)) e->SetMaxWidth(value);
}

void Element::SetMinHeightById(const WCHAR* id, Length value) {
    if (Element* e = FindElementWithId(id)) e->SetMinHeight(value);
}

void Element::SetMaxHeightById(const WCHAR* id, Length value) {
    if (Element* e = FindElementWithId(id)) e->SetMaxHeight(value);
}

namespace {

// The entry of the first text class the element is (or derives from) that offers `operation`.
template <class Operation>
const TextTarget* TextTargetOf(Element* element, Operation operation) {
    if (!element) return nullptr;
    // Slots are tried in order, and the first entry whose type the element casts to and that has
    // the operation wins. Slot order therefore decides which entry serves an element that matches
    // several.
    for (int slot = 0; slot < static_cast<int>(TextTargetSlot::Count); ++slot) {
        const TextTarget& target = GetTextTarget(static_cast<TextTargetSlot>(slot));
        // `target.*operation` reads the chosen function-pointer field; a null field means that
        // entry does not offer the operation.
        if (target.typeId && target.*operation && element->CastTo(target.typeId())) return &target;
    }
    return nullptr;
}

}  // namespace

int Element::SetTextById(const WCHAR* id, const WCHAR* text) {
    Element* element = FindElementWithId(id);
    const TextTarget* target = TextTargetOf(element, &TextTarget::setText);
    // An element that is missing or not a text target leaves the text unset and still answers
    // kSuiOk.
    return target ? target->setText(element, text) : kSuiOk;
}

int Element::SetTextResourceById(const WCHAR* id, UINT stringId) {
    Element* element = FindElementWithId(id);
    const TextTarget* target = TextTargetOf(element, &TextTarget::setTextFromResource);
    return target ? target->setTextFromResource(element, stringId) : kSuiOk;
}

int Element::SetImageIdById(const WCHAR* id, const WCHAR* imageId) {
    const ImageTarget& target = GetImageTarget();
    Element* element = FindElementWithId(id);
    // There is a single image target; an element that is missing or of another type answers
    // kSuiOk.
    if (!element || !target.typeId || !element->CastTo(target.typeId())) return kSuiOk;
    return target.setImageId(element, imageId);
}

int Element::SetRichTextMarkupById(const WCHAR* id, const WCHAR* markup) {
    const RichTextMarkupTarget& target = GetRichTextMarkupTarget();
    Element* element = FindElementWithId(id);
    // Each markup operation is checked separately, since either function pointer may be null.
    if (!element || !target.typeId || !target.setMarkup || !element->CastTo(target.typeId())) return kSuiOk;
    return target.setMarkup(element, markup);
}

int Element::SetRichTextMarkupResourceById(const WCHAR* id, UINT stringId) {
    const RichTextMarkupTarget& target = GetRichTextMarkupTarget();
    Element* element = FindElementWithId(id);
    if (!element || !target.typeId || !target.setMarkupFromResource || !element->CastTo(target.typeId())) return kSuiOk;
    return target.setMarkupFromResource(element, stringId);
}

Element* Element::RemoveElementById(const WCHAR* id) {
    Element* e = FindElementWithId(id);
    // An element that is not found, or has no parent (such as the root), is not removed, and the
    // call answers null.
    if (!e || !e->parent_) return nullptr;
    int index = e->parent_->IndexOfChild(e);
    // The removed element is returned to the caller, who owns it from then on.
    return index >= 0 ? e->parent_->RemoveChild(index) : nullptr;
}

// When nothing was removed, this deletes null and does nothing.
void Element::DeleteElementById(const WCHAR* id) { delete RemoveElementById(id); }
