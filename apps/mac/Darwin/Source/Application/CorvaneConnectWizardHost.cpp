// The wizard as its tree's host: user actions to the engine's entry points, bindings from the
// global properties, resource files by the program's lookup; and the routing of control hits.
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizardTheme.h"
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "host/mac/CFArray.h"
#include "host/mac/NSApplication.h"
#include "setup/engine/SetupLog.h"
#include "sxi/core/File.h"

namespace {

// Element ids and other UTF-16 texts reach the engine through this conversion.
Sxi::String WizardHostText(const std::u16string& text) { return Sxi::String::FromWide(text.c_str()); }

Sxi::String WizardHostIdOf(SUIElement* element) { return WizardHostText(element->elementId()); }

// A file URL of a path (autoreleased), or nil for an empty path.
CFURLRef WizardHostFileUrl(const Sxi::String& path) {
    if (path.IsEmpty()) return nullptr;
    // The URL is a POSIX path marked as no directory; a creation failure yields null, like an
    // empty path.
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.ToCFString(), kCFURLPOSIXPathStyle, false);
    return url ? static_cast<CFURLRef>(url->autorelease()) : nullptr;
}

// With no running MacSetup every lookup finds nothing, and the empty path then becomes a null URL.
Sxi::String WizardHostFind(const Sxi::String& name, const Sxi::String& extension) {
    MacSetup* setup = MacSetup::Running();
    if (!setup) return {};
    return macsetup::FindResourceFile(setup->GetResourcesPath(), setup->GetLocale(), name, extension);
}

// The language list's choice: a new language relaunches the program in it.
void WizardHostLanguageChoice(SUIElement* list) {
    MacSetup* setup = MacSetup::Running();
    if (!setup) return;
    // A negative or out-of-range SelectedIndex, as when nothing is chosen, is ignored before any
    // item is read.
    const int index = list->intValueForProperty(u"SelectedIndex");
    if (index < 0 || index >= list->childCount()) return;
    SUIElement* item = list->childAtIndex(static_cast<size_t>(index));
    if (!item) return;
    const int32_t chosen = item->intValueForProperty(u"Lcid");
    const int32_t current = static_cast<int32_t>(setup->GetLocale().Lcid());
    // Picking the language already in use does nothing, so only a real change can relaunch the
    // program.
    if (chosen == current) return;
    SetupLog(LogInfo, "User selected lcid %1 from previous lcid of %2", chosen, current);
    const Sxi::Locale locale = Sxi::Locale::FromLcid(static_cast<uint32_t>(chosen));
    // An lcid that Sxi::Locale cannot interpret is logged as an error, and the program keeps
    // running in its current language.
    if (locale.IsNull()) {
        SetupLog(LogError, "Selected lcid could not be interpreted as a Sxi::Locale!");
        return;
    }
    setup->RelaunchForLanguage(locale);
}

}  // namespace

// Dispatch is by element name, then by id. A CheckBox passes its new Checked state. Next, Back and
// Cancel buttons or links call fixed entry points and always count as handled. Any other button
// returns the engine's own answer, and the LocaleList drop-down is handled here. Everything else
// returns false; for example, Button "CancelButton" calls HandleSetupClose and returns true.
bool CorvaneConnectTryControlHit(SUIElement* element) {
    MacSetup* setup = MacSetup::Running();
    if (!element || !setup) return false;
    const std::u16string name = element->elementName();
    const Sxi::String id = WizardHostIdOf(element);
    if (name == u"CheckBox") return setup->HandleSetupCheckBoxChecked(id, element->boolValueForProperty(u"Checked"));
    if (name == u"Button" || name == u"HyperLink") {
        if (id == Sxi::String("NextButton")) setup->HandleSetupNext();
        else if (id == Sxi::String("BackButton")) setup->HandleSetupBack();
        else if (id == Sxi::String("CancelButton")) setup->HandleSetupClose();
        else return setup->HandleSetupButtonClicked(id);
        return true;
    }
    if (name == u"DropDown" && id == Sxi::String("LocaleList")) {
        WizardHostLanguageChoice(element);
        return true;
    }
    return false;
}

