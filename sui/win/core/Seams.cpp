/*
 * Keeps the process-wide hooks that other libraries install. Each setter replaces its entry, and
 * each factory setter returns the previous factory so it can be put back. Callers get null results
 * or empty entries while nothing is installed. DragData holds either a text with its format or one
 * counted data object, and every setter clears the old payload first.
 */
#include "sui/win/core/Seams.h"

#include <array>
#include <utility>

#include "sui/win/core/DataObjects.h"
#include "sui/win/core/Element.h"

namespace {

ToolTipWindowFactory g_toolTipWindows = nullptr;
int (*g_toolTipWindowTypeId)() = nullptr;
TextElementFactory g_textElements = nullptr;
// Unlike the other hooks, the text data object factory starts installed.
TextDataObjectFactory g_textDataObjects = &NewTextDataObject;
std::array<TextTarget, static_cast<size_t>(TextTargetSlot::Count)> g_textTargets;
ImageTarget g_imageTarget;
ProgressTarget g_progressTarget;
RichTextMarkupTarget g_richTextMarkupTarget;

}  // namespace

// Slots at or past Count are ignored; GetTextTarget answers them with an all-null entry, so
// callers must test each function pointer.
void SetTextTarget(TextTargetSlot slot, const TextTarget& target) {
    if (slot < TextTargetSlot::Count) g_textTargets[static_cast<size_t>(slot)] = target;
}

const TextTarget& GetTextTarget(TextTargetSlot slot) {
    static const TextTarget kNone{};
    return slot < TextTargetSlot::Count ? g_textTargets[static_cast<size_t>(slot)] : kNone;
}

void SetImageTarget(const ImageTarget& target) { g_imageTarget = target; }
const ImageTarget& GetImageTarget() { return g_imageTarget; }

void SetProgressTarget(const ProgressTarget& target) { g_progressTarget = target; }
const ProgressTarget& GetProgressTarget() { return g_progressTarget; }

void SetRichTextMarkupTarget(const RichTextMarkupTarget& target) { g_richTextMarkupTarget = target; }
const RichTextMarkupTarget& GetRichTextMarkupTarget() { return g_richTextMarkupTarget; }

void SetRichTextFormatterDisabled(bool disabled) {
    if (g_richTextMarkupTarget.setFormatterDisabled) g_richTextMarkupTarget.setFormatterDisabled(disabled);
}

// Returns the previous factory so that a caller can restore it later.
ToolTipWindowFactory SetToolTipWindowFactory(ToolTipWindowFactory factory) {
    return std::exchange(g_toolTipWindows, factory);
}

ToolTipPresenter* CreateToolTipWindow(Element* owner, HWND host, bool rightToLeft, ToolTip* content) {
    return g_toolTipWindows ? g_toolTipWindows(owner, host, rightToLeft, content) : nullptr;
}

void SetToolTipWindowTypeId(int (*typeId)()) { g_toolTipWindowTypeId = typeId; }

// False for every element until a type-id function is installed.
bool IsToolTipWindowElement(Element* element) {
    return element && g_toolTipWindowTypeId && element->CastTo(g_toolTipWindowTypeId());
}

TextElementFactory SetTextElementFactory(TextElementFactory factory) { return std::exchange(g_textElements, factory); }

Element* CreateTextElement(const WCHAR* text) { return g_textElements ? g_textElements(text) : nullptr; }

TextDataObjectFactory SetTextDataObjectFactory(TextDataObjectFactory factory) {
    return std::exchange(g_textDataObjects, factory);
}

IUnknown* CreateTextDataObject(const WCHAR* text, UINT format) {
    return g_textDataObjects ? g_textDataObjects(text, format) : nullptr;
}

void DragData::SetText(const WCHAR* text, UINT format) {
    Clear();
    text_.Assign(text);
    format_ = format;
}

void DragData::SetDataObject(IUnknown* dataObject) {
    Clear();
    dataObject_ = dataObject;
    // The held reference is released by Clear, including through the destructor.
    if (dataObject_) dataObject_->AddRef();
}

void DragData::GetDataObject(IUnknown** dataObject) const {
    *dataObject = dataObject_;
    if (dataObject_) dataObject_->AddRef();
}

// Clearing text, format and object together ensures that only one kind of payload is ever held.
void DragData::Clear() {
    text_.Empty();
    format_ = 0;
    if (dataObject_) dataObject_->Release();
    dataObject_ = nullptr;
}
