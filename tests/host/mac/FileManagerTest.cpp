/*
 * Tests the File Manager calls on the machine's disk: FSRefs made from paths that keep following
 * their node through a rename, catalog information with lock flags and dates, folder listing in
 * batches through an iterator, volume lookups, object copies, standard folders per domain and
 * user, and the failure switch of each call. The fixture's Ref turns a path into an FSRef and
 * records a test failure when that does not return noErr, while PathOf gives the path a reference
 * has at that moment. Files are set up through disk() before the calls, and failures are armed on
 * machine->failures() by point name.
 */
#include "host/mac/Files.h"

#include <gtest/gtest.h>

#include "host/mac/CFURL.h"
#include "host/mac/Folders.h"
#include "host/mac/posix_paths.h"
#include "host/sim/MacLayout.h"
#include "tests/host/mac/MacTest.h"

namespace {

using mactest::PathOf;

class MacFileManager : public mactest::MacTest {
protected:
    // On failure the test is marked failed and the zero-filled FSRef is still returned;
    // isDirectory may be null.
    FSRef Ref(const char* path, Boolean* isDirectory = nullptr) {
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, isDirectory), noErr) << path;
        return ref;
    }
};

TEST_F(MacFileManager, ReferencesNameNodesAndFollowThem) {
    disk().WriteFile("/Users/tester/Documents/Report.txt", "r");
    Boolean isDirectory = true;
    // The lookup ignores case: a lower- and mixed-case path still finds the file, and PathOf gives
    // back the stored spelling.
    FSRef file = Ref("/users/tester/documents/report.TXT", &isDirectory);
    EXPECT_FALSE(isDirectory);
    EXPECT_EQ(PathOf(file), "/Users/tester/Documents/Report.txt") << "the name as on disk";
    FSRef folder = Ref("/tmp", &isDirectory);
    EXPECT_TRUE(isDirectory);
    // /tmp is a link to /private/tmp, and the reference names the target.
    EXPECT_EQ(PathOf(folder), "/private/tmp") << "links resolved";

    ASSERT_EQ(posix::rename("/Users/tester/Documents/Report.txt", "/Users/tester/Desktop/Moved.txt"), 0);
    EXPECT_EQ(PathOf(file), "/Users/tester/Desktop/Moved.txt") << "a reference follows its node";
    ASSERT_EQ(posix::unlink("/Users/tester/Desktop/Moved.txt"), 0);
    FSCatalogInfo info;
    // Once its node is deleted, the reference finds nothing and catalog calls return fnfErr.
    EXPECT_EQ(FSGetCatalogInfo(&file, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr), fnfErr);

    FSRef ref;
    struct Case {
        const char* path;
        OSErr error;
    } cases[] = {
        {"/Users/tester/missing", fnfErr},
        {"/Users/missing/x", fnfErr},
        {"/private/var/root/Library", afpAccessDenied},  // root's home is not the user's to search
    };
    for (const Case& c : cases)
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(c.path), &ref, nullptr), c.error) << c.path;
}

TEST_F(MacFileManager, CatalogInformationCarriesTheLockAndTheDates) {
    disk().WriteFile("/Users/tester/file.txt", "x");
    // The second write, 60 s later, changes the content date and keeps the creation date.
    machine->clock().Advance(60000);
    disk().WriteFile("/Users/tester/file.txt", "changed");
    FSRef ref = Ref("/Users/tester/file.txt");
    FSCatalogInfo info{};
    HFSUniStr255 name{};
    FSRef parent;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoVolume | kFSCatInfoCreateDate | kFSCatInfoContentMod,
                               &info, &name, nullptr, &parent),
              noErr);
    EXPECT_EQ(info.nodeFlags, 0);
    // -100 is the startup volume's ref number, the one whose root is / in VolumesHaveRootFolders.
    EXPECT_EQ(info.volume, -100);
    // The name file.txt is 8 UTF-16 units long.
    EXPECT_EQ(name.length, 8);
    EXPECT_EQ(PathOf(parent), "/Users/tester");
    CFAbsoluteTime created, modified;
    ASSERT_EQ(UCConvertUTCDateTimeToCFAbsoluteTime(&info.createDate, &created), noErr);
    ASSERT_EQ(UCConvertUTCDateTimeToCFAbsoluteTime(&info.contentModDate, &modified), noErr);
    // Creation is the clock's time at the first write, and modification 60 seconds later, after
    // Advance(60000) ms.
    EXPECT_EQ(created, 357561000.0);
    EXPECT_EQ(modified, 357561060.0);

    info.nodeFlags = kFSNodeLockedMask;
    // Setting the lock flag marks the node locked on disk, and posix unlink then refuses it.
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info), noErr);
    EXPECT_TRUE(disk().Node("/Users/tester/file.txt")->locked);
    EXPECT_EQ(posix::unlink("/Users/tester/file.txt"), -1) << "a locked file stays";
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(info.nodeFlags, kFSNodeLockedMask);
    FSRef folder = Ref("/Users/tester");
    ASSERT_EQ(FSGetCatalogInfo(&folder, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr), noErr);
    // A folder reports the directory bit and no lock.
    EXPECT_EQ(info.nodeFlags, kFSNodeIsDirectoryMask);
    FSRef system = Ref("/System");
    info.nodeFlags = kFSNodeLockedMask;
    EXPECT_EQ(FSSetCatalogInfo(&system, kFSCatInfoNodeFlags, &info), afpAccessDenied) << "only the owner locks";
}

