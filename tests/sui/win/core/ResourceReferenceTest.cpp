/*
 * Checks how resource identifiers resolve into a file path, a module resource name and parameters,
 * and how their bytes are loaded. The fixture points at folder `C:\Setup` and at the running
 * executable as the resource module. Each test sets whether file resources are allowed, which is
 * global state, then builds a `ResourceReference`. It checks `IsValid`, `GetPath`,
 * `GetResourceName` and `GetParameter`, or passes the reference to `LoadResourceData` and checks
 * the result code and bytes. Executable images written to the simulated disk supply module
 * resources by type, name and language.
 */
#include "sui/win/core/ResourceReference.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/PeImage.h"
#include "host/win/library.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/Properties.h"
#include "sui/win/core/SuiRuntime.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::U16Text;
using suitest::Utf8;

class ResourceReferenceTest : public suitest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        SuiSetResourceFolder(u"C:\\Setup");
        SuiSetResourceModule(GetModuleHandleW(nullptr));
    }
    // A failed load has a null data pointer, and this returns "" for it, so failures compare as
    // empty bytes.
    static std::string Bytes(const ResourceData& data) {
        return data.data ? std::string(static_cast<const char*>(data.data), data.size) : std::string();
    }
};

TEST_F(ResourceReferenceTest, IdentifierSyntax) {
    // `other.dll` must exist as an image for identifiers of the form `other.dll#...` to be valid;
    // `missing.dll#PAGE` is not.
    machine->disk().WriteFile("C:\\Setup\\other.dll", sim::MakeExecutableImage(std::vector<sim::ImageResourceEntry>{}));
    struct Case {
        const char16_t* identifier;
        bool allowFiles;
        bool valid;
        const char16_t* path;
        const char16_t* name;
    } cases[] = {
        {u"Page.sui", false, true, u"", u"Page.sui"},
        {u"  Page.sui\t", true, true, u"C:\\Setup\\Page.sui", u"Page.sui"},
        {u"file:Page.sui", false, true, u"C:\\Setup\\Page.sui", u""},
        {u"file: Page.sui ", false, true, u"C:\\Setup\\Page.sui", u""},
        {u"file:D:\\Skins\\Page.sui", false, true, u"D:\\Skins\\Page.sui", u""},
        {u"File:Page.sui", false, true, u"", u"File:Page.sui"},  // the prefix is case-sensitive
        {u"other.dll#PAGE", true, true, u"C:\\Setup\\PAGE", u"PAGE"},  // with files allowed the name is a file too
        {u" other.dll # PAGE ", false, true, u"", u"PAGE"},               // without, its module's resource only
        {u"#NAME", false, false, u"", u""},
        {u"file:a#b", false, false, u"", u""},
        {u"other.dll#b#c", false, false, u"", u""},
        {u"other.dll#", false, false, u"", u""},
        {u"missing.dll#PAGE", false, false, u"", u""},
        {u"   ", false, false, u"", u""},
        {u"Logo.gif?Width=16,Height", false, true, u"", u"Logo.gif"},
        {u"Logo.gif?=5", false, false, u"", u""},
        {u"Logo.gif?a=1=2", false, false, u"", u""},
        {u"Logo.gif?a=1,,b=2", false, false, u"", u""},
        {u"Logo.gif?", false, true, u"", u"Logo.gif"},
    };
    // With files allowed, a plain name also gets a path in the folder. `file:` gives a path only,
    // with no resource name. More than one `#`, an empty part, or a malformed parameter list after
    // `?` makes the identifier invalid.
    for (const Case& c : cases) {
        SuiSetAllowFileResources(c.allowFiles);
        ResourceReference reference(c.identifier);
        EXPECT_EQ(reference.IsValid(), c.valid) << Utf8(c.identifier);
        EXPECT_EQ(U16Text(reference.GetPath()), c.path) << Utf8(c.identifier);
        EXPECT_EQ(U16Text(reference.GetResourceName()), c.name) << Utf8(c.identifier);
    }
}

TEST_F(ResourceReferenceTest, ParametersInTextOrder) {
    // Four entries remain: `Width`, `Height`, `TintColor` and the second `Width`. Names and values
    // are trimmed, a bare name's value is the name itself, and lookup returns the first entry with
    // that name.
    ResourceReference reference(u"Logo.gif? Width = 16 ,Height, TintColor=#FF0000 ,Width=20, Lighten=");
    ASSERT_TRUE(reference.IsValid());
    ASSERT_EQ(reference.GetParameters().size(), 4u) << "the empty last entry is dropped";
    EXPECT_EQ(std::u16string(reference.GetParameter(u"Width")), u"16") << "the first of a name";
    EXPECT_EQ(std::u16string(reference.GetParameter(u"Height")), u"Height");
    EXPECT_EQ(std::u16string(reference.GetParameter(u"TintColor")), u"#FF0000");
    EXPECT_EQ(std::u16string(reference.GetParameter(u"width")), u"") << "names are exact";
}

TEST_F(ResourceReferenceTest, PathResolverAndFileRules) {
    // The resolver claims only names ending in `sus`, and formats the folder from the language:
    // 1031 gives `C:\Setup\1031\`. It returns false for every other name, so those use the plain
    // folder.
    SuiSetPathResolver([](const WCHAR* path, SuiString& folder, uint32_t language) {
        if (!EndsWith(path, u"sus")) return false;
        return folder.Format(u"C:\\Setup\\%1!d!\\", static_cast<int64_t>(language));
    }, 1031);
    EXPECT_FALSE(ResourceReference(u"Page.sui").IsValid()) << "a resolver without file resources allows nothing";
    SuiSetAllowFileResources(true);
    EXPECT_EQ(U16Text(ResourceReference(u"Strings.sus").GetPath()), u"C:\\Setup\\1031\\Strings.sus");
    EXPECT_EQ(U16Text(ResourceReference(u"Page.sui").GetPath()), u"C:\\Setup\\Page.sui");
    // A `file:` path that starts with a backslash is kept as given and not joined to the folder.
    SuiSetResourceFolder(u"C:\\Setup\\");
    EXPECT_EQ(U16Text(ResourceReference(u"file:\\Shared\\Page.sui").GetPath()), u"\\Shared\\Page.sui");
}

