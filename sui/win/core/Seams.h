#pragma once
// What the element base calls of parts of the framework that are built elsewhere: the tooltip
// window and the drag record (the accessibility proxy has its own header). Each is declared here with the least
// behaviour the elements rely on; the window host installs the real ones.
#include "host/win/com.h"
#include "host/win/types.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/AccessibilityProxy.h"
#include "sui/win/core/Geometry.h"

class Element;
class ToolTip;
using HDC = struct HDC__*;

// ---- Tooltip window -------------------------------------------------------------------------
// The window that shows an element's tooltip content; made on the element's first ShowToolTip.
class ToolTipPresenter {
public:
    virtual ~ToolTipPresenter() = default;
    // Shows the tip for a point in the host window's client coordinates.
    virtual void ShowAt(POINT clientPoint) = 0;
    // Hides the tip; `reset` restarts the hover delay.
    virtual void Hide(bool reset) = 0;
    // The owning element is now shown in another window (null: in none). The tip's pop-ups belong
    // to the window they were made for: they go, and the next show makes them for this one.
    virtual void SetOwnerWindow(HWND owner) = 0;
};
// Makes the window for an element: its host window, the direction and the content to show.
using ToolTipWindowFactory = ToolTipPresenter* (*)(Element* owner, HWND host, bool rightToLeft, ToolTip* content);
ToolTipWindowFactory SetToolTipWindowFactory(ToolTipWindowFactory factory);
ToolTipPresenter* CreateToolTipWindow(Element* owner, HWND host, bool rightToLeft, ToolTip* content);
// The element class of the real tooltip window (the only parent a ToolTip accepts), installed
// with its factory; null until then.
void SetToolTipWindowTypeId(int (*typeId)());
bool IsToolTipWindowElement(Element* element);

// The text element a ToolTipText shows (the Text element class); null until it exists.
using TextElementFactory = Element* (*)(const WCHAR* text);
TextElementFactory SetTextElementFactory(TextElementFactory factory);
Element* CreateTextElement(const WCHAR* text);

// ---- Texts and images of elements found by Id ------------------------------------------------
// How the by-Id operations (Element::SetTextById...) reach the classes built beside the core. The
// text classes are tried in this fixed order; each class's library installs its entry, and an
// entry left empty is skipped.
enum class TextTargetSlot : int { Text, RichText, RichTextRange, ButtonBase, DropDownItem, ListBoxItem, Count };
struct TextTarget {
    int (*typeId)() = nullptr;  // the class's StaticTypeId
    int (*setText)(Element* element, const WCHAR* text) = nullptr;
    // From a string resource of the UI language; null when the class takes no such text.
    int (*setTextFromResource)(Element* element, UINT id) = nullptr;
    const WCHAR* (*getText)(Element* element) = nullptr;
};
void SetTextTarget(TextTargetSlot slot, const TextTarget& target);
const TextTarget& GetTextTarget(TextTargetSlot slot);
// The class whose ImageId the by-Id operations set and read (Image).
struct ImageTarget {
    int (*typeId)() = nullptr;
    int (*setImageId)(Element* element, const WCHAR* imageId) = nullptr;
    const WCHAR* (*getImageId)(Element* element) = nullptr;
};
void SetImageTarget(const ImageTarget& target);
const ImageTarget& GetImageTarget();
// The class whose Progress and ProgressRange the window's by-Id helpers set and read (ProgressBar).
struct ProgressTarget {
    int (*typeId)() = nullptr;
    int (*setProgress)(Element* element, int32_t progress) = nullptr;
    int (*setRange)(Element* element, int32_t range) = nullptr;
    int32_t (*getProgress)(Element* element) = nullptr;
};
void SetProgressTarget(const ProgressTarget& target);
const ProgressTarget& GetProgressTarget();
// The class whose ranges the by-Id markup operations replace (RichText), and the framework's
// switch that keeps its formatter from the text services.
struct RichTextMarkupTarget {
    int (*typeId)() = nullptr;
    int (*setMarkup)(Element* element, const WCHAR* markup) = nullptr;
    int (*setMarkupFromResource)(Element* element, UINT id) = nullptr;
    void (*setFormatterDisabled)(bool disabled) = nullptr;
};
void SetRichTextMarkupTarget(const RichTextMarkupTarget& target);
const RichTextMarkupTarget& GetRichTextMarkupTarget();
// New rich-text formatters leave the text services alone (always the plain fallback); every live
// window lays out and repaints.
void SetRichTextFormatterDisabled(bool disabled);

// ---- Accessibility ------------------------------------------------------------------------------
// An element's accessible object is an AccessibilityProxy (sui/win/core/AccessibilityProxy.h):
// counted, and detached from its element when the element goes.

// ---- Drag and drop ------------------------------------------------------------------------------
// The data object that carries a text in a clipboard format (a new reference to a TextDataObject
// unless a test put another factory in place; null when memory runs out).
using TextDataObjectFactory = IUnknown* (*)(const WCHAR* text, UINT format);
TextDataObjectFactory SetTextDataObjectFactory(TextDataObjectFactory factory);
IUnknown* CreateTextDataObject(const WCHAR* text, UINT format);

// What an element hands over when a drag starts: a text with its clipboard format, or a data object.
class DragData {
public:
    DragData() = default;
    DragData(const DragData&) = delete;
    DragData& operator=(const DragData&) = delete;
    ~DragData() { Clear(); }
    void SetText(const WCHAR* text, UINT format);
    void SetDataObject(IUnknown* dataObject);
    // A new reference to the data object (null when there is none).
    void GetDataObject(IUnknown** dataObject) const;
    const SuiString& GetText() const { return text_; }
    UINT GetFormat() const { return format_; }
    void Clear();

private:
    SuiString text_;
    UINT format_ = 0;
    IUnknown* dataObject_ = nullptr;
};
