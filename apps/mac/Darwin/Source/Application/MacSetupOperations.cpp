// MacSetup as the wizard's platform: element access by id over the wizard window's tree, the
// global properties, pages, the language and hotspot lists and the prompts.
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"
#include "apps/mac/Darwin/Source/Application/MacPrompts.h"
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "host/mac/CGEvent.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSThread.h"
#include "host/mac/Processes.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/router/Hotspot.h"
#include "sui/mac/lib/public/SUIParser.h"
#include "sui/mac/lib/util/SUIBindingSources.h"
#include "sui/mac/lib/util/SUIRef.h"

namespace {

const char16_t* MacSetupBoolText(bool value) { return value ? u"true" : u"false"; }

std::u16string MacSetupNumberText(int32_t value) {
    const Sxi::String text = Sxi::String::Number(value);
    return std::u16string(text.Units(), static_cast<size_t>(text.Length()));
}

Sxi::String MacSetupText(const std::u16string& text) {
    return Sxi::String::FromWide(text.c_str());
}

// Seven black circles in front of each network name, as the list shows them.
const char16_t kMacSetupHotspotBullets[] = u"\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF";

}  // namespace

// --- Element access --------------------------------------------------------------------------------

SUIElement* MacSetup::FindElement(const Sxi::String& elementId) const {
    if (!wizard_) return nullptr;
    return wizard_->findElementWithId(elementId.Units());
}

void MacSetup::ScheduleLayout() {
    // The pass finds what the change reached (bindings re-read, values set): only when a size
    // changes does it lay out the whole window.
    if (wizard_) wizard_->scheduleElementLayout();
}

void MacSetup::SetFocus(const Sxi::String& elementId) {
    if (!wizard_) return;
    SUIElement* target = nullptr;
    if (elementId == Sxi::String("NextButton")) target = wizard_->nextButton();
    else if (elementId == Sxi::String("CancelButton")) target = wizard_->cancelButton();
    if (target) target->setFocus();
}

void MacSetup::SetElementDisabled(const Sxi::String& elementId, bool disabled) {
    if (SUIElement* element = FindElement(elementId)) element->setValueForProperty(MacSetupBoolText(disabled), u"Disabled");
}

bool MacSetup::IsElementVisible(const Sxi::String& elementId) {
    SUIElement* element = FindElement(elementId);
    return element && element->boolValueForProperty(u"Visible");
}

void MacSetup::SetElementVisible(const Sxi::String& elementId, bool visible) {
    if (SUIElement* element = FindElement(elementId)) element->setValueForProperty(MacSetupBoolText(visible), u"Visible");
}

void MacSetup::SetElementProperty(const Sxi::String& elementId, const Sxi::String& binding, bool value) {
    SUIElement* element = FindElement(elementId);
    if (!element) return;
    const Sxi::String text = Sxi::String::FromWide(MacSetupBoolText(value));
    NSString* bound = const_cast<NSString*>(text.ToCFString());
    // The element and what it holds resolve the binding to the value it had: nothing to lay out
    // again (the engine sets the same values at every key typed).
    NSObject* before = element->valueForBinding(binding.Units());
    const bool unchanged = before && before->isEqual(bound);
    element->setValueForBinding(bound, binding.Units());
    if (!unchanged) ScheduleLayout();
}

Sxi::String MacSetup::GetElementText(const Sxi::String& elementId) {
    SUIElement* element = FindElement(elementId);
    return element ? MacSetupText(element->stringValueForProperty(u"Text")) : Sxi::String();
}

void MacSetup::SetElementText(const Sxi::String& elementId, const Sxi::String& text) {
    if (SUIElement* element = FindElement(elementId)) element->setValueForProperty(text.Units(), u"Text");
    ScheduleLayout();
}

bool MacSetup::IsCheckBoxChecked(const Sxi::String& elementId) {
    SUIElement* element = FindElement(elementId);
    return element && element->boolValueForProperty(u"Checked");
}

void MacSetup::SetCheckBoxChecked(const Sxi::String& elementId, bool checked) {
    if (SUIElement* element = FindElement(elementId)) element->setValueForProperty(MacSetupBoolText(checked), u"Checked");
    ScheduleLayout();
}

bool MacSetup::IsRadioButtonChecked(const Sxi::String& elementId) { return IsCheckBoxChecked(elementId); }

void MacSetup::SetRadioButtonChecked(const Sxi::String& elementId, bool checked) { SetCheckBoxChecked(elementId, checked); }

bool MacSetup::IsEditElement(const Sxi::String& elementId) {
    SUIElement* element = FindElement(elementId);
    return element && std::u16string(element->elementName()) == u"Edit";
}

// --- Global properties -----------------------------------------------------------------------------

void MacSetup::StoreBinding(const Sxi::String& name, const Sxi::String& value) {
    // The setup thread names the network it chose as well: the dictionary and the layout it asks
    // for belong to the main thread, so the write is made there.
    if (!NSThread::isMainThread()) {
        performSelectorOnMainThread(nullptr, [name, value] {
            if (MacSetup* setup = Running()) setup->StoreBinding(name, value);
        }, false);
        return;
    }
    NSObject* text = value.ToCFString()->retain();
    auto [it, added] = bindings_.emplace(name, text);
    if (!added) {
        // The same value again changes nothing on the screen: no layout pass.
        const bool unchanged = it->second->isEqual(text);
        it->second->release();
        it->second = text;
        if (unchanged) return;
    }
    // The wizard's bindings that read the name are evaluated again (it counts every change).
    SUIBindingSources::NameChanged(name.Units());
    ScheduleLayout();
}

NSObject* MacSetup::BindingValue(const Sxi::String& name) const {
    auto it = bindings_.find(name);
    return it == bindings_.end() ? nullptr : it->second;
}

void MacSetup::SetBooleanProperty(const Sxi::String& name, bool value) { StoreBinding(name, Sxi::String::FromWide(MacSetupBoolText(value))); }

void MacSetup::SetNumberProperty(const Sxi::String& name, int32_t value) { StoreBinding(name, Sxi::String::Number(value)); }

void MacSetup::SetStringProperty(const Sxi::String& name, const Sxi::String& value) { StoreBinding(name, value); }

bool MacSetup::GetBooleanProperty(const Sxi::String& name) {
    auto it = bindings_.find(name);
    if (it == bindings_.end()) return false;
    return Sxi::String::FromCFString(static_cast<const NSString*>(it->second)) == Sxi::String("true");
}

// --- Pages -----------------------------------------------------------------------------------------

void MacSetup::ShowPage(int32_t pageIndex) {
    const Sxi::String from = wizard_ ? MacSetupText(wizard_->currentPaneId()) : Sxi::String();
    const Sxi::String to = GetPageName(pageIndex);
    SetupLogStars();
    SetupLog(LogInfo, "Transitioning from page '%1' to page '%2'", from, to);
    SetupLogStars();
    if (wizard_) wizard_->showPaneWithId(std::u16string(to.Units(), static_cast<size_t>(to.Length())));
    UpdateCurrentPage();
    ChooseDefaultButton(pageIndex);
    NotifyPageObserver(pageIndex);
}

void MacSetup::ChooseDefaultButton(int32_t pageIndex) {
    if (!wizard_) return;
    // The error, administrator and unsupported-system pages end the program through their Cancel
    // button, which the engine calls Close and gives the focus while Next stays disabled: a Mac
    // person dismisses such a page with Return, so Close is its default button. Every other page
    // keeps Next (Cancel there may close the program without asking).
    const bool closingPage = pageIndex == SetupPage::Error || pageIndex == SetupPage::AdministratorRequired ||
                             pageIndex == SetupPage::UnsupportedOperatingSystem;
    const bool closesThroughCancel = closingPage && GetBooleanProperty("CancelButtonVisible") &&
                                     GetBooleanProperty("CancelButtonEnabled") && !GetBooleanProperty("NextButtonEnabled");
    SUIElement* button = closesThroughCancel ? wizard_->cancelButton() : wizard_->nextButton();
    if (button && !button->boolValueForProperty(u"IsDefaultButton")) button->setValueForProperty(u"true", u"IsDefaultButton");
}

int32_t MacSetup::GetCurrentPageIndex() {
    if (!wizard_ || !wizard_->hasCurrentPane()) return -1;
    return FindPageIndex(MacSetupText(wizard_->currentPaneId()));
}

void MacSetup::CloseWizard() { HandleSetupClose(); }

// --- Language list ---------------------------------------------------------------------------------

void MacSetup::FillLocaleList() {
    SUIElement* list = FindElement("LocaleList");
    if (!list) return;
    list->removeAllChildren();
    SUIParser* parser = SUIParser::parserWithHost(wizard_);
    const Sxi::Array<Sxi::Locale> locales = GetAvailableLocales();
    int32_t selected = 0;
    for (int32_t index = 0; index < static_cast<int32_t>(locales.Count()); ++index) {
        const Sxi::Locale locale = locales[index];
        SUIRef<SUIElement> item = SUIRef<SUIElement>::Adopt(parser->createElement(u"DropDownItem"));
        if (!item) continue;
        item->setValueForBinding(const_cast<NSString*>(Sxi::String::Number(index).ToCFString()), u"DropDownIndex");
        item->setValueForProperty(MacSetupNumberText(static_cast<int32_t>(locale.Lcid())).c_str(), u"Lcid");
        item->setValueForProperty(locale.IsRightToLeft() ? u"RightToLeft" : u"LeftToRight", u"LayoutDirection");
        const Sxi::String text = Sxi::String::Format("%1 - %2", locale.NativeLanguageName(), locale.NativeCountryName());
        item->setValueForProperty(text.Units(), u"Text");
        list->addChild(item.get());
        if (locale == GetLocale()) selected = index;
    }
    list->setValueForProperty(MacSetupNumberText(selected).c_str(), u"SelectedIndex");
    list->setValueForProperty(locales.Count() == 1 ? u"true" : u"false", u"Collapsed");
}

Sxi::Locale MacSetup::GetSelectedLcid() {
    SUIElement* list = FindElement("LocaleList");
    if (!list) return Sxi::Locale::EnglishUS();
    // A selection that names no item counts as none, whatever the list's property holds.
    const int index = list->intValueForProperty(u"SelectedIndex");
    if (index < 0 || index >= list->childCount()) return Sxi::Locale::EnglishUS();
    SUIElement* item = list->childAtIndex(static_cast<size_t>(index));
    if (!item) return Sxi::Locale::EnglishUS();
    return Sxi::Locale::FromLcid(static_cast<uint32_t>(item->intValueForProperty(u"Lcid")));
}

// --- Hotspot list ----------------------------------------------------------------------------------

void MacSetup::FillAvailableHotspots(const Sxi::Array<Sxi::String>& names) {
    SUIElement* list = FindElement("AvailableHotspots");
    if (!list) return;
    list->removeAllChildren();
    SUIParser* parser = SUIParser::parserWithHost(wizard_);
    for (int32_t index = 0; index < static_cast<int32_t>(names.Count()); ++index) {
        SUIRef<SUIElement> item = SUIRef<SUIElement>::Adopt(parser->createElement(u"ListBoxItem"));
        if (!item) continue;
        const Sxi::String text = Sxi::String::FromWide(kMacSetupHotspotBullets) + names[index];
        item->setValueForProperty(text.Units(), u"Text");
        item->setValueForProperty(u"LeftToRight", u"LayoutDirection");
        item->setValueForBinding(const_cast<NSString*>(Sxi::String::Number(index).ToCFString()), u"ListIndex");
        list->addChild(item.get());
    }
    list->setValueForProperty(u"0", u"SelectedIndex");
    ScheduleLayout();
}

int32_t MacSetup::GetSelectedHotspotIndex() {
    SUIElement* list = FindElement("AvailableHotspots");
    if (!list) return -1;
    // The engine indexes its own list with the answer: one outside the items is no selection.
    const int index = list->intValueForProperty(u"SelectedIndex");
    return index >= 0 && index < list->childCount() ? index : -1;
}

// --- Prompts ---------------------------------------------------------------------------------------

bool MacSetup::ShowCancelPrompt() {
    if (!PromptOnCancel) return true;
    return MacRunCancelSheet();
}

bool MacSetup::ShowBackPrompt() { return MacRunSimpleSheet("SetupBackPrompt.sui") == Sxi::String("Ok"); }

bool MacSetup::ShowEula() {
    MacRunEulaSheet();
    return true;
}

void MacSetup::ShowCustomerSupport() { MacRunCustomerSupportSheet(); }

void MacSetup::ShowErrorDetails(int32_t errorCode) {
    SetStringProperty("ErrorCode", errorCode < 0 ? Sxi::String("0x") + Sxi::String::Hex(static_cast<uint32_t>(errorCode), 8)
                                                 : Sxi::String());
    SetStringProperty("ErrorDescription", ErrorCodeName(errorCode));
    Hotspot& router = Hotspot::Instance();
    const bool info = router.HasDeviceInfo();
    SetStringProperty("FirmwareVersion", info ? router.GetFirmwareVersion() : Sxi::String());
    SetStringProperty("ModelDescription", info ? router.GetDescription() : Sxi::String());
    SetStringProperty("SerialNumber", info ? router.GetSerialNumber() : Sxi::String());
    const Sxi::Networking::IpNetworkAdapter adapter = router.GetRouterAdapter();
    const bool hasAdapter = !adapter.IsEmpty();
    SetStringProperty("ComputerIpAddress", hasAdapter ? adapter.GetIpAddress().ToString() : Sxi::String());
    SetStringProperty("LanIpAddress", hasAdapter ? adapter.GetGateway().ToString() : Sxi::String());
    const Sxi::Networking::Ip4Address wan = router.GetCachedWanIpAddress();
    SetStringProperty("WanIpAddress", wan.IsNull() ? Sxi::String() : wan.ToString());
    const char* wanType = "";
    switch (router.GetCachedWanConnectionType()) {
        case 0: wanType = "dhcp"; break;
        case 1: wanType = "pppoe"; break;
        case 3: wanType = "disconnected"; break;
        default: break;
    }
    SetStringProperty("WanType", wanType);
    MacRunErrorDetailsSheet();
}

void MacSetup::DismissPopup() {
    MacAbortRunningSheet();
    // A synthetic move at the pointer lets the views under it update their hover state.
    CGEventSourceRef source = CGEventSourceCreate(kCGEventSourceStateCombinedSessionState);
    CGEventRef here = CGEventCreate(source);
    const CGPoint location = CGEventGetLocation(here);
    CGEventRef move = CGEventCreateMouseEvent(source, kCGEventMouseMoved, location, kCGMouseButtonLeft);
    CGEventPost(kCGHIDEventTap, move);
    CFRelease(move);
    CFRelease(here);
    CFRelease(source);
}
