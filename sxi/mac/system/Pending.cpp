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

// ==== sxi/core/DateTime.h (date and time) =========================================================
// Nothing makes a valid instant: every instant is the invalid one.

DateTime DateTime::Now() { return DateTime(); }
DateTime DateTime::FromTicks(uint64_t) { return DateTime(); }
DateTime DateTime::Min() { return DateTime(); }
DateTime DateTime::Max() { return DateTime(); }
DateTime DateTime::FromParts(const DateTimeParts&) { return DateTime(); }
bool DateTime::IsInvalid() const { return true; }
uint64_t DateTime::Ticks() const { return 0; }
uint64_t DateTime::TotalMilliseconds() const { return 0; }
DateTimeParts DateTime::ToParts() const { return DateTimeParts(); }
int DateTime::DayOfWeek() const { return 0; }
DateTime DateTime::AddMilliseconds(int64_t) const { return DateTime(); }
int64_t DateTime::MillisecondsBetween(const DateTime&, const DateTime&) { return 0; }
int DateTime::Compare(const DateTime&, const DateTime&) { return 0; }
String DateTime::ToLocalizedString(Locale, uint32_t, uint32_t) const { return String(); }

// ==== sxi/core/TimeZone.h (time zones) ============================================================
// Every zone is the null zone, so no record is ever made or shared.

struct TimeZone::Record {};
TimeZone::TimeZone(const TimeZone&) noexcept {}
TimeZone& TimeZone::operator=(const TimeZone&) noexcept { return *this; }
TimeZone::~TimeZone() {}
void TimeZone::Release() noexcept {}
TimeZone TimeZone::Local() { return TimeZone(); }
TimeZone TimeZone::Create(int16_t, const TransitionRule&, const TransitionRule&, int16_t) { return TimeZone(); }
bool TimeZone::HasDaylightSaving() const { return false; }
int16_t TimeZone::StandardOffset() const { return 0; }
int16_t TimeZone::DaylightDelta() const { return 0; }
TimeZone::TransitionRule TimeZone::DaylightStartRule() const { return TransitionRule(); }
TimeZone::TransitionRule TimeZone::StandardStartRule() const { return TransitionRule(); }

// ==== sxi/core/File.h (files) =====================================================================
// Every File is the null File.

struct File::Record {};
bool File::CanRead() const { return false; }
bool File::CanWrite() const { return false; }
File::File(const String&, int) {}
File::File(const File&) noexcept {}
File& File::operator=(const File&) noexcept { return *this; }
File::~File() {}
void File::Release() noexcept {}
int32_t File::Size() const { return 0; }
int32_t File::Position() const { return 0; }
int32_t File::Seek(int32_t) { return 0; }
int32_t File::Read(void*, int32_t) { return 0; }
int32_t File::Write(const void*, int32_t) { return 0; }
int32_t File::WriteNewline(TextEncoding) { return 0; }
bool File::Flush() { return false; }
bool File::Exists(const String&) { return false; }

// ==== sxi/core/FileSystem.h (the file system and known folders) ===================================

uint32_t FileSystem::GetAttributes(const String&) { return kNoSuchFile; }
bool FileSystem::SetAttributes(const String&, uint32_t) { return false; }
DateTime FileSystem::CreationTime(const String&) { return DateTime(); }
DateTime FileSystem::LastWriteTime(const String&) { return DateTime(); }
bool FileSystem::IsDirectory(const String&) { return false; }
Array<String> FileSystem::ListDirectory(const String&, const String&, uint32_t) { return Array<String>(); }
bool FileSystem::DeleteFile(const String&) { return false; }
bool FileSystem::CopyFile(const String&, const String&) { return false; }
bool FileSystem::MoveFile(const String&, const String&) { return false; }
bool FileSystem::DeleteDirectory(const String&) { return false; }
bool FileSystem::CopyDirectory(const String&, const String&) { return false; }
bool FileSystem::MoveDirectory(const String&, const String&) { return false; }
bool FileSystem::CreateDirectoryPath(const String&) { return false; }
bool FileSystem::DeleteAtRestart(const String&) { return false; }
String FileSystem::LongPathName(const String& path) { return path; }
String FileSystem::ExpandEnvironment(const String&) { return String(); }
String FileSystem::ExecutablePath() { return String(); }
String FileSystem::ExecutableFolder() { return String(); }
String FileSystem::CurrentDirectory() { return String(); }
String FileSystem::TempFolder() { return String(); }
String FileSystem::ResolveShortcut(const String&) { return String(); }
String FileSystem::DesktopFolder() { return String(); }
String FileSystem::DocumentsFolder() { return String(); }
String FileSystem::MusicFolder() { return String(); }
String FileSystem::VideoFolder() { return String(); }
String FileSystem::PicturesFolder() { return String(); }
String FileSystem::StartMenuFolder() { return String(); }
String FileSystem::CommonStartMenuFolder() { return String(); }
String FileSystem::LocalAppDataFolder() { return String(); }
String FileSystem::CommonAppDataFolder() { return String(); }
String FileSystem::SystemFolder() { return String(); }
String FileSystem::ProgramFilesFolder() { return String(); }
String FileSystem::CommonDocumentsFolder() { return String(); }
String FileSystem::CommonMusicFolder() { return String(); }
String FileSystem::CommonPicturesFolder() { return String(); }
String FileSystem::CommonVideoFolder() { return String(); }
String FileSystem::LocalCacheFolder() { return String(); }
String FileSystem::CommonCacheFolder() { return String(); }
String FileSystem::LogsFolder() { return String(); }
String FileSystem::UserProfileFolder() { return String(); }
String FileSystem::DownloadsFolder() { return String(); }
String FileSystem::ProgramFilesX86Folder() { return String(); }
String FileSystem::ProgramFiles64Folder() { return String(); }

Version Version::FileVersion(const String&) { return Version(); }
Version Version::OfExecutable() { return Version(); }

// ==== sxi/core/Path.h (paths) =====================================================================

bool Path::IsRooted(const String&) { return false; }
bool Path::IsVolumeRoot(const String&) { return false; }
String Path::AppendSeparator(const String&) { return String(); }
String Path::RemoveTrailingSeparator(const String&) { return String(); }
String Path::Combine(const String&, const String&) { return String(); }
String Path::FileName(const String&) { return String(); }
String Path::Directory(const String&) { return String(); }
String Path::Extension(const String&) { return String(); }
String Path::RemoveExtension(const String&) { return String(); }
String Path::AddExtension(const String&, const String&) { return String(); }
String Path::ChangeExtension(const String&, const String&) { return String(); }
String Path::VolumeRoot(const String&) { return String(); }
Array<String> Path::Split(const String&) { return Array<String>(); }
String Path::Join(const Array<String>&) { return String(); }
String Path::ToNativeSeparators(const String&) { return String(); }
String Path::FullPath(const String&) { return String(); }

namespace System {

// ==== sxi/core/SystemProcesses.h (processes and waiting) ==========================================

uint32_t FindProcessId(const String&) { return 0; }
int GetProcessState(uint32_t) { return 0; }
bool WaitForProcessExit(uint32_t, uint64_t) { return false; }
int WaitPumpingMessages(const std::function<bool()>&, int64_t) { return PumpingWait::Failed; }

}  // namespace System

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

// ==== sxi/core/Task.h (child tasks) ==============================================================
// Nothing starts: every run answers 0 and leaves the results empty.

uint32_t Io::Task::Run(bool) { return 0; }
void Io::Task::Terminate() {}
bool Io::Task::Wait() { return true; }
String Io::Task::FindProgram(const String&) { return String(); }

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
