// Where the loader finds a library named without a folder: a file planted beside the program or in
// the current folder is loaded in the system's library's place unless the process limited the
// search, and the calls that limit it arrive with their releases.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/sim/SystemUpdates.h"
#include "host/win/library.h"
#include "host/win/librarysearch.h"

namespace {

constexpr const char* kProgram = "C:\\Users\\tester\\Downloads\\Setup.exe";
constexpr const char* kBesideProgram = "C:\\Users\\tester\\Downloads\\uxtheme.dll";
constexpr const char* kCurrentFolder = "C:\\Users\\tester\\Documents";
constexpr const char* kInCurrentFolder = "C:\\Users\\tester\\Documents\\wlanapi.dll";

// The file the last load of a library came from; empty when it was not loaded.
std::string LoadedFrom(const char16_t* name) {
    HMODULE module = LoadLibraryW(name);
    if (!module) return {};
    FreeLibrary(module);
    return hostwin::LibraryLoads().back().path;
}

// A program in the download folder, a library planted beside it, and one the system lacks (the WLAN
// API of XP before its update) planted in the current folder.
void PlantLibraries(sim::Machine& machine) {
    machine.State<sim::Processes>().SetOwnPath(kProgram);
    machine.SetCurrentDirectory(kCurrentFolder);
    machine.disk().WriteFile(kBesideProgram, "planted");
    machine.libraries.RemoveLibrary("wlanapi.dll");
    machine.disk().WriteFile(kInCurrentFolder, "planted");
}

class WinLibrarySearch : public ::testing::Test {
protected:
    void SetUp() override { PlantLibraries(*machine); }
    sim::ScopedMachine machine;
};

TEST(WinLibrarySearchOrder, APlantIsLoadedUnlessTheSearchIsLimited) {
    const std::string system = "C:\\Windows\\system32\\uxtheme.dll";
    const struct {
        const char* what;
        std::function<void()> limit;
        std::string uxtheme, wlanapi;  // where each came from; empty: not loaded
    } cases[] = {
        {"the default order", [] {}, kBesideProgram, kInCurrentFolder},
        {"the current folder taken out", [] { SetDllDirectoryW(u""); }, kBesideProgram, ""},
        {"a folder of its own, then none again",
         [] {
             SetDllDirectoryW(u"C:\\Tools");
             SetDllDirectoryW(nullptr);
         },
         kBesideProgram, kInCurrentFolder},
        {"the system folder alone", [] { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }, system, ""},
        {"the program's folder and the system folder",
         [] { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32); },
         kBesideProgram, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::ScopedMachine machine;
        PlantLibraries(*machine);
        c.limit();
        EXPECT_EQ(LoadedFrom(u"uxtheme.dll"), c.uxtheme);
        EXPECT_EQ(LoadedFrom(u"wlanapi.dll"), c.wlanapi);
    }
}

TEST_F(WinLibrarySearch, KnownLibrariesComeFromTheSystemFolderAndAPlantStaysTheModule) {
    machine->disk().WriteFile("C:\\Users\\tester\\Downloads\\user32.dll", "planted");
    EXPECT_EQ(LoadedFrom(u"user32.dll"), "C:\\Windows\\system32\\user32.dll") << "a known library";

    HMODULE plant = LoadLibraryW(u"UXTHEME");
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(hostwin::LibraryLoads().back().path, kBesideProgram);
    EXPECT_EQ(GetModuleHandleW(u"uxtheme.dll"), plant);
    WCHAR path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(plant, path, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(path), u"C:\\Users\\tester\\Downloads\\uxtheme.dll");
    EXPECT_EQ(GetProcAddress(plant, "IsAppThemed"), nullptr) << "the plant's exports are not the system's";
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // Loaded once, the plant is the module of that name whatever the search says now.
    ASSERT_TRUE(SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32));
    EXPECT_EQ(LoadLibraryW(u"uxtheme.dll"), plant);
    FreeLibrary(plant);
    FreeLibrary(plant);
    EXPECT_EQ(GetModuleHandleW(u"uxtheme.dll"), nullptr);
    EXPECT_EQ(LoadedFrom(u"uxtheme.dll"), "C:\\Windows\\system32\\uxtheme.dll") << "once it is gone";
    EXPECT_EQ(LoadedFrom(u"C:\\Users\\tester\\Downloads\\uxtheme.dll"), kBesideProgram) << "named by its path";
}

// SetDefaultDllDirectories came with Windows 8 and with an update of Vista and 7, never to XP.
TEST_F(WinLibrarySearch, TheCallsArriveWithTheirReleases) {
    HMODULE kernel = GetModuleHandleW(u"kernel32.dll");
    for (auto [major, minor, update, present] :
         {std::tuple{5u, 1u, true, false}, {6u, 0u, false, false}, {6u, 0u, true, true}, {6u, 1u, false, false},
          {6u, 1u, true, true}, {6u, 2u, false, true}}) {
        sim::ScopedMachine fresh;
        fresh->os.major = major;
        fresh->os.minor = minor;
        if (update) fresh->State<sim::SystemUpdates>().Install("KB2533623");
        EXPECT_EQ(GetProcAddress(kernel, "SetDefaultDllDirectories") != nullptr, present)
            << major << "." << minor << (update ? " with" : " without") << " the update";
        EXPECT_NE(GetProcAddress(kernel, "SetDllDirectoryW"), nullptr) << "there from XP with Service Pack 1";
    }
    EXPECT_FALSE(SetDefaultDllDirectories(0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | 0x1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    for (const char* point : {"SetDefaultDllDirectories", "SetDllDirectoryW"}) {
        machine->failures().Fail(point, ERROR_ACCESS_DENIED, 1);
        EXPECT_FALSE(std::string(point) == "SetDllDirectoryW" ? SetDllDirectoryW(u"")
                                                              : SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(LoadedFrom(u"uxtheme.dll"), kBesideProgram) << "failed calls change nothing";
}

}  // namespace