bool CorvaneConnectRouteControlHit(SUIElement* element) {
    if (!element) return false;
    // The element may leave the tree while the engine handles it.
    const Sxi::String name = Sxi::String::FromWide(element->elementName());
    const Sxi::String id = WizardHostIdOf(element);
    if (CorvaneConnectTryControlHit(element)) return true;
    // Only hits that no route took are logged, using the name and id read before the engine ran.
    SetupLog(LogInfo, "<%1 id='%2'/> control was hit but not handled", name, id);
    return false;
}

bool CorvaneConnectWizard::windowElementShouldClose(SUIElement* element) {
    // Only the wizard's own root asks the application delegate, and any other window element may
    // close. With no delegate the window closes; otherwise it closes only when a termination
    // request without a sender gets NSTerminateNow.
    if (element != windowElement_) return true;
    NSApplicationDelegate* delegate = NSApplication::sharedApplication()->delegate();
    if (!delegate) return true;
    return delegate->applicationShouldTerminate(nullptr) == NSTerminateNow;
}

bool CorvaneConnectWizard::handleFocusChanged(SUIElement* element, bool withFocus) {
    MacSetup* setup = MacSetup::Running();
    // Without a running setup or an element the answer is false; otherwise the engine decides, and
    // for a text change that answer says whether the new text is accepted.
    return setup && element && setup->HandleSetupFocusChanged(WizardHostIdOf(element), withFocus);
}

bool CorvaneConnectWizard::canElementChangeTextTo(SUIElement* element, const NSString* text) {
    MacSetup* setup = MacSetup::Running();
    return setup && element && setup->HandleSetupTextChanged(WizardHostIdOf(element), Sxi::String::FromCFString(text));
}

bool CorvaneConnectWizard::handleKeystroke(const NSString*, SUIElement*) { return false; }

void CorvaneConnectWizard::controlDoubleClicked(SUIElement* element) {
    if (!element) return;
    const std::u16string name = element->elementName();
    // A double click on an item is taken to its parent list, and one on the list itself is used
    // directly; only the list with id AvailableHotspots reacts.
    SUIElement* list = name == u"ListBoxItem" ? element->parent() : name == u"ListBox" ? element : nullptr;
    if (!list || list->elementId() != u"AvailableHotspots") return;
    // A double click on a network acts as Next.
    if (MacSetup* setup = MacSetup::Running()) setup->HandleSetupNext();
}

void CorvaneConnectWizard::controlHit(SUIElement* element) { CorvaneConnectRouteControlHit(element); }

NSObject* CorvaneConnectWizard::resolveBinding(const NSString* identifier) {
    MacSetup* setup = MacSetup::Running();
    return setup ? setup->BindingValue(Sxi::String::FromCFString(identifier)) : nullptr;
}

CFURLRef CorvaneConnectWizard::resourceFileWithName(const NSString* nameText) {
    const Sxi::String name = Sxi::String::FromCFString(nameText);
    // The name is looked up first as given, with no extension. If that fails and it has no "file:"
    // prefix, it is tried again lowercased, so Logo.PNG falls back to logo.png.
    Sxi::String path = WizardHostFind(name, Sxi::String());
    // An absolute "file:" name is taken as it is or not at all.
    if (path.IsEmpty() && !name.StartsWith(u"file:")) path = WizardHostFind(name.ToLowerAscii(), Sxi::String());
    return WizardHostFileUrl(path);
}

CFURLRef CorvaneConnectWizard::imageByName(const NSString* name, bool isFile) {
    // A resource name goes through the program's lookup. A file name is used as a path, and only
    // when that file exists.
    if (!isFile) return resourceFileWithName(name);
    const Sxi::String path = Sxi::String::FromCFString(name);
    return Sxi::File::Exists(path) ? WizardHostFileUrl(path) : nullptr;
}

NSArray* CorvaneConnectWizard::resourcesURLs() {
    MacSetup* setup = MacSetup::Running();
    // Without a running setup the answer is an empty array, never null.
    return setup ? CorvaneConnectThemeResourceURLs(setup->GetResourcesPath(), setup->GetLocale()) : NSMutableArray::array();
}
