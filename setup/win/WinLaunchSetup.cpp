/*
 * Builds the command line that restarts the setup program and starts it as a separate process that
 * is not waited on. SetupCommandLine and LaunchSetupExecutable resolve an empty path to the
 * running executable, and StartShownProcess does the Win32 launch for both this file and other
 * callers.
 */
#include "setup/win/WinLaunchSetup.h"

#include <vector>

#include "host/win/createprocess.h"
#include "host/win/foregroundrights.h"
#include "host/win/handles.h"
#include "host/win/library.h"
#include "host/win/user.position.h"
#include "setup/engine/ApplicationBase.h"
#include "setup/engine/SetupLog.h"
#include "setup/win/WinErrors.h"
#include "sxi/core/Path.h"

namespace {

// Uses a buffer of 32768 units, the longest Windows path. When the name fills the whole buffer it
// was cut short, so the empty text is returned.
Sxi::String RunningExecutablePath() {
    std::vector<WCHAR> buffer(32768);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size()) return Sxi::String();
    return Sxi::String(buffer.data(), static_cast<int32_t>(length));
}

// A null locale falls back to the application's UI locale, and to the null locale when there is no
// application.
Sxi::Locale LaunchLocale(Sxi::Locale locale) {
    if (!locale.IsNull()) return locale;
    ApplicationBase* app = ApplicationBase::Instance();
    return app ? app->GetLocale() : Sxi::Locale();
}

}  // namespace

Sxi::String SetupCommandLine(const Sxi::String& path, bool isUpdate, Sxi::Locale locale) {
    const Sxi::String program = path.IsEmpty() ? RunningExecutablePath() : path;
    // The path is quoted so that a folder name with spaces stays one token; for example this gives
    // `"C:\x\Setup.exe" -lcid 1031`.
    Sxi::String line = Sxi::String("\"") + program + Sxi::String("\"") +
                       Sxi::String::Format(" -%1 %2", Sxi::String("lcid"),
                                           Sxi::String::Number(static_cast<int32_t>(LaunchLocale(locale).Lcid())));
    if (isUpdate) line = line + Sxi::String(" -") + Sxi::String("isupdate");
    return line;
}

int32_t LaunchSetupExecutable(const Sxi::String& path, bool isUpdate, Sxi::Locale locale) {
    // The program is resolved once here so that its own folder becomes the new process's working
    // directory.
    const Sxi::String program = path.IsEmpty() ? RunningExecutablePath() : path;
    const Sxi::String commandLine = SetupCommandLine(program, isUpdate, locale);
    SetupLog(LogInfo, "Launching setup executable with command-line: %1", commandLine);

    return StartShownProcess(commandLine, Sxi::Path::Directory(program), "Setup executable could not be launched - %1");
}

int32_t StartShownProcess(const Sxi::String& commandLine, const Sxi::String& folder, const char* failure) {
    // CreateProcessW may write into the command line.
    std::vector<WCHAR> writable(commandLine.Units(), commandLine.Units() + commandLine.Length() + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // STARTF_USESHOWWINDOW makes the process honour wShowWindow.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // With no application name, Windows takes the program from the first token of the command
    // line.
    if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.IsEmpty() ? nullptr : folder.Units(), &startup, &process)) {
        const DWORD error = GetLastError();
        SetupLog(LogError, failure, GetWin32ErrorText(error, 1033));
        return HresultFromWin32(static_cast<int32_t>(error));
    }
    // Lets the new process bring its window to the front.
    AllowSetForegroundWindow(process.dwProcessId);
    // Only the handles are closed; the process keeps running.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
