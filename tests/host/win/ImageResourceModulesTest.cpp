// Modules loaded for their resources only: another program's image read from the simulated disk.
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/sim/PeImage.h"
#include "host/win/library.h"
#include "host/win/resources.h"

namespace {

// Both flags together map only the file's resources; the bare image below shows
// LOAD_LIBRARY_AS_DATAFILE alone also loads.
constexpr DWORD kAsImage = LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE;

// Copies a resource's bytes into a string of SizeofResource length. When LockResource yields null,
// it returns an empty string instead of reading through the pointer.
std::string Data(HMODULE module, HRSRC resource) {
    auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    return bytes ? std::string(bytes, SizeofResource(module, resource)) : std::string();
}

TEST(WinImageResourceModules, ResourcesOfAnotherImageWithoutItsCode) {
    sim::ScopedMachine machine;
    // Both entries share id 3000 and type PAGE and differ only in language, so the lookups below
    // show the language picks the entry.
    machine->disk().WriteFile("C:\\Program Files\\Corvane\\skin.dll",
                              sim::MakeExecutableImage({{uint16_t{3000}, std::string("PAGE"), 0x0409, "<Container/>"},
                                                        {uint16_t{3000}, std::string("PAGE"), 0x0407, "<Text/>"}}));
    HMODULE skin = LoadLibraryExW(u"C:\\Program Files\\Corvane\\skin.dll", nullptr, kAsImage);
    ASSERT_NE(skin, nullptr);
    // The type is given here in lower case yet finds the entry stored as PAGE, so type names match
    // regardless of case.
    EXPECT_EQ(Data(skin, FindResourceExW(skin, MAKEINTRESOURCEW(3000), u"page", 0x0407)), "<Text/>");
    EXPECT_EQ(Data(skin, FindResourceExW(skin, MAKEINTRESOURCEW(3000), u"PAGE", 0x0409)), "<Container/>");
    EXPECT_EQ(GetProcAddress(skin, "DllMain"), nullptr) << "nothing of its code is bound";
    WCHAR path[MAX_PATH];
    // A module loaded only for its resources reports no file name: zero characters are written.
    EXPECT_EQ(GetModuleFileNameW(skin, path, MAX_PATH), 0u);

    HMODULE again = LoadLibraryExW(u"C:\\Program Files\\Corvane\\skin.dll", nullptr, kAsImage);
    EXPECT_EQ(again, skin) << "a second load adds a reference";
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_NE(FindResourceExW(skin, MAKEINTRESOURCEW(3000), u"PAGE", 0x0409), nullptr) << "still loaded";
    EXPECT_TRUE(FreeLibrary(skin));
    // After the last reference is freed, the old handle finds nothing, and freeing it once more
    // fails with ERROR_MOD_NOT_FOUND.
    EXPECT_EQ(FindResourceExW(skin, MAKEINTRESOURCEW(3000), u"PAGE", 0x0409), nullptr) << "unloaded";
    EXPECT_FALSE(FreeLibrary(skin));
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(WinImageResourceModules, MissingFilesAndFilesThatAreNoImages) {
    sim::ScopedMachine machine;
    EXPECT_EQ(LoadLibraryExW(u"C:\\nowhere.dll", nullptr, kAsImage), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    // A file that exists but holds plain text is refused with ERROR_BAD_EXE_FORMAT, which is a
    // different code from a missing file.
    machine->disk().WriteFile("C:\\notes.dll", "just some text");
    EXPECT_EQ(LoadLibraryExW(u"C:\\notes.dll", nullptr, kAsImage), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    machine->disk().WriteFile("C:\\bare.dll", sim::MakeExecutableImage(std::vector<sim::ImageResourceEntry>{}));
    HMODULE bare = LoadLibraryExW(u"C:\\bare.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(bare, nullptr) << "an image without resources loads";
    EXPECT_EQ(FindResourceExW(bare, RT_STRING, MAKEINTRESOURCEW(1), 0x0409), nullptr);
    EXPECT_TRUE(FreeLibrary(bare));
    // The hFile argument must be null; any other value fails with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(LoadLibraryExW(u"C:\\bare.dll", reinterpret_cast<HANDLE>(1), kAsImage), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The failure is armed once, so this one load fails with the given code even though the image
    // is valid.
    machine->failures().Fail("LoadLibraryExW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(LoadLibraryExW(u"C:\\bare.dll", nullptr, kAsImage), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace
