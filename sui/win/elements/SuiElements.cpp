/*
 * Fills the framework's type registry with this library's element classes and installs the hooks
 * the core reaches them through. These are the button services, a factory for plain Text elements,
 * the by-Id text and image targets, the rich-text markup target, the image service and the cache
 * refreshers. Each hook is a small lambda or function that casts the element to the expected class
 * and forwards the call. RegisterSuiElements must run while the framework is up. Its first step
 * books ForgetElementSeams among the shutdown callbacks, and that function resets these seams to
 * empty values.
 */
#include "sui/win/elements/SuiElements.h"

#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/ElementTypes.h"
#include "sui/win/core/ItemElements.h"
#include "sui/win/core/Seams.h"
#include "sui/win/core/SystemSettingsWatcher.h"
#include "sui/win/core/WindowBase.h"
#include "sui/win/elements/BitmapCache.h"
#include "sui/win/elements/BulletedList.h"
#include "sui/win/elements/Button.h"
#include "sui/win/elements/Edit.h"
#include "sui/win/elements/FontCache.h"
#include "sui/win/elements/Image.h"
#include "sui/win/elements/Include.h"
#include "sui/win/elements/ListGridElements.h"
#include "sui/win/elements/FlashPlayer.h"
#include "sui/win/elements/RichText.h"
#include "sui/win/elements/RtfViewer.h"
#include "sui/win/elements/WebBrowser.h"
#include "sui/win/elements/ShieldIcon.h"
#include "sui/win/elements/StackPanels.h"
#include "sui/win/elements/Tabs.h"
#include "sui/win/elements/Text.h"
#include "sui/win/elements/ToggleButtons.h"
#include "sui/win/elements/TreeView.h"

namespace {

// This null-tolerant cast is shared by the four button services that take a button. Each of them
// therefore gives a neutral answer (false, no click or 0) for a null element or for one that isn't
// a Button.
Button* SuiElementsAsButton(Element* element) { return element ? element->As<Button>() : nullptr; }

Text* AsText(Element* element) { return static_cast<Text*>(element->CastTo(Text::StaticTypeId())); }
RichText* AsRichText(Element* element) { return element->As<RichText>(); }
RichTextRange* AsRange(Element* element) { return element->As<RichTextRange>(); }

// The rich-text classes: their names, by-Id texts and the framework's formatter switch.
bool RegisterRichText() {
    // Each registration runs even after an earlier one fails, and ok ends false if any of them
    // did.
    bool ok = true;
    ok &= RegisterElementType(u"RichText", RichText::StaticTypeId(), &RichText::Create, false);
    ok &= RegisterElementType(u"RichTextRange", RichTextRange::StaticTypeId(), &RichTextRange::Create, false);
    ok &= RegisterElementType(u"Bold", Bold::StaticTypeId(), &Bold::Create, false);
    ok &= RegisterElementType(u"Italic", Italic::StaticTypeId(), &Italic::Create, false);
    ok &= RegisterElementType(u"Underline", Underline::StaticTypeId(), &Underline::Create, false);
    // The RichText target sets no setTextFromResource and reads its text back through
    // GetTextValue. The range target below fills in all three.
    TextTarget richText;
    richText.typeId = &RichText::StaticTypeId;
    richText.setText = [](Element* element, const WCHAR* value) { return AsRichText(element)->SetText(value); };
    richText.getText = [](Element* element) { return AsRichText(element)->GetTextValue(); };
    SetTextTarget(TextTargetSlot::RichText, richText);
    TextTarget range;
    range.typeId = &RichTextRange::StaticTypeId;
    range.setText = [](Element* element, const WCHAR* value) { return AsRange(element)->SetText(value); };
    range.setTextFromResource = [](Element* element, UINT id) { return AsRange(element)->SetTextFromResource(id); };
    range.getText = [](Element* element) { return AsRange(element)->GetText(); };
    SetTextTarget(TextTargetSlot::RichTextRange, range);
    // Markup goes only to RichText elements. The same target carries
    // RichTextFormatterHelper::SetDisabled, which is how the core's formatter switch reaches the
    // rich-text code.
    RichTextMarkupTarget markup;
    markup.typeId = &RichText::StaticTypeId;
    markup.setMarkup = [](Element* element, const WCHAR* value) { return AsRichText(element)->SetMarkup(value); };
    markup.setMarkupFromResource = [](Element* element, UINT id) { return AsRichText(element)->SetMarkupFromResource(id); };
    markup.setFormatterDisabled = &RichTextFormatterHelper::SetDisabled;
    SetRichTextMarkupTarget(markup);
    return ok;
}

Image* AsImage(Element* element) { return static_cast<Image*>(element->CastTo(Image::StaticTypeId())); }

// This is installed as the text element factory below. A failed Create yields null, and the text
// is set only on an element that exists.
Element* MakeText(const WCHAR* text) {
    auto* element = static_cast<Text*>(Text::Create());
    if (element) element->SetText(text);
    return element;
}

// What the registration hands the core, taken back when the framework stops: a later start that
// registers no element classes (a check of markup alone) must not make elements of these.
void ForgetElementSeams(void*) {
    // Each seam is replaced by a default-constructed value or null, not left pointing at this
    // library's functions.
    SetButtonServices(ButtonServices());
    SetButtonClickHook(nullptr);
    SetTextElementFactory(nullptr);
    // The loop walks every TextTargetSlot up to Count, so the Text, ButtonBase, RichText and
    // RichTextRange targets set during registration are all cleared.
    for (int slot = 0; slot < static_cast<int>(TextTargetSlot::Count); ++slot)
        SetTextTarget(static_cast<TextTargetSlot>(slot), TextTarget());
    SetImageTarget(ImageTarget());
    SetProgressTarget(ProgressTarget());
    SetRichTextMarkupTarget(RichTextMarkupTarget());
    SetToolTipWindowFactory(nullptr);
    SetToolTipWindowTypeId(nullptr);
    SetItemListHooks(ItemListHooks());
    SetFrameworkCacheRefreshers(FrameworkCacheRefreshers());
}

}  // namespace

