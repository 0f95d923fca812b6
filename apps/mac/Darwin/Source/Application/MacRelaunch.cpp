// The Mac program's two relaunches: in another language (the new process uses the daemon this one
// installed) and into a downloaded update (the new bundle installs its own daemon). Both release
// the single-instance mutex before the start, so the new process does not take itself for a
// second instance.
#include "apps/mac/Darwin/Source/Application/MacRelaunch.h"

#include <sys/stat.h>

#include <map>

#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "apps/mac/Darwin/Source/DaemonClient.h"
#include "host/mac/CFArray.h"
#include "host/mac/NSException.h"
#include "host/mac/NSTask.h"
#include "host/mac/posix.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/UnpackedUpdate.h"
#include "setup/engine/UpdateProgram.h"
#include "setup/router/AutosaveSuspension.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Hash.h"
#include "sxi/core/Path.h"
#include "sxi/core/Task.h"
#include "sxi/mac/system/MacPaths.h"
#include "sxi/mac/system/MacSystem.h"

namespace {

using Sxi::String;

const char kRelaunchDebuggerLanguage[] =
    "Debugger present.  Not relaunching app since the debugger environment stdio will be cleaned up after this "
    "instance closes leaving the child instance (the relaunched app) with invalid file handles for stdio.";
const char kRelaunchDebuggerUpdate[] =
    "Debugger present.  Not launching update since the debugger environment stdio will be cleaned up after this "
    "instance closes leaving the child instance (the update) with invalid file handles for stdio.";

// The node's lstat mode (links not followed); 0 when there is none.
mode_t RelaunchNodeMode(const String& path) {
    struct stat info {};
    const Sxi::ByteArray system = Sxi::MacOsX::SystemPath(path);
    return posix::lstat(Sxi::MacOsX::Chars(system), &info) == 0 ? info.st_mode : 0;
}

bool RelaunchIsRealFolder(const String& path) {
    return S_ISDIR(RelaunchNodeMode(path));
}

// A plain file whose folders from `top` down are real folders: nothing on the way leads elsewhere.
bool RelaunchIsPlainFileBelow(const String& file, const String& top) {
    if (!S_ISREG(RelaunchNodeMode(file))) return false;
    for (String at = Sxi::Path::Directory(file); at.Length() > top.Length(); at = Sxi::Path::Directory(at))
        if (!RelaunchIsRealFolder(at)) return false;
    return true;
}

Sxi::ByteArray RelaunchFileDigest(const String& path) {
    const Sxi::ByteArray bytes = Sxi::File::ReadAll(path);
    if (bytes.IsNull()) return {};
    Sxi::Crypto::Sha256 digest;
    if (bytes.Size() > 0 && !digest.Update(bytes.Data(), static_cast<int32_t>(bytes.Size()))) return {};
    return digest.Final();
}

bool RelaunchIsBelow(const String& path, const String& folder) {
    const String prefix = folder.EndsWith(u'/') ? folder : folder + u'/';
    return path.StartsWith(prefix);
}

// The exception's description, as a log line shows it.
String RelaunchDescribe(NSException* exception) {
    const String name = Sxi::String::FromCFString(exception->name());
    const String reason = Sxi::String::FromCFString(exception->reason());
    return reason.IsEmpty() ? name : reason;
}

// Runs "/usr/bin/xattr -D -r com.apple.quarantine BUNDLE" with both outputs sent to pipes that are
// not read, and waits for its end; a failure is only logged.
void RemoveQuarantine(const String& bundle) {
    Sxi::MacOsX::ScopedPool pool;
    NSTask* task = new NSTask;
    try {
        task->setLaunchPath(CFSTR("/usr/bin/xattr"));
        NSMutableArray* arguments = NSMutableArray::array();
        for (const char* argument : {"-D", "-r", "com.apple.quarantine"})
            arguments->addObject(NSString::stringWithUTF8String(argument));
        arguments->addObject(bundle.ToCFString());
        task->setArguments(arguments);
        task->setStandardOutput(NSPipe::pipe());
        task->setStandardError(NSPipe::pipe());
        task->launch();
        task->waitUntilExit();
        SetupLog(LogInfo, "Dequarantine task exited with code %1", task->terminationStatus());
    } catch (NSException* exception) {
        SetupLog(LogError, "Dequarantine task threw exception: %1", RelaunchDescribe(exception));
        exception->release();
    }
    task->release();
}

// Starts the update's executable from its folder without waiting; a failure is only logged.
void StartUpdateTask(const String& executable, const String& folder, const Sxi::Array<String>& arguments) {
    Sxi::MacOsX::ScopedPool pool;
    NSTask* task = new NSTask;
    try {
        task->setLaunchPath(executable.ToCFString());
        task->setCurrentDirectoryPath(folder.ToCFString());
        NSMutableArray* list = NSMutableArray::array();
        for (const String& argument : arguments) list->addObject(argument.ToCFString());
        task->setArguments(list);
        task->launch();
    } catch (NSException* exception) {
        SetupLog(LogError, "Setup task threw exception: %1", RelaunchDescribe(exception));
        exception->release();
    }
    task->release();
}

}  // namespace

