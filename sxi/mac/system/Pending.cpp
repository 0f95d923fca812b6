// The Mac half of the shared Sxi services that is not built yet. Each section below stands for one
// shared header and answers every call with that service's quiet failure value: the null or empty
// value, 0, false, the invalid instant. Nothing here touches the machine or traces, except where
// the service itself traces its failure (a library that does not load).
//
// When a service's Mac half is written, its section moves out of this file into the service's own
// file in this folder (DateTime.cpp, File.cpp, ...), whole: a section defines every operation of
// its header that the shared code in sxi/core does not. The tests that need the real service are
// listed in tests/mac-pending.txt; take them off the list with the section.
#include <cstdint>
#include <functional>

#include "sxi/core/CallbackListeners.h"
#include "sxi/core/CallbackManager.h"
#include "sxi/core/DateTime.h"
#include "sxi/core/DynLib.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Guid.h"
#include "sxi/core/Locale.h"
#include "sxi/core/NamedMutex.h"
#include "sxi/core/Path.h"
#include "sxi/core/PopupSettings.h"
#include "sxi/core/PowerSource.h"
#include "sxi/core/Random.h"
#include "sxi/core/Semaphore.h"
#include "sxi/core/Shell.h"
#include "sxi/core/String.h"
#include "sxi/core/System.h"
#include "sxi/core/SystemCertificates.h"
#include "sxi/core/SystemProcesses.h"
#include "sxi/core/Task.h"
#include "sxi/core/TimeZone.h"
#include "sxi/core/Trace.h"
#include "sxi/core/Version.h"

