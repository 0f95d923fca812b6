// MacSetup's life: construction, the UI's start around the root daemon, the progress timer and the
// destruction order; and its settings stores. The wizard's operations are in MacSetupOperations.cpp.
#include "apps/mac/Darwin/Source/Application/MacSetup.h"

#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"
#include "apps/mac/Darwin/Source/DaemonAdapterCommands.h"
#include "apps/mac/Darwin/Source/MacSetupThread.h"
#include "apps/mac/Darwin/Source/MacStartup.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSThread.h"
#include "host/mac/NSTimer.h"
#include "setup/engine/Metrics.h"
#include "setup/engine/UpdateSigningKey.h"
#include "setup/router/AutosaveSuspension.h"
#include "setup/router/CorvaneConnectWifiAdapter.h"
#include "setup/router/PrivilegedAdapterCommands.h"
#include "sui/mac/lib/public/SUIInitialize.h"
#include "sui/mac/lib/util/SUIBindingSources.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Library.h"
#include "sxi/core/Path.h"

namespace {

// Built on first use and shared by every MacSetup, so a tool can set the observer before any
// MacSetup exists.
MacSetup::PageObserver& MacSetupPageObserver() {
    static MacSetup::PageObserver observer;
    return observer;
}

}  // namespace

MacSetup::MacSetup(int argc, char** argv) : argc_(argc), argv_(argv) {
    SUIBindingSources::AllChanged();  // the wizard's names resolve to this object's values now
    strings_ = std::make_unique<macsetup::MacStringTable>(GetResourcesPath());
    daemon_ = std::make_unique<DaemonClient>(Log(), GetDaemonFolder());
    startupError_ = kStartupErrorNotElevated;
    sxiStarted_ = Sxi::Initialize();
    suiStarted_ = false;
    // The handlers capture this; the destructor clears them before the callback object is
    // released.
    callback_ = MacSetupCallbackObject::Make();
    callback_->notificationHandler = [this](int32_t code, void* data) { HandleNotification(code, data); };
    callback_->timerHandler = [this] {
        // Timer firings tick the progress animator only while the "Working" property is true.
        if (GetBooleanProperty("Working")) Progress().Tick();
    };
    MacSetupCallbackObject::SetCurrent(callback_);
    // Every adapter change the engine asks for goes to the daemon.
    commands_ = std::make_unique<DaemonAdapterCommands>(*daemon_);
    PrivilegedAdapterCommands::Install(commands_.get());
}

// Sxi and SUI are uninitialized only when this object started them, and the daemon client goes
// last, after the adapter commands that refer to it are uninstalled and destroyed.
MacSetup::~MacSetup() {
    ForgetSetupMacMainObject(this);
    ClearCaptiveNetworkSsids();
    RestoreAdapterAutosave();
    KillTimer(0);
    // The current callback is cleared only when it is still this object's, so one set by another
    // MacSetup stays.
    if (MacSetupCallbackObject::Current() == callback_) MacSetupCallbackObject::SetCurrent(nullptr);
    if (callback_) {
        // The main thread's assertions no longer come to the object that goes.
        NSMutableDictionary* threadValues = NSThread::currentThread()->threadDictionary();
        if (threadValues->Find(CFSTR("NSAssertionHandler")) == callback_) threadValues->removeObjectForKey(CFSTR("NSAssertionHandler"));
        callback_->notificationHandler = nullptr;
        callback_->timerHandler = nullptr;
        callback_->release();
        callback_ = nullptr;
    }
    if (wizard_) {
        wizard_->invalidate();
        wizard_->release();
        wizard_ = nullptr;
    }
    // Each stored binding value is retained, so each is released once here.
    for (auto& [name, value] : bindings_) value->release();
    bindings_.clear();
    SUIBindingSources::AllChanged();  // the wizard's names resolve to nothing from now on
    strings_.reset();
    ReleaseInstanceMutex();
    if (sxiStarted_) Sxi::Uninitialize();
    if (suiStarted_) SUIUninitialize();
    PrivilegedAdapterCommands::Install(nullptr);
    commands_.reset();
    // Last: the client uninstalls the daemon when this run installed it.
    daemon_.reset();
}

// Tools append names before main; LoadStores reads the list when it builds the debug store.
std::vector<Sxi::String>& MacSetup::DebugValueNames() {
    static std::vector<Sxi::String> names{Sxi::String("RedirDomainOverride")};
    return names;
}

// Null both when no application object exists and when it is not a MacSetup.
MacSetup* MacSetup::Running() { return dynamic_cast<MacSetup*>(ApplicationBase::Instance()); }

void MacSetup::SetPageObserver(PageObserver observer) { MacSetupPageObserver() = std::move(observer); }

