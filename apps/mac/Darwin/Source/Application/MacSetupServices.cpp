// MacSetup's application services: the system test, documents and the browser through the
// workspace, the string table, the wizard window's creation, quitting and the other instance.
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "host/mac/CFURL.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSBundle.h"
#include "host/mac/NSWorkspace.h"
#include "host/mac/Processes.h"
#include "sui/mac/lib/util/SUIRef.h"
#include "setup/engine/SetupLog.h"
#include "sxi/core/File.h"
#include "sxi/core/System.h"

namespace {

// A file URL of a resource (one reference), or null when the lookup finds nothing.
CFURLRef MacSetupResourceUrl(const MacSetup& setup, const char* name, const char* extension) {
    // An empty path means no matching resource for this locale. The URL follows the Create rule,
    // so the caller releases it, as LoadScreens does.
    const Sxi::String path = macsetup::FindResourceFile(setup.GetResourcesPath(), setup.GetLocale(), name, extension);
    if (path.IsEmpty()) return nullptr;
    return CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.ToCFString(), kCFURLPOSIXPathStyle, false);
}

// The main bundle's identifier, or empty.
Sxi::String MacSetupBundleIdentifier() {
    // Yields empty when the main bundle cannot be opened. ActivateOtherInstance then returns
    // without searching.
    NSBundle* bundle = NSBundle::bundleWithPath(MacSetup::GetMainBundlePath().ToCFString());
    if (!bundle) return {};
    return Sxi::String::FromCFString(hostmac::As<NSString>(bundle->infoDictionary()->Find(kCFBundleIdentifierKey)));
}

}  // namespace

// Only major version 10 passes. Minor 5 needs a third component of at least 8 and minor 6 at least
// 2, while 7 and 8 always pass. So 10.6.1 fails, 10.6.2 passes, and 10.9 falls to default and
// fails.
bool MacSetup::IsOsSupported() {
    const Sxi::OsVersion version = Sxi::System::OsVersion();
    if (version.Major() != 10) return false;
    const int minor = version.Minor();
    const int patch = version.ServicePackMajor();
    switch (minor) {
        case 5: return patch >= 8;
        case 6: return patch >= 2;
        case 7:
        case 8: return true;
        default: return false;
    }
}

void MacSetup::LaunchOsUpdate() {
    NSWorkspace::sharedWorkspace()->openFile(CFSTR("/System/Library/CoreServices/Software Update.app"));
}

// Empty when no string table is loaded or the id has no entry for the current locale; no other
// locale is tried.
Sxi::String MacSetup::GetLocalizedString(const Sxi::String& id) {
    if (!strings_) return {};
    std::optional<Sxi::String> text = strings_->Lookup(GetLocale(), id);
    return text ? *text : Sxi::String();
}

void MacSetup::LaunchWebBrowser(const Sxi::String& url) {
    // A space is not valid in a URL string, so CFURLCreateWithString would return null; for any
    // other invalid text the call is silently dropped.
    const Sxi::String address = url.Replace(Sxi::String(" "), Sxi::String("%20"));
    CFURLRef parsed = CFURLCreateWithString(kCFAllocatorDefault, address.ToCFString(), nullptr);
    if (!parsed) return;
    NSWorkspace::sharedWorkspace()->openURL(parsed);
    CFRelease(parsed);
}

// The second argument is not used.
void MacSetup::OpenPdf(const Sxi::String& path, const Sxi::String&) {
    NSWorkspace::sharedWorkspace()->openFile(path.ToCFString());
}

void MacSetup::OpenEula() {
    const Sxi::String path = GetEulaFile();
    // The check comes first so a missing document is logged instead of being handed to the
    // workspace.
    if (!Sxi::File::Exists(path)) {
        SetupLog(LogError, "Eula document not found at %1", path);
        return;
    }
    SetupLog(LogInfo, "Opening Eula document at %1...", path);
    NSWorkspace::sharedWorkspace()->openFile(path.ToCFString());
}

void MacSetup::OpenAdditionalLicense() {
    const Sxi::String path = GetAdditionalLicenseFile();
    if (!Sxi::File::Exists(path)) {
        SetupLog(LogError, "Additional license document not found at %1", path);
        return;
    }
    SetupLog(LogInfo, "Opening additional license document at %1...", path);
    NSWorkspace::sharedWorkspace()->openFile(path.ToCFString());
}

void MacSetup::QuitUi() { NSApplication::sharedApplication()->terminate(wizard_); }

// Walks every process except this one and brings forward the first whose bundle identifier matches
// this bundle's. Nothing happens when none matches.
void MacSetup::ActivateOtherInstance() {
    const Sxi::String identifier = MacSetupBundleIdentifier();
    if (identifier.IsEmpty()) return;
    ProcessSerialNumber current{};
    GetCurrentProcess(&current);
    ProcessSerialNumber process{0, kNoProcess};
    while (GetNextProcess(&process) == noErr) {
        Boolean same = false;
        SameProcess(&process, &current, &same);
        if (same) continue;
        // The copied dictionary is released once the identifier has been converted, before the
        // comparison.
        CFDictionaryRef info = ProcessInformationCopyDictionary(&process, kProcessDictionaryIncludeAllInformationMask);
        if (!info) continue;
        const Sxi::String other = Sxi::String::FromCFString(hostmac::As<NSString>(info->Find(kCFBundleIdentifierKey)));
        CFRelease(info);
        if (other == identifier) {
            SetFrontProcess(&process);
            return;
        }
    }
}

// The layout direction is stored before the window is built so its bindings read it. Any earlier
// wizard is invalidated and released first, so only one window remains.
void MacSetup::LoadScreens() {
    LocalizeMenus();
    SetStringProperty("LayoutDirection", GetLocale().IsRightToLeft() ? "RightToLeft" : "LeftToRight");
    if (wizard_) {
        wizard_->invalidate();
        wizard_->release();
        wizard_ = nullptr;
    }
    CFURLRef frame = MacSetupResourceUrl(*this, "SableDialogFrame", "sui");
    CFURLRef content = MacSetupResourceUrl(*this, "Setup", "sui");
    wizard_ = CorvaneConnectWizard::initWithFrame(frame, content, nullptr);
    if (frame) CFRelease(frame);
    if (content) CFRelease(content);
    // All panes are hidden, then ShowPage(0) logs the transition and picks the default button,
    // before the window appears centered and the process is brought to the front.
    wizard_->hideAllPanes();
    ShowPage(0);
    wizard_->showWindowCentered();
    ProcessSerialNumber current{};
    if (GetCurrentProcess(&current) == noErr) SetFrontProcess(&current);
}