namespace Sxi {

// ==== DateTime::ToLocalizedString (the locale's texts of an instant) =============================

String DateTime::ToLocalizedString(Locale, uint32_t, uint32_t) const { return String(); }

// ==== sxi/core/System.h (system information) ======================================================

namespace System {

int OsKind() { return kOsUnknown; }
Sxi::OsVersion OsVersion() { return Sxi::OsVersion(); }
bool IsWow64() { return false; }
int DetectOsKind() { return kOsUnknown; }
Sxi::OsVersion ReadOsVersion() { return Sxi::OsVersion(); }
String OsNameText(int, const Sxi::OsVersion&, bool) { return String(); }
String OsName() { return String(); }
String UserName() { return String(); }
String UserFullName() { return String(); }
bool IsUserAdmin() { return false; }
bool IsElevatedAdmin() { return false; }
String Manufacturer() { return String(); }
String Model() { return String(); }
String SystemType() { return String(); }
String SerialNumber() { return String(); }
uint32_t ProcessId() { return 0; }
String ProcessPath(uint32_t) { return String(); }
String SystemErrorText(uint32_t, Locale) { return String(); }
void ResetCachedFacts() {}

}  // namespace System

// ==== sxi/core/NamedMutex.h (named mutexes) =======================================================
// Every mutex is the null mutex.

struct NamedMutex::Record {};
NamedMutex::NamedMutex(const String&) {}
NamedMutex::NamedMutex(const NamedMutex&) noexcept {}
NamedMutex& NamedMutex::operator=(const NamedMutex&) noexcept { return *this; }
NamedMutex::~NamedMutex() {}
void NamedMutex::Release() noexcept {}
bool NamedMutex::IsValidName(const String&) { return false; }
bool NamedMutex::IsLocked() const { return false; }
String NamedMutex::Name() const { return String(); }
bool NamedMutex::Exists() const { return false; }
bool NamedMutex::TryCreate() { return false; }
bool NamedMutex::Lock() { return false; }
void NamedMutex::Unlock() {}
SystemMutex::SystemMutex(const Guid&) {}
UserMutex::UserMutex(const Guid&) {}

// ==== sxi/core/Semaphore.h (semaphores) ===========================================================
// No semaphore is made: the null semaphore.

struct Semaphore::Record {};
Semaphore::Semaphore(int, int) {}
Semaphore::~Semaphore() {}
bool Semaphore::Release(int) { return false; }
bool Semaphore::Wait(int) { return false; }

// ==== sxi/core/Random.h (random bytes) ============================================================

bool Random::Fill(void*, int32_t) { return false; }

// ==== sxi/core/Guid.h (new identifiers) ===========================================================

Guid Guid::Create() { return Guid(); }

// ==== sxi/core/DynLib.h (dynamic libraries) =======================================================
// No library loads; the failure is traced as the service traces it.

struct DynLib::Record {};
DynLib::DynLib(const String& path) { Trace(0, "Failed to load library: %1", path); }
DynLib::DynLib(const DynLib&) noexcept {}
DynLib& DynLib::operator=(const DynLib&) noexcept { return *this; }
DynLib::~DynLib() {}
void DynLib::Release() noexcept {}
bool DynLib::IsLoaded() const { return false; }
String DynLib::Path() const { return String(); }
DynLib::Symbol DynLib::GetSymbol(const char*) const { return nullptr; }

// ==== sxi/core/CallbackListeners.h (system-event sources) =========================================
// No event source can be built, so no callback is ever registered.

uint64_t CallbackListeners::CurrentThread() { return 0; }
bool CallbackListeners::Build(uint32_t) { return false; }
bool CallbackListeners::TearDown(uint32_t) { return true; }
bool CallbackListeners::TearDownAll() { return true; }

// ==== sxi/core/PopupSettings.h (the system's pop-up settings) =====================================
// No setting can be read or applied.

namespace OsPopups {

Array<PopupKVP> CurrentSettings() { return Array<PopupKVP>(); }
bool DisableAllOsPopups() { return false; }
bool ApplySettingsForKey(const String&, const String&) { return false; }
bool ValidateSettingForKey(const String&, const String&) { return true; }

}  // namespace OsPopups

// ==== sxi/core/PowerSource.h (power source) =======================================================
// No status: no battery.

struct PowerSource::Record {};
PowerSource::PowerSource(const PowerSource&) noexcept {}
PowerSource& PowerSource::operator=(const PowerSource&) noexcept { return *this; }
PowerSource::~PowerSource() {}
void PowerSource::Release() noexcept {}
PowerSource PowerSource::Current() { return PowerSource(); }
bool PowerSource::HasBattery() const { return false; }
bool PowerSource::IsOnBattery() const { return false; }
uint8_t PowerSource::BatteryPercent() const { return 255; }
int64_t PowerSource::RemainingMilliseconds() const { return INT64_MIN; }

// ==== sxi/core/SystemCertificates.h (trusted root certificates) ==================================
// The system trusts no authority.

namespace Crypto {
ByteArray TrustedRootCertificatesPem() { return ByteArray(); }
}  // namespace Crypto

// ==== sxi/core/Locale.h and String's locale operations (locales) ==================================
// Every locale the system is asked about is unknown; locale-dependent text operations fail.

Locale Locale::FromLcid(uint32_t) { return Locale(); }
Locale Locale::SystemDefault() { return Locale(); }
Locale Locale::UserDefault() { return Locale(); }
Locale Locale::SystemDefaultUi() { return Locale(); }
Locale Locale::UserDefaultUi() { return Locale(); }
String Locale::Name() const { return String(); }
String Locale::LanguageCode() const { return String(); }
String Locale::CountryCode() const { return String(); }
String Locale::Script() const { return String(); }
String Locale::NativeLanguageName() const { return String(); }
String Locale::NativeCountryName() const { return String(); }
String Locale::EnglishLanguageName() const { return String(); }
String Locale::EnglishCountryName() const { return String(); }
bool Locale::IsRightToLeft() const { return false; }
ByteArray Locale::GetInfo(uint32_t) const { return ByteArray(); }
Array<Locale> Locale::InstalledLocales() { return Array<Locale>(); }
Locale Locale::FromName(const String&) { return Locale(); }

int String::Compare(const String&, const String&, Locale, uint32_t) { return 0; }
String String::ToLower(Locale) const { return String(); }
String String::ToUpper(Locale) const { return String(); }
String String::ToTitleCase(Locale) const { return String(); }
String String::FormatNumber(int32_t value, Locale locale) { return locale.IsNull() ? String() : Number(value); }

// ==== sxi/core/Shell.h (the desktop shell) ========================================================
// The shell takes nothing: nothing opens, no shortcut is saved (E_NOTIMPL), nothing is announced.

namespace Shell {
bool Open(const String&) { return false; }
int32_t CreateLink(const String&, const String&, const String&, const String&) {
    return static_cast<int32_t>(0x80004001u);
}
void AnnounceCreatedFile(const String&) {}
}  // namespace Shell

}  // namespace Sxi
