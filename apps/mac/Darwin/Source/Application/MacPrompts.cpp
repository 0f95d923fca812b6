// The wizard's prompts as sheets over the running MacSetup's wizard: while a prompt runs, the
// program is the sheets' application (its wizard hosts them and is disabled, its lookup finds the
// files, its routing hears their buttons first).
#include "apps/mac/Darwin/Source/Application/MacPrompts.h"

#include "apps/mac/Darwin/Source/Application/CorvaneConnectSheetKinds.h"
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "host/mac/NSObject.h"

namespace {

class MacPromptsApplication : public CorvaneConnectSheetApplication {
public:
    SUIHost* SheetHost() override {
        MacSetup* setup = MacSetup::Running();
        return setup ? setup->Wizard() : nullptr;
    }
    SUIElement* SheetElementToDisable() override {
        MacSetup* setup = MacSetup::Running();
        return setup && setup->Wizard() ? setup->Wizard()->rootElement() : nullptr;
    }
    CFURLRef SheetResource(const Sxi::String& name, const Sxi::String& extension) override {
        MacSetup* setup = MacSetup::Running();
        if (!setup) return nullptr;
        Sxi::String path = macsetup::FindResourceFile(setup->GetResourcesPath(), setup->GetLocale(), name, extension);
        if (path.IsEmpty()) return nullptr;
        CFStringRef text = path.ToCFString();
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
        return url ? static_cast<CFURLRef>(url->autorelease()) : nullptr;
    }
    bool RouteSheetButton(SUIElement* element) override { return CorvaneConnectTryControlHit(element); }
};

// The program is the sheets' application for as long as one of its prompts runs.
class MacPromptScope {
public:
    MacPromptScope() : scope_(&application_) {}

private:
    MacPromptsApplication application_;
    CorvaneConnectSheetApplicationScope scope_;
};

}  // namespace

bool MacRunCancelSheet() {
    MacPromptScope scope;
    return CancelSheet::runCancelSheet();
}

Sxi::String MacRunSimpleSheet(const Sxi::String& fileName) {
    MacPromptScope scope;
    NSString* id = SimpleSheet::runSimpleSheet(fileName);
    return id ? Sxi::String::FromCFString(id) : Sxi::String();
}

void MacRunEulaSheet() {
    MacPromptScope scope;
    EulaSheet::runEulaSheet();
}

void MacRunCustomerSupportSheet() {
    MacPromptScope scope;
    CustomerSupportSheet::runCustomerSupportSheet();
}

void MacRunErrorDetailsSheet() {
    MacPromptScope scope;
    ErrorDetailsSheet::runErrorDetailsSheet();
}

void MacAbortRunningSheet() { CorvaneConnectSheet::abortRunningSheet(); }
