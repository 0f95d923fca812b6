// The program's main: a MacSetup runs the engine over the joined command line; an NSException that
// escapes is written to the system log with its call stack and raised again.
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "host/mac/NSException.h"
#include "host/mac/NSLog.h"
#include "host/mac/NSObject.h"
#include "apps/mac/Darwin/Source/MacShortcut.h"
#include "setup/engine/PrepareSetup.h"
#include "setup/engine/SetupPlatform.h"
#include "setup/engine/SetupRouter.h"
#include "setup/engine/SetupSteps.h"
#include "setup/mac/MacSetupPlatform.h"
#include "setup/router/HotspotSetupRouter.h"
#include "setup/steps/RegisterSetupSteps.h"

namespace {

// The application object main made, until it is deleted (by main or by the delegate at the end).
MacSetup* g_setupMacMainObject = nullptr;

void SetupMacMainLogException(NSException* exception) {
    NSLog(CFSTR("Exception Reason: %@"), exception->reason());
    NSLog(CFSTR("Exception UserInfo: %@"), exception->userInfo());
    NSLog(CFSTR("Exception Return Addy: %@"), exception->callStackReturnAddresses());
    NSLog(CFSTR("Exception Return Addy: %@"), exception->callStackSymbols());
}

// The program's steps, its router object and its Mac services, for as long as it runs (also when
// the run ends by an exception: the process's end).
class SetupMacMainServices {
public:
    SetupMacMainServices() {
        SetupSteps::ResetFactories();
        RegisterSetupSteps();
        RegisterPrepareStep();
        SetupRouter::Install(&HotspotSetupRouter::ForInstance());
        SetupPlatform::Install(&MacSetupPlatform::Instance());
        MacSetupPlatform::Instance().createShortcut = [] {
            if (MacSetup* setup = MacSetup::Running())
                macsetup::CreateMacShortcut(macsetup::CurrentShortcutPlaces(setup->GetResourcesPath()));
        };
    }
    ~SetupMacMainServices() {
        MacSetupPlatform::Instance().createShortcut = nullptr;
        SetupPlatform::Install(nullptr);
        SetupRouter::Install(nullptr);
        SetupSteps::ResetFactories();
    }
    SetupMacMainServices(const SetupMacMainServices&) = delete;
    SetupMacMainServices& operator=(const SetupMacMainServices&) = delete;
};

}  // namespace

Sxi::String JoinCommandLine(int argc, char** argv) {
    Sxi::String line;
    for (int index = 1; index < argc; ++index) {
        if (index > 1) line = line + Sxi::String(" ");
        line = line + Sxi::String(argv[index] ? argv[index] : "");
    }
    return line;
}

void ForgetSetupMacMainObject(MacSetup* setup) {
    if (g_setupMacMainObject == setup) g_setupMacMainObject = nullptr;
}

int SetupMacMain(int argc, char** argv) {
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    int32_t result = -1;
    SetupMacMainServices services;
    try {
        g_setupMacMainObject = new MacSetup(argc, argv);
        const Sxi::String commandLine = JoinCommandLine(argc, argv);
        result = static_cast<ApplicationBase*>(g_setupMacMainObject)->Execute(commandLine);
        delete g_setupMacMainObject;
    } catch (NSException* exception) {
        delete g_setupMacMainObject;
        SetupMacMainLogException(exception);
        throw;
    }
    pool->drain();
    return result;
}