TEST_F(MacFileManager, AFolderIsListedInBatches) {
    // Twenty files, file100 to file119, plus the folder Sub: 21 entries in all.
    for (int i = 0; i < 20; ++i) disk().WriteFile("/Users/tester/Box/file" + std::to_string(100 + i), "");
    disk().CreateFolder("/Users/tester/Box/Sub");
    FSRef box = Ref("/Users/tester/Box");
    FSIterator iterator;
    ASSERT_EQ(FSOpenIterator(&box, kFSIterateFlat, &iterator), noErr);
    std::vector<std::string> names;
    int folders = 0;
    OSErr status = noErr;
    // Batches of 8 and then 16: the first returns 8 with noErr and the second the last 13 with
    // errFSNoMoreItems, which ends the loop before batch reaches 32; arrays of 16 hold the largest
    // batch asked for.
    for (ItemCount batch = 8; status == noErr; batch *= 2) {
        FSCatalogInfo infos[16];
        FSRef refs[16];
        ItemCount count = 0;
        Boolean changed = true;
        status = FSGetCatalogInfoBulk(iterator, batch, &count, &changed, kFSCatInfoNodeFlags, infos, refs, nullptr, nullptr);
        // Nothing changes the folder during this listing, so each call clears changed.
        EXPECT_FALSE(changed);
        for (ItemCount i = 0; i < count; ++i) {
            names.push_back(PathOf(refs[i]));
            if (infos[i].nodeFlags & kFSNodeIsDirectoryMask) ++folders;
        }
    }
    EXPECT_EQ(status, errFSNoMoreItems) << "the last batch ends the listing";
    EXPECT_EQ(names.size(), 21u) << "8, then 13 of 16 with the end";
    EXPECT_EQ(names.front(), "/Users/tester/Box/file100") << "catalog order";
    EXPECT_EQ(folders, 1);
    // The machine records the size of each bulk request, showing exactly two calls.
    EXPECT_EQ(hostmac::CatalogBulkRequests(), (std::vector<ItemCount>{8, 16}));
    FSCloseIterator(iterator);

    ASSERT_EQ(FSOpenIterator(&box, kFSIterateFlat, &iterator), noErr);
    ItemCount count;
    Boolean changed = false;
    FSRef one[1];
    // One item is read, a file is then removed, and the next read still returns noErr but reports
    // the change.
    ASSERT_EQ(FSGetCatalogInfoBulk(iterator, 1, &count, &changed, kFSCatInfoNone, nullptr, one, nullptr, nullptr), noErr);
    ASSERT_EQ(posix::unlink("/Users/tester/Box/file119"), 0);
    ASSERT_EQ(FSGetCatalogInfoBulk(iterator, 1, &count, &changed, kFSCatInfoNone, nullptr, one, nullptr, nullptr), noErr);
    EXPECT_TRUE(changed) << "the folder changed while it was listed";
    FSCloseIterator(iterator);
    ASSERT_EQ(FSOpenIterator(&box, kFSIterateFlat, &iterator), noErr);
    // This switch forces the changed flag only; the folder itself is untouched and the call
    // succeeds.
    machine->failures().Fail("FSGetCatalogInfoBulk:changed", 1, 1);
    ASSERT_EQ(FSGetCatalogInfoBulk(iterator, 1, &count, &changed, kFSCatInfoNone, nullptr, one, nullptr, nullptr), noErr);
    EXPECT_TRUE(changed) << "a folder that changes all the time";
    // An armed catChangedErr makes the call fail and return no items, so count is 0.
    machine->failures().Fail("FSGetCatalogInfoBulk", static_cast<uint32_t>(catChangedErr), 1);
    EXPECT_EQ(FSGetCatalogInfoBulk(iterator, 1, &count, &changed, kFSCatInfoNone, nullptr, one, nullptr, nullptr), catChangedErr);
    EXPECT_EQ(count, 0u);
    FSCloseIterator(iterator);

    FSRef file = Ref("/Users/tester/Box/file100");
    EXPECT_EQ(FSOpenIterator(&file, kFSIterateFlat, &iterator), errFSNotAFolder);
    // Only flat iteration is supported.
    EXPECT_EQ(FSOpenIterator(&box, kFSIterateSubtree, &iterator), errFSIteratorNotSupported);
}

