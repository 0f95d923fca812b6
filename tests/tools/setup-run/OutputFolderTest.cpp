// The entries' picture folder: made and tried before the run, and emptied of the pictures the
// earlier run's manifest names, never of anything else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tools/setup-run/lib/OutputFolder.h"
#include "tools/setup-run/lib/PictureManifest.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> OutputFolderNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::string OutputFolderText(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of its own for each case, under the test's temporary folder.
fs::path OutputFolderFresh(const std::string& name) {
    const fs::path folder = fs::path(testing::TempDir()) / "output-folder" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST(OutputFolder, OnlyThePicturesTheEarlierManifestNamesGo) {
    const fs::path folder = OutputFolderFresh("pages");
    const fs::path outside = folder.parent_path() / "outside";
    fs::create_directories(outside);
    fs::create_directories(folder / "07-Folder.png");  // a folder is never the program's picture
    // The earlier run's pictures, and a person's files: names cameras and screenshot tools give,
    // near misses of the entries' names, and pictures the manifest does not name.
    for (const char* name : {"01-PrepareSetupPage.png", "12-popup-SetupCancelPrompt.png", "004-Page-Connected.png",
                             "2024-05-17-beach.png", "2023-holiday.png", "1-cover.png", "20240517-scan.png",
                             "notes.txt", "holiday.png", "-01.png", "01-.png", "1a-Page.png", "01-Page.png.txt",
                             "pictures.tsv.old", "05-NotListed.png", "09-CutShort.png", "09-Cut"})
        std::ofstream(folder / name) << "earlier";
    std::ofstream(outside / "02-Outside.png") << "precious";
    std::ofstream(folder.parent_path() / "03-Parent.png") << "precious";
    // Links named like pictures, listed or not: a run writes files, never links, so both stay, and
    // so does what they point to.
    fs::create_symlink(outside / "02-Outside.png", folder / "06-Link.png");
    fs::create_symlink(outside / "02-Outside.png", folder / "08-ListedLink.png");
    std::ofstream(folder / "pictures.tsv") << "01-PrepareSetupPage.png\tpage\tPrepareSetupPage\t...\n"
                                              "12-popup-SetupCancelPrompt.png\tpopup\tSetupCancelPrompt\n"
                                              "004-Page-Connected.png\n"
                                           << "../03-Parent.png\n"                                // another folder
                                           << (outside / "02-Outside.png").string() << "\n"      // an absolute path
                                           << "07-Folder.png\n"                                  // a sub-folder
                                           << "notes.txt\n"                                      // no picture's name
                                           << "08-ListedLink.png\n"                              // a link
                                           << std::string("09-Cut\0.png\n", 12)                  // a NUL inside
                                           << "\n\t\tbroken\n"                                   // no name at all
                                           << "09-CutShort.png";  // a line never finished
    EXPECT_EQ(setuprun::PrepareOutputFolder(folder.string(), "pictures.tsv"), "");
    EXPECT_EQ(OutputFolderNames(folder),
              (std::set<std::string>{"07-Folder.png", "2024-05-17-beach.png", "2023-holiday.png", "1-cover.png",
                                     "20240517-scan.png", "notes.txt", "holiday.png", "-01.png", "01-.png", "1a-Page.png",
                                     "01-Page.png.txt", "pictures.tsv.old", "05-NotListed.png", "09-CutShort.png", "09-Cut",
                                     "06-Link.png", "08-ListedLink.png", "pictures.tsv"}));
    EXPECT_EQ(OutputFolderText(folder / "pictures.tsv"), "") << "this run's manifest, empty until it writes a picture";
    EXPECT_EQ(OutputFolderText(outside / "02-Outside.png"), "precious");
    EXPECT_EQ(OutputFolderText(folder.parent_path() / "03-Parent.png"), "precious");
    EXPECT_TRUE(fs::is_symlink(folder / "06-Link.png"));
    EXPECT_TRUE(fs::is_symlink(folder / "08-ListedLink.png"));
}

TEST(OutputFolder, WithoutItsOwnManifestTheFolderIsUsedAsItIs) {
    const fs::path folder = OutputFolderFresh("no-manifest");
    // Another entry's manifest (the Windows one beside the Mac entry's pictures) is not this one's.
    std::ofstream(folder / "pictures.tsv") << "01-PrepareSetupPage.png\tpage\n";
    for (const char* name : {"01-PrepareSetupPage.png", "2024-05-17-beach.png"}) std::ofstream(folder / name) << "earlier";
    EXPECT_EQ(setuprun::PrepareOutputFolder(folder.string(), "SetupMac-pictures.txt"), "");
    EXPECT_EQ(OutputFolderNames(folder), (std::set<std::string>{"pictures.tsv", "01-PrepareSetupPage.png", "2024-05-17-beach.png",
                                                               "SetupMac-pictures.txt"}));
    EXPECT_EQ(OutputFolderText(folder / "pictures.tsv"), "01-PrepareSetupPage.png\tpage\n");

    // A manifest that is a link is none (no run makes one): the link itself is replaced, what it
    // points to is not read, and nothing it names goes.
    const fs::path linked = OutputFolderFresh("linked-manifest");
    std::ofstream(linked.parent_path() / "list.txt") << "01-PrepareSetupPage.png\n";
    std::ofstream(linked / "01-PrepareSetupPage.png") << "kept";
    fs::create_symlink(linked.parent_path() / "list.txt", linked / "SetupMac-pictures.txt");
    EXPECT_EQ(setuprun::PrepareOutputFolder(linked.string(), "SetupMac-pictures.txt"), "");
    EXPECT_TRUE(fs::exists(linked / "01-PrepareSetupPage.png"));
    EXPECT_FALSE(fs::is_symlink(linked / "SetupMac-pictures.txt"));
    EXPECT_EQ(OutputFolderText(linked.parent_path() / "list.txt"), "01-PrepareSetupPage.png\n");
}

TEST(OutputFolder, AManifestThatCannotBeReadOrReplacedEndsThePreparationWithTheReason) {
    const fs::path folder = OutputFolderFresh("folder-manifest");
    fs::create_directories(folder / "pictures.tsv");
    EXPECT_EQ(setuprun::PrepareOutputFolder(folder.string(), "pictures.tsv"),
              "cannot replace the manifest '" + (folder / "pictures.tsv").string() + "': not a file");
    if (getuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
    const fs::path locked = OutputFolderFresh("locked-manifest");
    std::ofstream(locked / "pictures.tsv") << "01-PrepareSetupPage.png\n";
    std::ofstream(locked / "01-PrepareSetupPage.png") << "earlier";
    chmod((locked / "pictures.tsv").c_str(), 0);
    EXPECT_EQ(setuprun::PrepareOutputFolder(locked.string(), "pictures.tsv"),
              "cannot read the manifest '" + (locked / "pictures.tsv").string() + "': Permission denied");
    EXPECT_TRUE(fs::exists(locked / "pictures.tsv")) << "the record stays for a run that can read it";
}

TEST(OutputFolder, AFolderThatCannotBeMadeIsNamedWithTheReason) {
    const fs::path file = fs::path(testing::TempDir()) / "plain-file";
    std::ofstream(file) << "x";
    EXPECT_EQ(setuprun::PrepareOutputFolder((file / "pages").string(), "pictures.tsv"),
              "cannot make the folder '" + (file / "pages").string() + "': Not a directory");
    const fs::path fresh = fs::path(testing::TempDir()) / "a" / "b";
    fs::remove_all(fresh);
    EXPECT_EQ(setuprun::PrepareOutputFolder(fresh.string(), "pictures.tsv"), "");
    EXPECT_TRUE(fs::is_directory(fresh));
    EXPECT_EQ(OutputFolderNames(fresh), std::set<std::string>{"pictures.tsv"}) << "the write check leaves nothing";
}

// What a run writes: each picture whole under its name, replacing what had it (a link among them,
// whose target is untouched), and listed once it is there; the next run removes exactly those.
TEST(PictureList, APictureIsListedOnceWrittenAndTheNextRunRemovesExactlyThose) {
    const fs::path folder = OutputFolderFresh("written");
    std::ofstream(folder.parent_path() / "target.png") << "precious";
    fs::create_symlink(folder.parent_path() / "target.png", folder / "02-Sheet.png");
    ASSERT_EQ(setuprun::PrepareOutputFolder(folder.string(), "SetupMac-pictures.txt"), "");
    setuprun::PictureList list(folder.string(), "SetupMac-pictures.txt");
    auto writes = [](const char* content) {
        return [content](const std::string& path) { return static_cast<bool>(std::ofstream(path) << content); };
    };
    std::string error;
    EXPECT_EQ(list.Write("01-Page.png", writes("one"), error), (folder / "01-Page.png").string());
    EXPECT_EQ(list.Write("02-Sheet.png", writes("two"), error), (folder / "02-Sheet.png").string());
    EXPECT_EQ(list.Write("03-Failed.png", [](const std::string&) { return false; }, error), "");
    EXPECT_EQ(error, "cannot write '" + (folder / "03-Failed.png").string() + "'");
    EXPECT_EQ(list.Write("../04-Out.png", writes("out"), error), "");
    EXPECT_FALSE(fs::exists(folder.parent_path() / "04-Out.png"));
    EXPECT_EQ(OutputFolderText(folder / "SetupMac-pictures.txt"), "01-Page.png\n02-Sheet.png\n");
    EXPECT_EQ(OutputFolderText(folder / "02-Sheet.png"), "two");
    EXPECT_FALSE(fs::is_symlink(folder / "02-Sheet.png"));
    EXPECT_EQ(OutputFolderText(folder.parent_path() / "target.png"), "precious");
    EXPECT_EQ(OutputFolderNames(folder), (std::set<std::string>{"01-Page.png", "02-Sheet.png", "SetupMac-pictures.txt"}))
        << "a failed picture leaves nothing behind";
    struct stat status {};
    ASSERT_EQ(stat((folder / "01-Page.png").c_str(), &status), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << "a picture gets the permissions of any new file";

    std::ofstream(folder / "05-Person.png") << "theirs";
    ASSERT_EQ(setuprun::PrepareOutputFolder(folder.string(), "SetupMac-pictures.txt"), "");
    EXPECT_EQ(OutputFolderNames(folder), (std::set<std::string>{"05-Person.png", "SetupMac-pictures.txt"}));
}

TEST(PictureManifest, ALineNamesAPictureOnlyWhenWholeAndPlain) {
    const std::string longName = "01-" + std::string(248, 'a') + ".png";  // 255 bytes, the longest a name can be
    EXPECT_EQ(setuprun::ParsePictureManifest("01-A.png\tpage\n02-B.png\r\n03-C.png\n" + longName + "\n1" + longName +
                                             "\n04-D.png"),
              (std::vector<std::string>{"01-A.png", "03-C.png", longName}));
    EXPECT_TRUE(setuprun::ParsePictureManifest("").empty());
    EXPECT_TRUE(setuprun::ParsePictureManifest(std::string(3, '\0') + "\n\n\t\n").empty());
}

}  // namespace
