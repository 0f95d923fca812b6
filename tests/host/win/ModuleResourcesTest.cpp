/*
 * Tests for resource lookup in the program's own image. An image built from resource entries is
 * written to the machine's executable path, and FindResourceExW looks up type, name and language
 * in it, reporting which of the three was missing. LoadResource, LockResource and SizeofResource
 * then give the bytes. The image is read once per machine, and neutral languages follow the
 * machine's interface language list.
 */
#include "host/win/resources.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/sim/PeImage.h"
#include "host/win/library.h"
#include "host/win/versioninfo.h"

namespace {

// The program's executable on the simulated disk holds these resources.
void InstallProgram(sim::Machine& machine, const std::vector<sim::ImageResourceEntry>& resources) {
    machine.disk().WriteFile(machine.ExecutablePath(), sim::MakeExecutableImage(resources));
}

// A null module means the program's image. The bytes are copied out by SizeofResource's count, so
// a block that holds NULs comes back whole.
std::string ModuleResourcesData(HRSRC resource) {
    HGLOBAL loaded = LoadResource(nullptr, resource);
    auto* bytes = static_cast<const char*>(LockResource(loaded));
    return std::string(bytes, SizeofResource(nullptr, resource));
}

TEST(WinModuleResources, TypedResourcesByNumberAndName) {
    sim::ScopedMachine machine;
    InstallProgram(*machine, {
        {uint16_t{6}, uint16_t{1}, 0x0409, "english block"},
        {uint16_t{6}, uint16_t{1}, 0x0407, "german block"},
        {uint16_t{3000}, std::string("Page.sui"), 0x0409, "<Container/>"},
        {std::string("PNG"), uint16_t{7}, 0x0000, "png bytes"},
    });
    HMODULE self = GetModuleHandleW(nullptr);
    // The same type and name appear in two languages, and the exact language asked for selects the
    // block.
    EXPECT_EQ(ModuleResourcesData(FindResourceExW(self, RT_STRING, MAKEINTRESOURCEW(1), 0x0407)), "german block");
    EXPECT_EQ(ModuleResourcesData(FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(1), 0x0409)), "english block");
    EXPECT_EQ(ModuleResourcesData(FindResourceExW(nullptr, MAKEINTRESOURCEW(3000), u"page.SUI", 0x0409)), "<Container/>")
        << "names compare without regard to case";
    EXPECT_EQ(ModuleResourcesData(FindResourceExW(nullptr, u"png", u"#7", 0)), "png bytes") << "\"#7\" stands for 7";

    // The lookup reports the deepest level it reached: the type and name exist but the language is
    // missing, then the name is missing, then the type itself.
    EXPECT_EQ(FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(1), 0x040C), nullptr) << "no French block";
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_LANG_NOT_FOUND);
    EXPECT_EQ(FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(2), 0x0409), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(FindResourceExW(nullptr, RT_BITMAP, MAKEINTRESOURCEW(1), 0x0409), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

TEST(WinModuleResources, NeutralLanguagesFollowTheUserInterfaceLanguage) {
    sim::ScopedMachine machine;
    machine->locale.uiLanguages = {0x0407};
    InstallProgram(*machine, {{uint16_t{6}, uint16_t{1}, 0x0409, "en"}, {uint16_t{6}, uint16_t{1}, 0x0407, "de"}});
    // Language 0x0400 takes the first interface language, here 0x0407, which the image has.
    EXPECT_EQ(ModuleResourcesData(FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(1), 0x0400)), "de");
    machine->locale.uiLanguages = {0x0411};
    // The new, empty image is ignored because the first image read stays loaded.
    InstallProgram(*machine, {});  // the image is read once: the machine keeps the loaded one
    // 0x0411 is not in the image, so the lookup falls back to 0x0409.
    EXPECT_EQ(ModuleResourcesData(FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(1), 0x0400)), "en") << "US English next";
}

TEST(WinModuleResources, FailuresAndMissingImages) {
    sim::ScopedMachine machine;
    // With no executable on the disk, every lookup fails with ERROR_RESOURCE_DATA_NOT_FOUND.
    EXPECT_EQ(FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(1), 0x0409), nullptr) << "no image on the disk";
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    // The calls below read the image installed on other, so the newer scoped machine is the one in
    // effect.
    sim::ScopedMachine other;
    InstallProgram(*other, {{uint16_t{10}, uint16_t{1}, 0x0409, "data"}});
    other->failures().Fail("FindResourceExW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(FindResourceExW(nullptr, RT_RCDATA, MAKEINTRESOURCEW(1), 0x0409), nullptr);
    // The armed failure covered one call only, so the same lookup now succeeds.
    HRSRC resource = FindResourceExW(nullptr, RT_RCDATA, MAKEINTRESOURCEW(1), 0x0409);
    ASSERT_NE(resource, nullptr);
    other->failures().Fail("LoadResource", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(LoadResource(nullptr, resource), nullptr);
    other->failures().Fail("LockResource", ERROR_NOT_ENOUGH_MEMORY, 1);
    // LockResource can fail even after a successful load.
    EXPECT_EQ(LockResource(LoadResource(nullptr, resource)), nullptr);
}

TEST(WinModuleResources, StringBlocksAndVersionsShareTheTree) {
    std::string block = sim::MakeStringTableBlock({u"", u"Hi"});
    // A block always holds 16 length counts of two bytes each (32 bytes), plus "Hi" at two bytes
    // per character (4): 36 bytes.
    EXPECT_EQ(block.size(), 2u * 16 + 4) << "16 counts and two characters";
    std::string image = sim::MakeExecutableImage({{uint16_t{6}, uint16_t{1}, 0x0409, block},
                                                  {uint16_t{16}, uint16_t{1}, 0x0409, sim::MakeVersionResource({1, 2, 3, 4})}});
    DWORD error = 0;
    // The version resource (type 16) is found among other types in the same tree, and the error is
    // set to ERROR_SUCCESS.
    EXPECT_FALSE(hostwin::VersionResourceOfImage(image, error).empty()) << "the version among other resources";
    EXPECT_EQ(error, ERROR_SUCCESS);
}

}  // namespace