TEST_F(MacFileManager, VolumesHaveRootFolders) {
    disk().Mount("Stick", "stick");
    FSRef ref = Ref("/Volumes/Stick");
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), noErr);
    // The mounted stick reports -101, next to the startup volume's -100.
    EXPECT_EQ(info.volume, -101);
    FSRef root;
    HFSUniStr255 name;
    FSVolumeRefNum actual = 0;
    // With a volume ref number given, index 0 looks the volume up by that number rather than by
    // position.
    ASSERT_EQ(FSGetVolumeInfo(info.volume, 0, &actual, kFSVolInfoNone, nullptr, &name, &root), noErr);
    EXPECT_EQ(actual, -101);
    // The name Stick is 5 units long.
    EXPECT_EQ(name.length, 5);
    EXPECT_EQ(PathOf(root), "/Volumes/Stick");
    ASSERT_EQ(FSGetVolumeInfo(-100, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, &root), noErr);
    EXPECT_EQ(PathOf(root), "/");
    EXPECT_EQ(FSGetVolumeInfo(-7, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, &root), nsvErr);
}

TEST_F(MacFileManager, ObjectsCopyIntoFolders) {
    // The file gets mode 0600 and the lock flag, both of which its copy must keep.
    disk().WriteFile("/Users/tester/Source/a.txt", "a", {0600, 501, 20, true});
    disk().WriteFile("/Users/tester/Source/deep/b.txt", "b");
    FSRef source = Ref("/Users/tester/Source");
    FSRef desktop = Ref("/Users/tester/Desktop");
    FSRef copy;
    // Copies the whole tree to the Desktop under the new name Copy, and copy receives the new
    // folder's reference.
    ASSERT_EQ(FSCopyObjectSync(&source, &desktop, CFSTR("Copy"), &copy, kFSFileOperationDefaultOptions), noErr);
    EXPECT_EQ(PathOf(copy), "/Users/tester/Desktop/Copy");
    EXPECT_EQ(disk().ReadFile("/Users/tester/Desktop/Copy/deep/b.txt"), "b");
    auto copied = disk().Node("/Users/tester/Desktop/Copy/a.txt");
    EXPECT_EQ(copied->mode & 0777, 0600u);
    EXPECT_TRUE(copied->locked);
    // A second copy to the same name finds Copy already there.
    EXPECT_EQ(FSCopyObjectSync(&source, &desktop, CFSTR("Copy"), nullptr, 0), dupFNErr);
    FSRef file = Ref("/Users/tester/Source/deep/b.txt");
    EXPECT_EQ(FSCopyObjectSync(&source, &file, CFSTR("x"), nullptr, 0), errFSNotAFolder);
    FSRef system = Ref("/System");
    // A null name keeps the source's name; /System refuses the user's copy.
    EXPECT_EQ(FSCopyObjectSync(&file, &system, nullptr, nullptr, 0), afpAccessDenied);
    machine->failures().Fail("FSCopyObjectSync", static_cast<uint32_t>(dskFulErr), 1);
    EXPECT_EQ(FSCopyObjectSync(&file, &desktop, nullptr, nullptr, 0), dskFulErr);
}

