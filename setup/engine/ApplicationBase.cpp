/*
 * Base of the setup program: runs its steps in order. It opens settings keys, sets up logging,
 * parses the command line and takes a single-instance system mutex. It then picks a UI locale,
 * reads the model name, publishes global properties, and runs the UI inside protocol-client
 * init/cleanup and a metrics swap. The rest builds resource, document and data paths from the
 * executable folder and the chosen locale, and opens documents through the browser or PDF viewer.
 * Platform operations such as settings keys and debug values have defaults here that return null,
 * false, -1 or empty. instance_ points at the live object under compare-exchange rules, and
 * logMutex_, keysMutex_ and localesMutex_ guard the shared state.
 */
#include "setup/engine/ApplicationBase.h"

#include "quill/client/Client.h"
#include "quill/runtime/Log.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Metrics.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/UpdateSigningKey.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/Guid.h"
#include "sxi/core/Version.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/Shell.h"
#include "sxi/core/System.h"

namespace {

constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);  // E_FAIL
// Parsed into the identity of the system mutex; TryCreate in Run fails while another copy of the
// program holds it.
const char kInstanceGuid[] = "720FB1FF-9101-4CFE-A7AE-E1421B05918A";
// Paths handed to OpenSettingsKey for the settings and debug keys. With the default
// OpenSettingsKey both keys stay null.
const char kSettingsPath[] = "Software\\Corvane\\Corvane Connect Setup";
const char kDebugPath[] = "Software\\Corvane\\Corvane Connect Setup Debug";
// The model name is appended to this base with no separator to form the support link.
const char kSupportSite[] = "https://www.corvane.com/support/";

using Sxi::Path;
using Sxi::String;

// Joins a single name with the platform's separator.
String Combine(const String& a, const String& b) { return Path::Combine(a, b); }

}  // namespace

// Registers this object as instance_ only if none is registered yet; a second object leaves the
// first in place.
ApplicationBase::ApplicationBase() : instanceMutex_(Sxi::Guid::Parse(kInstanceGuid)) {
    ApplicationBase* none = nullptr;
    instance_.compare_exchange_strong(none, this, std::memory_order_acq_rel);
}

