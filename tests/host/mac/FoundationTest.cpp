/*
 * Checks the mac host's Foundation layer against a simulated machine: tilde expansion, tree
 * removal through NSFileManager, NSBundle lookup of executables and Info.plist values, NSWorkspace
 * application search and file icons, and NSImage loading of icns files. Each test seeds the
 * simulated disk through disk(), calls the Foundation method and compares its result with the
 * disk's state afterwards. Failure paths are reached by arming machine->failures() with the name
 * of the call that should fail, right before that call. The fixture opens an autorelease pool
 * after MacTest's own setup and drains it in TearDown, so every string made with String lives
 * until the test ends.
 */
#include "host/mac/Foundation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "host/mac/NSImage.h"

#include "host/sim/PropertyList.h"
#include "tests/host/mac/MacTest.h"

namespace {

class MacFoundation : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        pool = NSAutoreleasePool::alloc()->init();
    }
    void TearDown() override { pool->drain(); }
    // Text and String let the cases use plain C++ strings; strings made by String belong to the
    // fixture's pool, so no test releases them.
    std::string Text(const NSString* string) { return hostmac::Utf8(string); }
    const NSString* String(const char* text) { return hostmac::AutoreleasedString(text); }
    NSAutoreleasePool* pool = nullptr;
};

// The cases cover a bare tilde, a trailing slash that is dropped, a named user's home, an unknown
// user left as written, and a tilde that is not at the start and is therefore not expanded.
TEST_F(MacFoundation, TildesExpandToHomeFolders) {
    struct Case {
        const char* path;
        const char* expanded;
    } cases[] = {
        {"~", "/Users/tester"},
        {"~/Library/Logs/", "/Users/tester/Library/Logs"},
        {"~root/x", "/var/root/x"},
        {"~nobodyknown/x", "~nobodyknown/x"},
        {"/a/~", "/a/~"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(String(c.path)->stringByExpandingTildeInPath()), c.expanded) << c.path;
    // After BecomeUser, a bare "~" follows the new effective user and gives the same home as
    // "~root" above.
    BecomeUser(0, 0, {0});
    EXPECT_EQ(Text(String("~")->stringByExpandingTildeInPath()), "/var/root") << "the effective user's home";
}

// Removal is recursive, a link inside the tree goes without its target, removing a path that is
// already gone fails, and a path outside the user's area is refused.
TEST_F(MacFoundation, TheFileManagerRemovesTreesAndLinks) {
    disk().WriteFile("/Users/tester/Tree/a/b.txt", "b");
    disk().WriteFile("/Users/tester/kept.txt", "k");
    disk().CreateLink("/Users/tester/Tree/link", "/Users/tester/kept.txt");
    NSFileManager* manager = NSFileManager::defaultManager();
    EXPECT_EQ(manager->removeFileAtPath(String("/Users/tester/Tree"), nullptr), YES);
    EXPECT_FALSE(disk().Node("/Users/tester/Tree"));
    EXPECT_TRUE(disk().Node("/Users/tester/kept.txt")) << "a link goes, not what it points at";
    EXPECT_EQ(manager->removeFileAtPath(String("/Users/tester/Tree"), nullptr), NO);
    EXPECT_EQ(manager->removeFileAtPath(String("/System/Library"), nullptr), NO) << "not the user's";
    // Arming the failure makes the next removeFileAtPath return NO; the check after it proves the
    // file was left in place.
    machine->failures().Fail("removeFileAtPath", 1, 1);
    EXPECT_EQ(manager->removeFileAtPath(String("/Users/tester/kept.txt"), nullptr), NO);
    EXPECT_TRUE(disk().Node("/Users/tester/kept.txt"));
}

// With no Info.plist, the executable is Contents/MacOS/ plus the bundle's name without its
// extension, even for an upper-case ".APP", and the info dictionary is empty.
TEST_F(MacFoundation, BundlesKnowTheirExecutableAndInformation) {
    disk().WriteFile("/Applications/Tool.APP/Contents/MacOS/Tool", "", {0755, 0, 80});
    NSBundle* bundle = NSBundle::bundleWithPath(String("/Applications/Tool.APP/"));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(Text(bundle->bundlePath()), "/Applications/Tool.APP");
    EXPECT_EQ(Text(bundle->executablePath()), "/Applications/Tool.APP/Contents/MacOS/Tool") << "named after the bundle";
    EXPECT_EQ(bundle->infoDictionary()->count(), 0u);

    bundle = NSBundle::bundleWithPath(String("/Applications/Setup.app"));
    ASSERT_NE(bundle, nullptr) << "the program's own bundle is there";
    EXPECT_EQ(Text(bundle->executablePath()), "/Applications/Setup.app/Contents/MacOS/Setup");

    disk().WriteFile("/Applications/Named.app/Contents/Info.plist",
                     sim::WritePlistXml(sim::PlistValue::Dictionary({
                         {"CFBundleExecutable", sim::PlistValue::String("Runner")},
                         {"CFBundleShortVersionString", sim::PlistValue::String("1.2")},
                         {"CFBundleVersion", sim::PlistValue::String("345")},
                     })));
    // The same bundle object reports nil, then the path once Runner is written, so the executable
    // is looked up on the disk at each call and not fixed when the bundle is made.
    bundle = NSBundle::bundleWithPath(String("/Applications/Named.app"));
    EXPECT_EQ(bundle->executablePath(), nullptr) << "its executable is missing";
    disk().WriteFile("/Applications/Named.app/Contents/MacOS/Runner", "", {0755, 0, 80});
    EXPECT_EQ(Text(bundle->executablePath()), "/Applications/Named.app/Contents/MacOS/Runner");
    id version = bundle->infoDictionary()->objectForKey(CFSTR("CFBundleShortVersionString"));
    EXPECT_EQ(Text(static_cast<NSString*>(version)), "1.2");
    EXPECT_EQ(NSBundle::bundleWithPath(String("/Applications/Missing.app")), nullptr);
    EXPECT_EQ(NSBundle::bundleWithPath(String("/Applications/Named.app/Contents/Info.plist")), nullptr) << "not a folder";
}

// Search reaches subfolders such as Utilities, matches a name given with or without ".app" in any
// case, includes the user's own Applications folder, and returns nil when nothing matches.
TEST_F(MacFoundation, TheWorkspaceFindsApplicationsByName) {
    disk().CreateFolder("/Applications/Utilities/Terminal.app");
    disk().CreateFolder("/Users/tester/Applications/Mine.app");
    NSWorkspace* workspace = NSWorkspace::sharedWorkspace();
    EXPECT_EQ(Text(workspace->fullPathForApplication(String("Terminal"))), "/Applications/Utilities/Terminal.app");
    EXPECT_EQ(Text(workspace->fullPathForApplication(String("setup.app"))), "/Applications/Setup.app");
    EXPECT_EQ(Text(workspace->fullPathForApplication(String("Mine"))), "/Users/tester/Applications/Mine.app");
    EXPECT_EQ(workspace->fullPathForApplication(String("Nothing")), nullptr);
}

TEST_F(MacFoundation, AnIconFileIsAnImageAndTheWorkspaceGivesItToAFileAsItsIcon) {
    std::ifstream in(std::string(SXI_SOURCE_DIR) + "/apps/mac/Resources/images/vudo.icns", std::ios::binary);
    const std::string icns((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // If the icon file could not be read, icns is empty and the test stops here rather than
    // failing later on substr or on the image.
    ASSERT_GT(icns.size(), 8u);
    disk().WriteFile("/Users/tester/vudo.icns", icns);
    // The broken file keeps only the first four bytes of the real one followed by twelve other
    // bytes, and the reader is expected to find no image in it.
    disk().WriteFile("/Users/tester/broken.icns", icns.substr(0, 4) + std::string("\0\0\0\x10", 4) + "icp4" +
                                                      std::string("\0\0\0\x08", 4));
    disk().WriteFile("/Users/tester/a.webloc", "x");
    NSImage* image = NSImage::initWithContentsOfFile(String("/Users/tester/vudo.icns"));
    ASSERT_NE(image, nullptr) << "the largest PNG entry";
    EXPECT_EQ(image->size().width, 128);
    EXPECT_EQ(NSImage::initWithContentsOfFile(String("/Users/tester/broken.icns")), nullptr) << "no PNG entry";

    NSWorkspace* workspace = NSWorkspace::sharedWorkspace();
    // setIcon refuses a file that does not exist; on an existing file CustomIcon then reports the
    // 128-pixel image, and a nil image removes it.
    EXPECT_EQ(workspace->setIcon(image, String("/Users/tester/none.webloc"), 0), NO);
    EXPECT_EQ(workspace->setIcon(image, String("/Users/tester/a.webloc"), 0), YES);
    ASSERT_TRUE(hostmac::CustomIcon("/Users/tester/a.webloc").has_value());
    EXPECT_EQ(hostmac::CustomIcon("/Users/tester/a.webloc")->height, 128u);
    EXPECT_EQ(workspace->setIcon(nullptr, String("/Users/tester/a.webloc"), 0), YES);
    EXPECT_FALSE(hostmac::CustomIcon("/Users/tester/a.webloc").has_value()) << "nil takes the icon away";
    machine->failures().Fail("setIcon:forFile:options:", 1, 1);
    EXPECT_EQ(workspace->setIcon(image, String("/Users/tester/a.webloc"), 0), NO);
    // The image came from initWithContentsOfFile rather than from the pool, so the test releases
    // it itself.
    image->release();
}

}  // namespace