TEST_F(MacFileManager, StandardFoldersAreFoundForTheEffectiveUser) {
    // The console user is tester; the temporary folder's path depends on the machine and the user,
    // so it is computed instead of written out.
    const sim::MacUser& tester = machine->State<sim::MacIdentity>().Console();
    std::string temp = sim::MacUserTempFolder(*machine, tester);
    struct Case {
        FSVolumeRefNum domain;
        OSType type;
        std::string path;
    } cases[] = {
        {kUserDomain, kLogsFolderType, "/Users/tester/Library/Logs"},
        {kUserDomain, kApplicationSupportFolderType, "/Users/tester/Library/Application Support"},
        {kUserDomain, kCachedDataFolderType, "/Users/tester/Library/Caches"},
        {kUserDomain, kDesktopFolderType, "/Users/tester/Desktop"},
        {kUserDomain, kMusicDocumentsFolderType, "/Users/tester/Music"},
        {kUserDomain, kTemporaryFolderType, temp},
        {kLocalDomain, kLogsFolderType, "/Library/Logs"},
        {kLocalDomain, kApplicationsFolderType, "/Applications"},
        {kLocalDomain, kCachedDataFolderType, "/Library/Caches"},
        {kOnAppropriateDisk, kSharedUserDataFolderType, "/Users/Shared"},
    };
    for (const Case& c : cases) {
        FSRef ref;
        ASSERT_EQ(FSFindFolder(c.domain, c.type, kDontCreateFolder, &ref), noErr) << c.path;
        EXPECT_EQ(PathOf(ref), c.path);
    }
    FSRef ref;
    EXPECT_EQ(FSFindFolder(kUserDomain, kApplicationsFolderType, kDontCreateFolder, &ref), fnfErr)
        << "~/Applications is not there on a new system";
    ASSERT_EQ(FSFindFolder(kUserDomain, kApplicationsFolderType, kCreateFolder, &ref), noErr);
    // A folder created here belongs to the effective user, uid 501.
    EXPECT_EQ(disk().Node("/Users/tester/Applications")->uid, 501u);
    // The local domain has no Desktop folder, and asking to create one still returns fnfErr.
    EXPECT_EQ(FSFindFolder(kLocalDomain, kDesktopFolderType, kCreateFolder, &ref), fnfErr);

    BecomeUser(0, 0, {0});  // a daemon's user domain is root's
    ASSERT_EQ(FSFindFolder(kUserDomain, kLogsFolderType, kCreateFolder, &ref), noErr);
    EXPECT_EQ(PathOf(ref), "/private/var/root/Library/Logs");
    // Created for root, so it is owned by uid 0.
    EXPECT_EQ(disk().Node("/private/var/root/Library/Logs")->uid, 0u);
    // The armed switch returns fnfErr even for /Library/Logs, which was found earlier.
    machine->failures().Fail("FSFindFolder", static_cast<uint32_t>(fnfErr), 1);
    EXPECT_EQ(FSFindFolder(kLocalDomain, kLogsFolderType, kDontCreateFolder, &ref), fnfErr);
}

TEST_F(MacFileManager, CallsHaveFailureSwitches) {
    FSRef ref = Ref("/Users");
    FSCatalogInfo info{};
    FSIterator iterator = nullptr;
    ItemCount count;
    // Opened before any switch is armed, so the bulk case has an iterator to read.
    ASSERT_EQ(FSOpenIterator(&ref, kFSIterateFlat, &iterator), noErr);
    struct Case {
        const char* point;
        std::function<OSErr()> call;
    } cases[] = {
        {"FSPathMakeRef", [&] { return FSPathMakeRef(reinterpret_cast<const UInt8*>("/Users"), &ref, nullptr); }},
        {"FSGetCatalogInfo", [&] { return FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr); }},
        {"FSSetCatalogInfo", [&] { return FSSetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info); }},
        {"FSOpenIterator", [&] { return FSOpenIterator(&ref, kFSIterateFlat, &iterator); }},
        {"FSGetCatalogInfoBulk", [&] { return FSGetCatalogInfoBulk(iterator, 1, &count, nullptr, 0, nullptr, nullptr, nullptr, nullptr); }},
        {"FSGetVolumeInfo", [&] { return FSGetVolumeInfo(-100, 0, nullptr, 0, nullptr, nullptr, nullptr); }},
    };
    // Each point is armed for one ioErr and called straight away, so every call in the table must
    // return ioErr; arming one point does not touch the others.
    for (const Case& c : cases) {
        machine->failures().Fail(c.point, static_cast<uint32_t>(ioErr), 1);
        EXPECT_EQ(c.call(), ioErr) << c.point;
    }
    FSCloseIterator(iterator);
}

}  // namespace