TEST_F(ResourceReferenceTest, DataComesFromTheProviderTheFileOrTheModule) {
    // The image carries the same resource in two languages, 0x0409 and 0x0407. The loader picks
    // the one matching the UI language.
    machine->disk().WriteFile(machine->ExecutablePath(),
                              sim::MakeExecutableImage({{uint16_t{3000}, std::string("PAGE.SUI"), 0x0409, "<Module/>"},
                                                        {uint16_t{3000}, std::string("PAGE.SUI"), 0x0407, "<Modul/>"}}));
    SuiSetAllowFileResources(true);
    ResourceData data = LoadResourceData(ResourceReference(u"Page.sui"), kMarkupResourceType);
    EXPECT_EQ(data.result, 0);
    EXPECT_EQ(Bytes(data), "<Module/>") << "no file: the module's resource in the UI language";
    data.Free();
    EXPECT_EQ(LoadResourceData(ResourceReference(u"Page.sui"), 2110).result, kSuiResourceMissing) << "another type";
    SuiSetUiLanguage(0x0407);
    EXPECT_EQ(Bytes(LoadResourceData(ResourceReference(u"Page.sui"), kMarkupResourceType)), "<Modul/>");

    // Once a file of that name exists, it is used before the module's resource. File data comes
    // with a `free` function, which `Free` calls.
    machine->disk().WriteFile("C:\\Setup\\Page.sui", "<File/>");
    data = LoadResourceData(ResourceReference(u"Page.sui"), kMarkupResourceType);
    EXPECT_EQ(Bytes(data), "<File/>");
    EXPECT_NE(data.free, nullptr);
    data.Free();
    // An empty file still loads successfully, with size 0.
    machine->disk().WriteFile("C:\\Setup\\Empty.sui", "");
    data = LoadResourceData(ResourceReference(u"file:Empty.sui"), kMarkupResourceType);
    EXPECT_EQ(data.result, 0);
    EXPECT_EQ(data.size, 0u);

    EXPECT_EQ(LoadResourceData(ResourceReference(u"#X"), kMarkupResourceType).result, kSuiInvalidResourceId);
    EXPECT_EQ(LoadResourceData(ResourceReference(u"file:None.sui"), kMarkupResourceType).result, kSuiResourceFileMissing);
    EXPECT_EQ(LoadResourceData(ResourceReference(u"None.sui"), kMarkupResourceType).result, kSuiResourceMissing);
    // A read failure is reported the same way as a missing file.
    machine->failures().Fail("ReadFile", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(LoadResourceData(ResourceReference(u"file:Page.sui"), kMarkupResourceType).result, kSuiResourceFileMissing);

    static const char kProvided[] = "<Provided/>";
    // The provider is asked first. Returning false declines, so `file:Empty.sui` falls through to
    // the file. Returning true with null bytes gives `kSuiResourceFileMissing`.
    SuiSetResourceDataProvider([](const WCHAR* identifier, const WCHAR*, const void** bytes, DWORD* size, HANDLE*) {
        if (!StringsEqual(identifier, u"Page.sui") && !StringsEqual(identifier, u"Nothing.sui")) return false;
        *bytes = StringsEqual(identifier, u"Page.sui") ? kProvided : nullptr;
        *size = StringsEqual(identifier, u"Page.sui") ? sizeof kProvided - 1 : 0;
        return true;
    });
    EXPECT_EQ(Bytes(LoadResourceData(ResourceReference(u"Page.sui"), kMarkupResourceType)), "<Provided/>");
    EXPECT_EQ(LoadResourceData(ResourceReference(u"Nothing.sui"), kMarkupResourceType).result, kSuiResourceFileMissing);
    EXPECT_EQ(Bytes(LoadResourceData(ResourceReference(u"file:Empty.sui"), kMarkupResourceType)), "") << "declined";
}

// `skin.dll` is mapped only for its resources, so no `DllMain` is found. With files allowed, a
// file named `PAGE` in the folder is used before the module's resource. A file that is not an
// image makes the reference invalid.
TEST_F(ResourceReferenceTest, AnotherModuleIsMappedForItsResourcesOnly) {
    machine->disk().WriteFile("C:\\Setup\\skin.dll",
                              sim::MakeExecutableImage({{uint16_t{3000}, std::string("PAGE"), 0x0409, "<Skin/>"}}));
    SuiSetUiLanguage(0x0409);
    ResourceReference reference(u"skin.dll#PAGE");
    ASSERT_TRUE(reference.IsValid());
    EXPECT_EQ(GetProcAddress(reference.GetModule(), "DllMain"), nullptr);
    EXPECT_EQ(Bytes(LoadResourceData(reference, kMarkupResourceType)), "<Skin/>");
    SuiSetAllowFileResources(true);
    machine->disk().WriteFile("C:\\Setup\\PAGE", "<Loose/>");
    ResourceData loose = LoadResourceData(ResourceReference(u"skin.dll#PAGE"), kMarkupResourceType);
    EXPECT_EQ(Bytes(loose), "<Loose/>") << "a file of the name comes before the module's resource, as for any identifier";
    loose.Free();
    machine->disk().WriteFile("C:\\Setup\\text.dll", "not an image");
    EXPECT_FALSE(ResourceReference(u"text.dll#PAGE").IsValid());
}

}  // namespace