// Returns false if any step failed but never stops early: every type is attempted and every hook
// below is installed whatever ok holds.
bool RegisterSuiElements() {
    // First, so that it runs last when the framework stops, after what the classes keep.
    bool ok = SuiAddShutdownCallback(&ForgetElementSeams, nullptr);
    ok &= RegisterElementType(u"Text", Text::StaticTypeId(), &Text::Create, false);
    ok &= RegisterElementType(u"Image", Image::StaticTypeId(), &Image::Create, false);
    ok &= RegisterElementType(u"Button", Button::StaticTypeId(), &Button::Create, false);
    ok &= RegisterElementType(u"HyperLink", HyperLink::StaticTypeId(), &HyperLink::Create, false);
    ok &= RegisterElementType(u"CheckBox", CheckBox::StaticTypeId(), &CheckBox::Create, false);
    ok &= RegisterElementType(u"RadioButton", RadioButton::StaticTypeId(), &RadioButton::Create, false);
    ok &= RegisterElementType(u"BulletedList", BulletedList::StaticTypeId(), &BulletedList::Create, false);
    ok &= RegisterElementType(u"TabContainer", TabContainer::StaticTypeId(), &TabContainer::Create, false);
    ok &= RegisterElementType(u"Tab", Tab::StaticTypeId(), &Tab::Create, false);
    ok &= RegisterElementType(u"HorizontalPanel", HorizontalPanel::StaticTypeId(), &HorizontalPanel::Create, false);
    ok &= RegisterElementType(u"VerticalPanel", VerticalPanel::StaticTypeId(), &VerticalPanel::Create, false);
    // RegisterRichText, RegisterListGridElements and RegisterFadeTipAndProgressElements fold their
    // own success into ok in the same way as the single registrations.
    ok &= RegisterRichText();
    ok &= RegisterListGridElements();
    ok &= RegisterElementType(u"RtfViewer", RtfViewer::StaticTypeId(), &RtfViewer::Create, false);
    ok &= RegisterElementType(u"WebBrowser", WebBrowser::StaticTypeId(), &WebBrowser::Create, false);
    ok &= RegisterElementType(u"FlashPlayer", FlashPlayer::StaticTypeId(), &FlashPlayer::Create, false);
    ok &= RegisterElementType(u"Edit", Edit::StaticTypeId(), &Edit::Create, false);
    ok &= RegisterElementType(u"PasswordEdit", PasswordEdit::StaticTypeId(), &PasswordEdit::Create, false);
    ok &= RegisterElementType(u"MultiLineEdit", MultiLineEdit::StaticTypeId(), &MultiLineEdit::Create, false);
    ok &= RegisterElementType(u"TreeView", TreeView::StaticTypeId(), &TreeView::Create, false);
    ok &= RegisterElementType(u"HorizontalLine", HorizontalLine::StaticTypeId(), &HorizontalLine::Create, false);
    ok &= RegisterElementType(u"VerticalLine", VerticalLine::StaticTypeId(), &VerticalLine::Create, false);
    ok &= RegisterElementType(u"Include", Include::StaticTypeId(), &Include::Create, false);
    ok &= RegisterFadeTipAndProgressElements();
    ButtonServices services;
    services.isButton = [](Element* element) { return SuiElementsAsButton(element) != nullptr; };
    services.click = [](Element* element) {
        if (Button* button = SuiElementsAsButton(element)) button->Click();
    };
    services.knownButton = [](Element* element) {
        Button* button = SuiElementsAsButton(element);
        return button ? static_cast<int>(button->GetKnownButton()) : 0;
    };
    services.isCurrentDefault = [](Element* element) {
        Button* button = SuiElementsAsButton(element);
        return button && button->IsCurrentDefault();
    };
    // Searches from the focused element itself up through its parents for a TabContainer. If none
    // is found, or the one found has no tabs, it returns null and nothing changes. Otherwise it
    // moves to the previous or next page and returns the container.
    services.switchTab = [](Element* focused, bool backwards) -> Element* {
        TabContainer* container = FindTabContainerAncestor(focused);
        if (!container || container->GetTabCount() == 0) return nullptr;
        if (backwards) container->PreviousTab();
        else container->NextTab();
        return container;
    };
    SetButtonServices(services);
    SetTextElementFactory(&MakeText);
    TextTarget text;
    text.typeId = &Text::StaticTypeId;
    text.setText = [](Element* element, const WCHAR* value) { return AsText(element)->SetText(value); };
    text.setTextFromResource = [](Element* element, UINT id) { return AsText(element)->SetTextFromResource(id); };
    text.getText = [](Element* element) { return AsText(element)->GetText(); };
    SetTextTarget(TextTargetSlot::Text, text);
    // Button captions use their own slot, keyed on ButtonBase's type id, and resource ids go
    // through SetTextResource rather than SetTextFromResource.
    TextTarget caption;
    caption.typeId = &ButtonBase::StaticTypeId;
    caption.setText = [](Element* element, const WCHAR* value) { return element->As<ButtonBase>()->SetText(value); };
    caption.setTextFromResource = [](Element* element, UINT id) { return element->As<ButtonBase>()->SetTextResource(id); };
    caption.getText = [](Element* element) { return element->As<ButtonBase>()->GetText(); };
    SetTextTarget(TextTargetSlot::ButtonBase, caption);
    ImageTarget image;
    image.typeId = &Image::StaticTypeId;
    image.setImageId = [](Element* element, const WCHAR* id) { return AsImage(element)->SetImageId(id); };
    image.getImageId = [](Element* element) { return AsImage(element)->GetImageId(); };
    SetImageTarget(image);
    BitmapCache::InstallImageService();
    // A refresh of the system settings (DPI, colour depth, theme, named colours) reaches every
    // font, the shield icon and the bitmaps, whose tints may name system colours.
    FrameworkCacheRefreshers refreshers;
    refreshers.refreshFonts = &FontCache::DestroyAllHandles;
    refreshers.resetShieldIcon = &ResetShieldIcon;
    refreshers.refreshBitmaps = &BitmapCache::FreeAllBitmaps;
    SetFrameworkCacheRefreshers(refreshers);
    return ok;
}
