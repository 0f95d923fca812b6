/*
 * Tests for the simulated Windows loader and version-resource calls. LoadLibraryW,
 * GetModuleHandleW, GetProcAddress and FreeLibrary are checked for reference counts, name
 * matching, exports that depend on the release, file names and injected failures. Version data
 * goes through GetFileVersionInfoSizeW, then GetFileVersionInfoW, then VerQueryValueW. Each test
 * makes its own sim::ScopedMachine and changes its OS version, libraries, disk or failures before
 * making the calls it checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/PeImage.h"
#include "host/sim/Processes.h"
#include "host/win/library.h"
#include "host/win/sysinfo.h"
#include "host/win/versioninfo.h"
#include "host/win/wow64.h"

namespace {

TEST(WinLibrary, BindingByNameReportsMissingLibrariesAndExports) {
    sim::ScopedMachine machine;
    HMODULE kernel = LoadLibraryW(u"kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\system32\\KERNEL32"), kernel) << "a path and no extension name it too";
    auto isWow64 = ProcAs<BOOL(HANDLE, BOOL*)>(GetProcAddress(kernel, "IsWow64Process"));
    ASSERT_NE(isWow64, nullptr);
    BOOL wow64 = FALSE;
    EXPECT_TRUE(isWow64(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)), &wow64));
    EXPECT_TRUE(wow64);
    EXPECT_EQ(GetProcAddress(kernel, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(kernel));
    EXPECT_TRUE(FreeLibrary(kernel));

    // An older release without the function, or without the library.
    machine->libraries.RemoveExport("kernel32.dll", "IsWow64Process");
    // GetModuleHandleW takes no reference, so kernel32 can still be looked up after both
    // references were freed.
    EXPECT_EQ(GetProcAddress(GetModuleHandleW(u"kernel32.dll"), "IsWow64Process"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    machine->libraries.RemoveLibrary("wlanapi.dll");
    EXPECT_EQ(LoadLibraryW(u"wlanapi.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryW(u"unknown.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    HMODULE ip = LoadLibraryW(u"iphlpapi.dll");
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"IPHLPAPI.DLL"), ip);
    FreeLibrary(ip);
    // iphlpapi had a single reference, so one FreeLibrary unloads it, and its old handle then
    // gives ERROR_MOD_NOT_FOUND rather than ERROR_PROC_NOT_FOUND.
    EXPECT_EQ(GetModuleHandleW(u"iphlpapi.dll"), nullptr) << "unloaded with its last reference";
    EXPECT_EQ(GetProcAddress(ip, "GetAdaptersInfo"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    // Only the next LoadLibraryW fails, with the given error, even for a library that is present.
    machine->failures().Fail("LoadLibraryW", ERROR_DLL_INIT_FAILED, 1);
    EXPECT_EQ(LoadLibraryW(u"kernel32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
}

// Functions arrive with a release: on Windows XP those introduced with Vista are not there, so code
// that binds them without checking fails here as it would on XP.
TEST(WinLibrary, ExportsFollowTheRelease) {
    sim::ScopedMachine machine;
    const struct {
        const char16_t* library;
        const char* name;
    } vistaFunctions[] = {
        {u"kernel32.dll", "LocaleNameToLCID"},
        {u"user32.dll", "RegisterPowerSettingNotification"},
        {u"user32.dll", "UnregisterPowerSettingNotification"},
        {u"comctl32.dll", "LoadIconWithScaleDown"},
    };
    // Releases 5.1 and 5.2 lack the functions in the table, while 6.0 and 6.1 have them;
    // IsWow64Process is expected at every release.
    for (auto [major, minor, present] : {std::tuple{5u, 1u, false}, {5u, 2u, false}, {6u, 0u, true}, {6u, 1u, true}}) {
        machine->os.major = major;
        machine->os.minor = minor;
        for (const auto& function : vistaFunctions) {
            HMODULE library = LoadLibraryW(function.library);
            ASSERT_NE(library, nullptr);
            EXPECT_EQ(GetProcAddress(library, function.name) != nullptr, present)
                << function.name << " on " << major << "." << minor;
            if (!present) {
                EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
            }
            FreeLibrary(library);
        }
        EXPECT_NE(GetProcAddress(GetModuleHandleW(u"kernel32.dll"), "IsWow64Process"), nullptr)
            << "there since Windows XP";
    }
}

TEST(WinLibrary, ModuleFileNames) {
    sim::ScopedMachine machine;
    machine->State<sim::Processes>().SetOwnPath("C:\\Program Files (x86)\\Corvane\\Setup.exe");
    WCHAR path[MAX_PATH];
    // The result counts characters without the NUL: "C:\" 3 + "Program Files (x86)" 19 + "\" + 7 +
    // "\" + "Setup.exe" 9 = 40.
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, MAX_PATH), 40u);
    EXPECT_EQ(std::u16string(path), u"C:\\Program Files (x86)\\Corvane\\Setup.exe");
    // With room for 8, it writes 7 characters and a NUL, returns the full 8 and sets
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, 8), 8u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(path), u"C:\\Prog") << "cut with a NUL from Vista on";
    // A system library reports its path under the system folder: 3 + 7 + 1 + 8 + 1 + 12 = 32
    // characters.
    EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(u"kernel32.dll"), path, MAX_PATH), 32u);
    EXPECT_EQ(std::u16string(path), u"C:\\Windows\\system32\\kernel32.dll");
}

TEST(WinWow64, RedirectionIsSwitchedPerThreadUnderWow64Only) {
    sim::ScopedMachine machine;
    PVOID old = nullptr;
    ASSERT_TRUE(Wow64DisableWow64FsRedirection(&old));
    EXPECT_TRUE(hostwin::Wow64RedirectionDisabled());
    EXPECT_TRUE(Wow64RevertWow64FsRedirection(old));
    EXPECT_FALSE(hostwin::Wow64RedirectionDisabled());
    machine->os.is64Bit = false;
    // On a 32-bit OS there is no redirection to switch, so the call fails with
    // ERROR_INVALID_FUNCTION.
    EXPECT_FALSE(Wow64DisableWow64FsRedirection(&old));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
}

// Returns the whole version block of a file, or an empty string when the size query finds none; it
// also checks that the size call sets the handle to zero.
std::string LibraryAndVersionBlock(LPCWSTR file) {
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeW(file, &handle);
    EXPECT_EQ(handle, 0u);
    if (!size) return {};
    std::string block(size, '\0');
    EXPECT_TRUE(GetFileVersionInfoW(file, 0, size, block.data()));
    return block;
}

TEST(WinVersionInfo, FixedInformationAndStringsOfAnImage) {
    sim::ScopedMachine machine;
    // Both values of plus must give the same version data.
    for (bool plus : {false, true}) {
        std::string image = sim::MakeExecutableImage(
            sim::MakeVersionResource({1, 2, 14212, 7}, {{"ProductName", "Corvane Connect Setup"}}), plus);
        machine->disk().WriteFile("C:\\app\\Setup.exe", image);
        std::string block = LibraryAndVersionBlock(u"C:\\app\\Setup.exe");
        ASSERT_FALSE(block.empty());
        LPVOID value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
        ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
        auto* fixed = static_cast<VS_FIXEDFILEINFO*>(value);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        // The major and minor parts pack into the high and low words, so 1.2 becomes 0x00010002
        // and 14212.7 becomes (14212 << 16) | 7.
        EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 2u);
        EXPECT_EQ(fixed->dwFileVersionLS, (14212u << 16) | 7u);
        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\ProductName", &value, &length));
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"Corvane Connect Setup");
        // The value has 21 characters plus the NUL, so the length is 22.
        EXPECT_EQ(length, 22u) << "text values count their units with the NUL";
        // The hex language key is matched without regard to case (b0 here, B0 above), and a
        // FileVersion string is made from the four parts.
        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\FileVersion", &value, &length));
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"1.2.14212.7");
        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
        // The translation value is one pair of 16-bit words, so it is 4 bytes long.
        EXPECT_EQ(length, 4u);
        EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\Missing", &value, &length));
    }
}

// Each way a file can lack a version gives its own error: plain text is no image at all, while an
// image with no resource or a cut-off one is still an image.
TEST(WinVersionInfo, FilesWithoutAVersion) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\text.txt", "just text");
    machine->disk().WriteFile("C:\\bare.exe", sim::MakeExecutableImage(""));
    std::string truncated = sim::MakeExecutableImage(sim::MakeVersionResource({1, 0, 0, 0}));
    // Keeping half the image plus 0x100 bytes leaves it readable as an executable, but its version
    // resource is no longer whole.
    truncated.resize(truncated.size() / 2 + 0x100);
    machine->disk().WriteFile("C:\\cut.exe", truncated);
    struct Case {
        const char16_t* path;
        DWORD error;
    } cases[] = {{u"C:\\text.txt", ERROR_BAD_EXE_FORMAT},
                 {u"C:\\bare.exe", ERROR_RESOURCE_DATA_NOT_FOUND},
                 {u"C:\\cut.exe", ERROR_RESOURCE_DATA_NOT_FOUND},
                 {u"C:\\missing.exe", ERROR_FILE_NOT_FOUND}};
    for (const Case& c : cases) {
        DWORD handle = 0;
        EXPECT_EQ(GetFileVersionInfoSizeW(c.path, &handle), 0u);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

}  // namespace