void MacSetup::NotifyPageObserver(int32_t pageIndex) {
    if (MacSetupPageObserver()) MacSetupPageObserver()(*this, pageIndex);
}

Sxi::String MacSetup::GetMainBundlePath() {
    // The Process Manager's location of an application is its bundle folder.
    return Sxi::FileSystem::ExecutablePath();
}

Sxi::String MacSetup::GetResourcesPath() const { return macsetup::BundleResourcesFolder(GetMainBundlePath()); }

// The resources folder's sibling: for a resources folder X/Resources this is X/Daemon.
Sxi::String MacSetup::GetDaemonFolder() const {
    return Sxi::Path::Combine(Sxi::Path::Directory(GetResourcesPath()), Sxi::String("Daemon"));
}

// Log levels 3 and above count as verbose.
bool MacSetup::IsVerbose() const { return Log().Level() >= 3; }

// Returns 1 before the UI starts when Sxi did not start or the authorization was cancelled; a null
// is appended so the copied vector ends as a C argv does.
int32_t MacSetup::RunUi() {
    if (!sxiStarted_) return 1;
    InstallAssertionHandler();
    if (!EnsureDaemonInstalled()) return 1;
    std::vector<const char*> arguments(argv_, argv_ + argc_);
    arguments.push_back(nullptr);
    return NSApplicationMain(argc_, arguments.data());
}

void MacSetup::InstallAssertionHandler() {
    NSThread::currentThread()->threadDictionary()->setObject(callback_, CFSTR("NSAssertionHandler"));
}

// SUI starts whatever the outcome, and suiStarted_ lets the destructor undo it; only a cancelled
// authorization returns false.
bool MacSetup::EnsureDaemonInstalled() {
    const macsetup::StartupOutcome outcome =
        macsetup::EnsureDaemonInstalled(*daemon_, Log(), IsOsSupported(), UserAppFolder());
    startupError_ = outcome.startupError;
    SUIInitialize();
    suiStarted_ = true;
    return startupError_ != kStartupErrorCancelled;
}

// The animator is attached over 0 to 100 before the engine's Initialize runs.
void MacSetup::Initialize() {
    Progress().Attach(this, 0, 100);
    Setup::Initialize();
}

// A second start while a timer runs is ignored, and the timer id is not used; the period turns
// into seconds, e.g. 50 ms into 0.05. The timer is retained so KillTimer can invalidate and
// release it.
void MacSetup::StartTimer(int32_t, int32_t periodMs) {
    if (progressTimer_) return;
    MacSetupCallbackObject* callback = callback_;
    NSTimer* timer = NSTimer::scheduledTimerWithTimeInterval(periodMs / 1000.0, true, [callback](NSTimer* fired) {
        callback->timerCallback(fired);
    });
    progressTimer_ = static_cast<NSTimer*>(timer->retain());
}

// Does nothing when no timer runs, so the destructor may call it whether or not one was started.
void MacSetup::KillTimer(int32_t) {
    if (!progressTimer_) return;
    progressTimer_->invalidate();
    progressTimer_->release();
    progressTimer_ = nullptr;
}

Sxi::String MacSetup::UserAppFolder() const { return macsetup::GetUserAppFolder(); }

Sxi::ByteArray MacSetup::GetUpdateSigningPublicKey() { return PlatformUpdateSigningPublicKey(); }

// Loads once, on the first settings request; the debug store takes DebugValueNames as it stands
// then.
void MacSetup::LoadStores() {
    if (storesLoaded_) return;
    storesLoaded_ = true;
    stores_ = macsetup::LoadSettingsPlists(UserAppFolder());
    stores_.debug = std::make_shared<macsetup::MacDebugStore>(UserAppFolder(), DebugValueNames());
}

// The two setup paths share the cached stores; the metrics path loads its plist anew on each call,
// and any other path gets a store loaded from an empty path.
std::shared_ptr<SettingsKey> MacSetup::OpenSettingsKey(const Sxi::String& path) {
    LoadStores();
    if (path == Sxi::String("Software\\Corvane\\Corvane Connect Setup")) return stores_.settings;
    if (path == Sxi::String("Software\\Corvane\\Corvane Connect Setup Debug")) return stores_.debug;
    if (path == Sxi::String(kMetricsKeyPath)) return macsetup::LoadMetricsPlist(UserAppFolder());
    return macsetup::PlistSettingsStore::Load(Sxi::String());
}

// Whatever path is asked for, the classes key is the metrics plist, loaded anew each time.
std::shared_ptr<SettingsKey> MacSetup::OpenClassesKey(const Sxi::String&) {
    return macsetup::LoadMetricsPlist(UserAppFolder());
}

void MacSetup::StartSetupThread() {
    MacSetupThread* thread = StartMacSetupThread();
    SetSetupThread(thread);
}