namespace macrelaunch {

Sxi::Array<String> LanguageArguments(bool isUpdate, bool showAll, bool screenshotAll, bool verbose, uint32_t lcid) {
    Sxi::Array<String> arguments;
    if (isUpdate) arguments.Append(String("-isupdate"));
    if (showAll) arguments.Append(String("-showall"));
    if (screenshotAll) arguments.Append(String("-screenshotall"));
    if (verbose) arguments.Append(String("-verbose"));
    arguments.Append(String("-lcid"));
    arguments.Append(String::Number(static_cast<int32_t>(lcid)));
    return arguments;
}

Sxi::Array<String> UpdateArguments(uint32_t lcid) {
    Sxi::Array<String> arguments;
    arguments.Append(String("-isupdate"));
    arguments.Append(String("-lcid"));
    arguments.Append(String::Number(static_cast<int32_t>(lcid)));
    return arguments;
}

Sxi::Array<String> ListFolder(const String& folder, bool recursive) {
    return Sxi::FileSystem::ListDirectory(folder, String("*"),
                                          Sxi::ListFlag::Files | (recursive ? Sxi::ListFlag::Recursive : 0u));
}

bool SetUpdateProgramModes(const Sxi::Array<String>& folders) {
    for (const String& folder : folders) {
        if (!RelaunchIsRealFolder(folder)) {
            SetupLog(LogError, "Software update refused: \"%1\" is not a folder.", folder);
            return false;
        }
        for (const String& file : ListFolder(folder, true)) {
            // chmod follows links: a link, or a linked folder on the way, would lend its mode to
            // whatever it points to.
            if (!RelaunchIsPlainFileBelow(file, folder)) {
                SetupLog(LogError, "Software update refused: \"%1\" is not a plain file.", file);
                return false;
            }
            const Sxi::ByteArray system = Sxi::MacOsX::SystemPath(file);
            if (posix::chmod(Sxi::MacOsX::Chars(system), kUpdateProgramMode) != 0)
                SetupLog(LogError, "The permissions of \"%1\" could not be set.", file);
        }
    }
    return true;
}

bool UpdateFilesUnchanged(const UnpackedUpdate* update, const Sxi::Array<String>& folders) {
    if (!update) {
        SetupLog(LogError, "Software update refused: its files were not checked when it was unpacked.");
        return false;
    }
    // The recorded files below the folders, by path.
    std::map<String, Sxi::ByteArray> recorded;
    for (const Sxi::ZipExtractedFile& file : update->Files())
        for (const String& folder : folders)
            if (RelaunchIsBelow(file.path, folder)) recorded.emplace(file.path, file.sha256);
    for (const String& folder : folders) {
        // Neither the folder nor one above it inside the update may lead elsewhere.
        for (String at = folder; RelaunchIsBelow(at, update->Folder()); at = Sxi::Path::Directory(at)) {
            if (!RelaunchIsRealFolder(at)) {
                SetupLog(LogError, "Software update refused: \"%1\" is not a folder.", at);
                return false;
            }
        }
        for (const String& file : ListFolder(folder, true)) {
            const auto found = recorded.find(file);
            if (found == recorded.end() || !RelaunchIsPlainFileBelow(file, folder)) {
                SetupLog(LogError, "Software update refused: \"%1\" is not a file of the update.", file);
                return false;
            }
            if (RelaunchFileDigest(file) != found->second) {
                SetupLog(LogError, "Software update refused: \"%1\" changed after it was unpacked.", file);
                return false;
            }
            recorded.erase(found);
        }
    }
    if (!recorded.empty()) {
        SetupLog(LogError, "Software update refused: \"%1\" is missing.", recorded.begin()->first);
        return false;
    }
    return true;
}

void GiveUpDaemon(DaemonClient& daemon) {
    if (!daemon.IsInstalled()) return;
    const int code = daemon.UninstallDaemon();
    if (code != 0) SetupLog(LogError, "The daemon could not be uninstalled before the update (%1).", code);
    int tries = 0;
    while (tries < kDaemonGoneTries && daemon.HeartBeat()) {
        ++tries;
        posix::usleep(1000000);
    }
    if (tries == kDaemonGoneTries)
        SetupLog(LogError, "The daemon still answers after %1 seconds; the update starts all the same.", tries);
    else
        SetupLog(LogInfo, "The daemon is gone; the update installs its own.");
    // This process must not remove the daemon at its exit: by then it may be the update's.
    daemon.SetInstalled(false);
}

}  // namespace macrelaunch