ApplicationBase::~ApplicationBase() {
    // Under the log's lock: a thread that is writing a line has its copy of the log, and none finds
    // this object afterwards.
    std::lock_guard lock(logMutex_);
    // compare_exchange_strong needs an lvalue for the expected value; instance_ is cleared only
    // while it still points here.
    ApplicationBase* self = this;
    instance_.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

// --- Defaults of the platform's operations ---------------------------------------------------------

std::shared_ptr<SettingsKey> ApplicationBase::OpenSettingsKey(const String& /*path*/) { return nullptr; }
// With these defaults keysOpened_ still becomes true, Settings() and DebugKey() return null, and
// ReadDebugKeyString gives an empty string.
std::shared_ptr<SettingsKey> ApplicationBase::OpenClassesKey(const String& /*path*/) { return nullptr; }

Sxi::ByteArray ApplicationBase::GetUpdateSigningPublicKey() { return ConfiguredUpdateSigningPublicKey(); }

void ApplicationBase::LaunchWebBrowser(const String& urlOrPath) {
    // Failure is only logged; the caller gets no result.
    SetupLog(LogInfo, "Launching web browser: %1", urlOrPath);
    if (!Sxi::Shell::Open(urlOrPath)) SetupLog(LogError, "Web browser could not be launched - %1", urlOrPath);
}

// With these defaults, IsStressTest, IsSilentSetup and IsUnattended are false, and the
// "VerboseLogs" switch is off.
bool ApplicationBase::GetDebugBool(const String& /*name*/) { return false; }
int32_t ApplicationBase::GetDebugInt(const String& /*name*/) { return -1; }
String ApplicationBase::GetDebugString(const String& /*name*/) { return String(); }
void ApplicationBase::SetDebugBool(const String& /*name*/, bool /*value*/) {}
void ApplicationBase::SetDebugInt(const String& /*name*/, int32_t /*value*/) {}
void ApplicationBase::SetDebugString(const String& /*name*/, const String& /*value*/) {}
void ApplicationBase::DeleteDebugValue(const String& /*name*/) {}

bool ApplicationBase::IsStressTest() {
    // Both the switch and a non-empty simulated serial number are needed; the switch alone does
    // nothing.
    return GetDebugBool("RunStressTest") && !GetDebugString("SimulateSerialNumber").IsEmpty();
}

bool ApplicationBase::IsSilentSetup() {
    return GetDebugBool("RunSilentSetup") && !GetDebugString("SimulateSerialNumber").IsEmpty();
}

bool ApplicationBase::IsUnattended() { return IsStressTest() || IsSilentSetup(); }

// --- Settings --------------------------------------------------------------------------------------

void ApplicationBase::OpenSettingsKeys() {
    // keysOpened_ makes the keys open once per object. A null key from OpenSettingsKey is kept and
    // not retried.
    std::lock_guard lock(keysMutex_);
    if (keysOpened_) return;
    settingsKey_ = OpenSettingsKey(kSettingsPath);
    debugKey_ = OpenSettingsKey(kDebugPath);
    keysOpened_ = true;
}

std::shared_ptr<SettingsKey> ApplicationBase::Settings() {
    // OpenSettingsKeys takes and releases keysMutex_ itself, so the lock here is only taken after
    // it returns.
    OpenSettingsKeys();
    std::lock_guard lock(keysMutex_);
    return settingsKey_;
}

std::shared_ptr<SettingsKey> ApplicationBase::DebugKey() {
    OpenSettingsKeys();
    std::lock_guard lock(keysMutex_);
    return debugKey_;
}

String ApplicationBase::ReadDebugKeyString(const String& name) {
    std::shared_ptr<SettingsKey> key = DebugKey();
    return key ? key->ReadString(name) : String();
}

// --- The program -----------------------------------------------------------------------------------

int32_t ApplicationBase::Execute(const String& commandLine) {
    // Overwrites whatever the constructor registered, so the object that runs is the one instance_
    // names.
    instance_.store(this, std::memory_order_release);
    return Run(commandLine);
}

int32_t ApplicationBase::Run(const String& commandLine) {
    // Logging is set up before parsing, so the command line is logged and "-verbose" can raise the
    // level of the log just created.
    OpenSettingsKeys();
    SetUpLogging();
    // Stays E_FAIL when parsing fails or no locale is found. It becomes 1 when another instance
    // was activated, and otherwise RunUi's result.
    int32_t result = kFail;
    if (ParseCommandLine(commandLine)) {
        if (!instanceMutex_.TryCreate()) {
            SetupLog(LogInfo, "Detected another instance of the application already running. Activating it...");
            ActivateOtherInstance();
            result = 1;
        } else {
            // locale_ must be set before SetGlobalProperties, which reads it for the layout
            // direction and the EULA path.
            locale_ = ChooseLocale(requestedLocale_);
            if (locale_.IsNull()) {
                SetupLog(LogError, "No usable locales found!");
            } else {
                modelName_ = ReadModelName();
                SetGlobalProperties();
                QUILL_Client_Init();
                // The run's metrics go to the metrics store for as long as the UI runs; a store
                // that a test or tool installed before is given back afterwards.
                SetupMetrics& previousMetrics = SetupMetrics::Instance();
                // The previous store is captured before Install, so it can be put back once the UI
                // returns.
                SetupMetrics::Install(&Metrics::Instance());
                result = RunUi();
                SetupMetrics::Install(&previousMetrics);
                Metrics::Instance().Close();
                QUILL_Client_Cleanup();
            }
            // Released before logging is torn down, on both the locale-found and no-locale paths.
            ReleaseInstanceMutex();
        }
    }
    TearDownLogging();
    return result;
}

void ApplicationBase::Shutdown() {
    // exchange makes only the first call log and quit the UI; later calls return at once.
    if (shutdownStarted_.exchange(true)) return;
    SetupLog(LogInfo, "Beginning shutdown...");
    QuitUi();
}

void ApplicationBase::ReleaseInstanceMutex() {
    if (instanceMutex_.IsLocked()) instanceMutex_.Unlock();
    // Replaced with a default-constructed mutex so the object no longer refers to the one that was
    // held.
    instanceMutex_ = Sxi::SystemMutex();
}

// --- Logging ---------------------------------------------------------------------------------------

void ProtocolClientLogCallback(int level, uint32_t /*flags*/, const char* text) {
    // Receives text from both protocol-client log hooks. Levels 0 to 2 keep their value and any
    // other level, negative ones included, maps to 3: level 5 is written at 3. Text above the
    // log's level is dropped.
    if (!text) return;
    // A local copy of the log is taken, so the line can be written even if the object is torn down
    // meanwhile.
    const Sxi::LogFile log = ApplicationBase::CurrentLog();
    const int mapped = level >= 0 && level <= 2 ? level : 3;
    if (log.IsNull() || mapped > log.Level()) return;
    // Multi-line text becomes one prefixed log line per non-empty line.
    for (const String& line : String::FromUtf8(text).SplitLines()) {
        if (!line.IsEmpty()) log.Write(mapped, "QUILL: %1", line);
    }
}

void ApplicationBase::SetUpLogging() {
    const int level = GetDebugBool("VerboseLogs") ? LogVerbose : LogInfo;
    // The log lives in a "Log" folder under the data folder; its level comes from the
    // "VerboseLogs" debug value.
    const Sxi::LogFile log = Sxi::LogFile::Create(Combine(GetDataFolder(), "Log"), "Corvane", "Corvane Connect Setup",
                                                  "setup", level, Sxi::LogFile::kDefaultLineLimit,
                                                  Sxi::LogFile::kDefaultFileLimit);
    // SetLog runs even when the log is null, but the trace target is only changed for a real log.
    SetLog(log);
    if (!log.IsNull()) {
        log.Write(LogVerbose, "Logging to file: \"%1\".", log.Path());
        Sxi::Trace::SetLog(log);
    }
    QUILL_Log_SetHook(&ProtocolClientLogCallback, 0);
    QUILL_ClientLog_SetHook(&ProtocolClientLogCallback, 0);
}

void ApplicationBase::TearDownLogging() {
    // Hooks are removed first, so no protocol-client callback writes to a log that is being
    // cleared.
    QUILL_Log_SetHook(nullptr, 0);
    QUILL_ClientLog_SetHook(nullptr, 0);
    Sxi::Trace::SetLog(Sxi::LogFile());
    SetLog(Sxi::LogFile());
}

// --- Command line ----------------------------------------------------------------------------------

bool ApplicationBase::ParseCommandLine(const String& commandLine) {
    SetupLog(LogInfo, "Parsing command line: %1", commandLine);
    const Sxi::Array<String> arguments = commandLine.Words();
    for (uint32_t i = 0; i < arguments.Count(); ++i) {
        const String& argument = arguments[i];
        if (!argument.StartsWith(u'-') && !argument.StartsWith(u'/')) {
            SetupLog(LogError, "Ignoring command-line parameter \"%1\" because it does not begin with \"-\" or \"/\".",
                     argument);
            continue;
        }
        // "/LCID" and "-lcid" both give "lcid".
        const String name = argument.Mid(1).ToLowerAscii();
        if (name == String("lcid")) {
            if (i + 1 >= arguments.Count()) {
                SetupLog(LogError, "Command-line parameter \"-%1\" is missing its argument.", name);
                return false;
            }
            int32_t lcid = 0;
            // The argument after -lcid is consumed even when it is not a number; in that case
            // requestedLocale_ is left unchanged.
            if (arguments[++i].ToInt(lcid)) requestedLocale_ = Sxi::Locale::FromLcid(static_cast<uint32_t>(lcid));
        } else if (name == String("isupdate")) {
            isUpdate_ = true;
            SetupLog(LogInfo, "Running as update since command-line switch \"%1\" is present.", name);
        } else if (name == String("verbose")) {
            Log().SetLevel(LogVerbose);
            SetupLog(LogInfo, "Enabling verbose logging since command-line switch \"%1\" is present.", name);
        } else {
            SetupLog(LogInfo, "Ignoring unknown command-line parameter \"%1\".", argument);
        }
    }
    return true;
}

// --- Languages -------------------------------------------------------------------------------------

Sxi::Array<Sxi::Locale> ApplicationBase::GetAvailableLocales() {
    // The scan runs once under localesMutex_. Later calls return a copy of the cached list, even
    // an empty one.
    std::lock_guard lock(localesMutex_);
    if (localesRead_) return availableLocales_;
    // A null locale makes GetLocaleResourcesFolder return the parent "lcid" folder, whose
    // subfolders are named by locale number.
    const Sxi::Array<String> folders =
        Sxi::FileSystem::ListDirectory(GetLocaleResourcesFolder(Sxi::Locale()), String(), Sxi::ListFlag::Folders);
    for (const String& folder : folders) {
        int32_t lcid = 0;
        // A folder whose name is no known language gives no locale: a null one would "match" a
        // start without -lcid and leave the program without a UI language.
        if (!Path::FileName(folder).ToInt(lcid) || lcid <= 0) continue;
        const Sxi::Locale locale = Sxi::Locale::FromLcid(static_cast<uint32_t>(lcid));
        if (!locale.IsNull()) availableLocales_.Append(locale);
    }
    localesRead_ = true;
    return availableLocales_;
}

// Returns the available locale with the requested number if there is one. Otherwise it returns the
// library's best match for the system among the available locales, with EnglishUS passed in. With
// no available locales it returns a null locale, which Run treats as fatal.
Sxi::Locale ApplicationBase::ChooseLocale(Sxi::Locale requested) {
    const Sxi::Array<Sxi::Locale> available = GetAvailableLocales();
    if (available.IsEmpty()) return Sxi::Locale();
    if (!requested.IsNull()) {
        for (const Sxi::Locale& locale : available)
            if (locale.Lcid() == requested.Lcid()) return locale;
    }
    return Sxi::Locale::BestMatchForSystem(available, Sxi::Locale::EnglishUS());
}

// Documents and the support link use this number, not the locale's own: 3082 is written as 1034,
// and every other value passes unchanged.
int32_t ApplicationBase::NormalizeLcid() const {
    const int32_t lcid = static_cast<int32_t>(locale_.Lcid());
    return lcid == 3082 ? 1034 : lcid;
}

// --- Model and version -----------------------------------------------------------------------------

String ApplicationBase::ReadModelName() const {
    // The model name comes from model.txt in the resources folder, read as ASCII and trimmed of
    // surrounding whitespace.
    const Sxi::ByteArray bytes = Sxi::File::ReadAll(Combine(GetResourcesFolder(), "model.txt"));
    return String::FromAscii(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()).Trimmed();
}

String ApplicationBase::GetSoftwareVersion() {
    const String simulated = GetDebugString("SimulateSoftwareVersion");
    // A simulated version applies only when not running as an update; updates always report the
    // executable's version.
    if (!simulated.IsEmpty() && !isUpdate_) return simulated;
    return Sxi::Version::OfExecutable().ToString();
}

String ApplicationBase::GetCustomerSupportUrl() const { return String(kSupportSite) + modelName_; }

String ApplicationBase::GetErrorText(int32_t code) {
    // The error code's name is looked up as a localized string keyed "IDS_" plus that name.
    return GetLocalizedString(String::Format("IDS_%1", ErrorCodeName(code)));
}

// --- Global properties -----------------------------------------------------------------------------

void ApplicationBase::SetGlobalProperties() {
    // Must run after locale_ and modelName_ are set, as Run does: Title, ModelName, EulaFile, the
    // support URLs and LayoutDirection depend on them.
    SetGlobalStringProperty("OperatingSystem", Sxi::System::OsName());
    SetGlobalNumberProperty("OperatingSystemBitness", Sxi::System::IsWow64() ? 64 : 32);
    SetGlobalStringProperty("Version", GetSoftwareVersion());
    SetGlobalStringProperty("Flavor", "shp");
    SetGlobalStringProperty("Title", modelName_);
    SetGlobalStringProperty("EulaFile", GetEulaFile());
    SetGlobalStringProperty("ModelName", modelName_);
    SetGlobalStringProperty("BrandedModelName", String::Format("Corvane %1", modelName_));
    SetGlobalBoolProperty("IsUpdate", isUpdate_);
    SetGlobalStringProperty("CustomerSupportUrl", GetCustomerSupportUrl());
    // The OS support URL is the same link as the customer support one.
    SetGlobalStringProperty("OSSupportUrl", GetCustomerSupportUrl());
    SetGlobalStringProperty("LayoutDirection", locale_.IsRightToLeft() ? "RightToLeft" : "LeftToRight");
}

// --- Folders ---------------------------------------------------------------------------------------

String ApplicationBase::GetResourcesFolder() const {
    // The bundle beside the program (the folder the Mac's process location names holds it too);
    // joined a name at a time, so that each platform's separator is used.
    return Combine(Combine(Combine(Sxi::FileSystem::ExecutableFolder(), "Setup.app"), "Contents"), "Resources");
}

String ApplicationBase::GetLocaleResourcesFolder(Sxi::Locale locale) const {
    // A locale's resources sit in a subfolder of "lcid" named by its number: locale N gives
    // Resources/lcid/N.
    const String folder = Combine(GetResourcesFolder(), "lcid");
    return locale.IsNull() ? folder : Combine(folder, String::Number(static_cast<int32_t>(locale.Lcid())));
}

String ApplicationBase::GetLocaleResourceFile(const String& name) const {
    // Resolved against the chosen locale_, so it depends on ChooseLocale having run.
    return Combine(GetLocaleResourcesFolder(locale_), name);
}

String ApplicationBase::GetImagesFolder() const { return Combine(GetResourcesFolder(), "images"); }

String ApplicationBase::GetDocumentsFolder() const {
    return Combine(Sxi::FileSystem::ExecutableFolder(), "Documentation");
}

String ApplicationBase::GetFaqFile() const {
    // Documentation/Help/<normalized number>/FAQ.html beside the executable.
    return Combine(Combine(Combine(GetDocumentsFolder(), "Help"), String::Number(NormalizeLcid())), "FAQ.html");
}

String ApplicationBase::GetEulaFile() const {
    // Documentation/Legal/Eula/<normalized number>/eula.html; unlike the FAQ, it has an extra Eula
    // folder.
    const String eula = Combine(Combine(GetDocumentsFolder(), "Legal"), "Eula");
    return Combine(Combine(eula, String::Number(NormalizeLcid())), "eula.html");
}

String ApplicationBase::GetAdditionalLicenseFile() const {
    // The same file for every locale.
    return Combine(Combine(GetDocumentsFolder(), "Legal"), "license.notice.html");
}

String ApplicationBase::GetDisableThirdPartyWirelessFile() const {
    return Combine(Combine(Combine(GetDocumentsFolder(), "Help"), String::Number(NormalizeLcid())),
                   "Disable3rdPartyWireless.pdf");
}

String ApplicationBase::GetDataFolder() const {
    // Two fixed folder names under the shared application-data folder; the log folder is created
    // inside.
    return Combine(Combine(Sxi::FileSystem::CommonAppDataFolder(), "Corvane"), "Corvane Connect Setup");
}

// --- Documents -------------------------------------------------------------------------------------

// A document beside the program: true when it is there, else its line is logged.
bool ApplicationBase::DocumentExists(const String& path, const char* missingFormat) {
    if (Sxi::File::Exists(path)) return true;
    // missingFormat receives the path as %1.
    SetupLog(LogError, missingFormat, path);
    return false;
}

void ApplicationBase::OpenFaq(const String& topic) {
    const String path = GetFaqFile();
    if (!DocumentExists(path, "FAQ document not found at %1")) return;
    String url = path.Replace(u'\\', u'/');
    // A leading slash gives the three slashes that a file URL with a drive path needs.
    if (!url.StartsWith(u'/')) url = String("/") + url;
    url = String("file://") + url + "#" + topic;
    SetupLog(LogError, "Launching FAQ at %1 with topic %2", url, topic);
    LaunchWebBrowser(url);
}

void ApplicationBase::OpenSupportSite() {
    // The normalized locale number is added as a query: base plus model name, then ?lcid=N.
    const String url = String::Format("%1?lcid=%2", GetCustomerSupportUrl(), String::Number(NormalizeLcid()));
    SetupLog(LogInfo, "Opening support site at %1...", url);
    LaunchWebBrowser(url);
}

void ApplicationBase::OpenAdditionalLicense() {
    const String path = GetAdditionalLicenseFile();
    if (!DocumentExists(path, "Additional license document not found at %1")) return;
    SetupLog(LogInfo, "Opening additional license document at %1...", path);
    LaunchWebBrowser(path);
}

void ApplicationBase::OpenEula() {
    const String path = GetEulaFile();
    if (!DocumentExists(path, "Eula document not found at %1")) return;
    SetupLog(LogInfo, "Opening Eula document at %1...", path);
    LaunchWebBrowser(path);
}

void ApplicationBase::OpenDisableThirdPartyWireless() {
    const String path = GetDisableThirdPartyWirelessFile();
    // Opened with OpenPdf, not the web browser, and with an empty second argument.
    if (DocumentExists(path, "Disable 3rd Party Wireless document not found at %1")) OpenPdf(path, String());
}
