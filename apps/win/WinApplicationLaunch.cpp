// What the Windows application starts or opens: programs, the system's update, web addresses and
// local documents, PDF documents and the downloaded update.
#include <vector>

#include "apps/win/WinApplication.h"
#include "apps/win/WinSetup.h"
#include "host/win/createprocess.h"
#include "host/win/environment.h"
#include "host/win/files.h"
#include "host/win/foregroundrights.h"
#include "host/win/handles.h"
#include "host/win/messagebox.h"
#include "host/win/registry.h"
#include "host/win/shellexecute.h"
#include "host/win/shellexecuteex.h"
#include "host/win/user.position.h"
#include "setup/engine/SetupLog.h"
#include "setup/win/WinErrors.h"
#include "setup/win/WinLaunchSetup.h"
#include "sui/win/core/SuiRuntime.h"
#include "sxi/core/Path.h"
#include "sxi/win/system/Registry.h"

namespace {

constexpr DWORD kExpandBufferLength = 780;
// The system maker's update page, opened when the system has no update program.
constexpr const char* kWindowsUpdatePage = "https://windowsupdate.microsoft.com/";

bool LaunchFileExists(const Sxi::String& path) {
    return !path.IsEmpty() && GetFileAttributesW(path.Units()) != INVALID_FILE_ATTRIBUTES;
}

// The address as it may be logged: without its query (which may carry a user's values) and
// fragment.
Sxi::String LaunchLoggable(const Sxi::String& address) {
    const int32_t cut = address.IndexOfAny(Sxi::String("?"), 0);
    return cut < 0 ? address : address.Mid(0, cut);
}

// The local path of a document address: a "file:" address's path (its fragment dropped), or the
// text itself when it has no scheme; empty for anything else.
Sxi::String LaunchLocalDocument(const Sxi::String& address) {
    const std::u16string scheme = hostwin::AddressScheme(std::u16string_view(address.Units(), static_cast<size_t>(address.Length())));
    if (scheme.empty()) return address;
    if (scheme != u"file") return Sxi::String();
    Sxi::String path = address.Mid(5);
    while (path.StartsWith(u'/')) path = path.Mid(1);
    const int32_t fragment = path.IndexOfAny(Sxi::String("#?"), 0);
    if (fragment >= 0) path = path.Mid(0, fragment);
    return path.Replace(u'/', u'\\');
}

}  // namespace

Sxi::String WinApplication::ExpandEnvironmentText(const Sxi::String& text) {
    if (text.IsEmpty()) return Sxi::String();
    std::vector<WCHAR> buffer(kExpandBufferLength);
    const DWORD needed = ExpandEnvironmentStringsW(text.Units(), buffer.data(), kExpandBufferLength);
    if (needed == 0 || needed >= kExpandBufferLength) return Sxi::String();
    return Sxi::String(buffer.data());
}

int32_t WinApplication::LaunchExecutable(const Sxi::String& program, const Sxi::String& arguments,
                                         const Sxi::String& workingFolder) {
    const Sxi::String path = ExpandEnvironmentText(program);
    if (!LaunchFileExists(path)) return 1;
    Sxi::String folder = ExpandEnvironmentText(workingFolder);
    if (folder.IsEmpty()) folder = Sxi::Path::Directory(path);
    Sxi::String commandLine = path;
    if (!path.StartsWith(u'"') && !path.EndsWith(u'"')) commandLine = Sxi::String("\"") + path + Sxi::String("\"");
    if (!arguments.IsEmpty()) commandLine = commandLine + Sxi::String(" ") + ExpandEnvironmentText(arguments);
    return StartShownProcess(commandLine, folder, "Executable could not be launched - %1");
}

void WinApplication::LaunchOsUpdate() {
    if (LaunchExecutable("%SYSTEMROOT%\\system32\\wupdmgr.exe", Sxi::String(), "%HOMEDRIVE%%HOMEPATH%") == 0) return;
    LaunchExecutable("%PROGRAMFILES%\\Internet Explorer\\iexplore.exe", kWindowsUpdatePage, "%HOMEDRIVE%%HOMEPATH%");
}

void WinApplication::LaunchWebBrowser(const Sxi::String& urlOrPath) {
    // Only web addresses and the program's own local documents are opened, and always through the
    // shell: no command line is built from what the registry says.
    const std::u16string scheme =
        hostwin::AddressScheme(std::u16string_view(urlOrPath.Units(), static_cast<size_t>(urlOrPath.Length())));
    const bool web = scheme == u"http" || scheme == u"https";
    if (!web && !LaunchFileExists(LaunchLocalDocument(urlOrPath))) {
        SetupLog(LogError, "Not opening '%1': neither a web address nor a local document.", LaunchLoggable(urlOrPath));
        return;
    }
    SetupLog(LogInfo, "Launching web browser: %1", LaunchLoggable(urlOrPath));
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = GetWizard() ? GetWizard()->GetHwnd() : nullptr;
    info.lpFile = urlOrPath.Units();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        SetupLog(LogError, "Web browser could not be launched - %1", GetWin32ErrorText(GetLastError(), 1033));
}

void WinApplication::OpenPdf(const Sxi::String& path, const Sxi::String& destination) {
    if (!Sxi::Registry::KeyExists(HKEY_CLASSES_ROOT, ".pdf")) {
        UINT type = MB_OK | MB_ICONEXCLAMATION;
        if (SuiIsRightToLeft()) type |= MB_RTLREADING | MB_RIGHT;
        const Sxi::String text = GetLocalizedString("IDS_NO_PDFVIEWER_ERROR");
        const Sxi::String caption = GetModelName();
        MessageBoxW(GetWizard() ? GetWizard()->GetHwnd() : nullptr, text.Units(), caption.Units(), type);
        return;
    }
    const Sxi::String reader = Sxi::Registry::ReadString(
        HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe", Sxi::String());
    if (destination.IsEmpty() || reader.IsEmpty()) {
        ShellExecuteW(nullptr, u"open", path.Units(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    const Sxi::String parameters = Sxi::String::Format("/A \"nameddest=%1\" \"%2\"", destination, path);
    ShellExecuteW(nullptr, u"open", reader.Units(), parameters.Units(), nullptr, SW_SHOWNORMAL);
}

void WinApplication::RelaunchUpdate(const Sxi::String& updateFolder) {
    SetupLog(LogInfo, "Launching downloaded software update...");
    ReleaseInstanceMutex();
    LaunchSetupExecutable(Sxi::Path::Combine(updateFolder, Sxi::String("Setup.exe")), true, Sxi::Locale());
}