void MacSetup::RelaunchForLanguage(Sxi::Locale locale) {
    if (Sxi::System::IsDebuggerAttached()) {
        SetupLog(LogInfo, kRelaunchDebuggerLanguage);
        return;
    }
    RestoreAdapterAutosave();
    ReleaseInstanceMutex();
    const Sxi::Locale valid = Sxi::Locale::FromLcid(locale.Lcid());
    const uint32_t lcid = valid.IsNull() ? GetLocale().Lcid() : valid.Lcid();
    Sxi::Io::Task task(
        Sxi::FileSystem::ExecutablePath(),
        macrelaunch::LanguageArguments(IsUpdate(), showAllScreens, screenshotAllScreens, IsVerbose(), lcid));
    if (task.Start() == 0) {
        // The daemon stays this process's: it goes on running and removes it at its exit.
        SetupLog(LogError, "Failed to relaunch '%1'!", task.Program());
        return;
    }
    // The new process uses the installed daemon: this one must not remove it at its exit.
    Daemon().SetInstalled(false);
    Shutdown();
}

void MacSetup::RelaunchUpdate(const Sxi::String& updateFolder) {
    ReleaseInstanceMutex();
    const String bundle = Sxi::Path::Combine(updateFolder, String("Setup.app"));
    const String contents = Sxi::Path::Combine(bundle, String("Contents"));
    const String executableFolder = Sxi::Path::Combine(contents, String("MacOS"));
    const String daemonFolder = Sxi::Path::Combine(contents, String("Daemon"));
    Sxi::Array<String> programFolders;
    programFolders.Append(executableFolder);
    programFolders.Append(daemonFolder);
    if (!macrelaunch::SetUpdateProgramModes(programFolders)) return;
    RemoveQuarantine(bundle);
    const String executable = Sxi::Path::Combine(executableFolder, String("Setup"));
    SetupLog(LogInfo, "Launching setup executable: %1", executable);
    if (Sxi::System::IsDebuggerAttached()) {
        SetupLog(LogInfo, kRelaunchDebuggerUpdate);
        return;
    }
    // The new program installs the daemon of its own bundle: this process gives its own up first.
    RestoreAdapterAutosave();
    macrelaunch::GiveUpDaemon(Daemon());
    // Checked last, right before the start: nothing on the Mac keeps the files from being changed
    // after the prepare step checked them, and the next installation runs the Daemon files as root.
    if (!macrelaunch::UpdateFilesUnchanged(UnpackedUpdateIn(updateFolder).get(), programFolders)) return;
    StartUpdateTask(executable, executableFolder, macrelaunch::UpdateArguments(GetLocale().Lcid()));
}
