// The entries' picture folder: made and tried before the run, and emptied of an earlier run's
// pictures and manifest, never of anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tools/setup-run/lib/OutputFolder.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> OutputFolderNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(OutputFolder, AnEarlierRunsPicturesGoAndEverythingElseStays) {
    const fs::path folder = fs::path(testing::TempDir()) / "pages";
    fs::create_directories(folder / "07-Folder.png");  // a folder is never the program's picture
    for (const char* name : {"01-PrepareSetupPage.png", "12-popup-SetupCancelPrompt.png", "004-Page-Connected.png",
                             "pictures.tsv", "notes.txt", "holiday.png", "-01.png", "01-.png", "1a-Page.png",
                             "01-Page.png.txt", "pictures.tsv.old"})
        std::ofstream(folder / name) << "earlier";
    EXPECT_EQ(setuprun::PrepareOutputFolder(folder.string(), {"pictures.tsv"}), "");
    EXPECT_EQ(OutputFolderNames(folder), (std::set<std::string>{"07-Folder.png", "notes.txt", "holiday.png", "-01.png", "01-.png",
                                                               "1a-Page.png", "01-Page.png.txt", "pictures.tsv.old"}));
    // Without a manifest of its own (the Mac entry) the manifest is another program's file.
    std::ofstream(folder / "pictures.tsv") << "earlier";
    EXPECT_EQ(setuprun::PrepareOutputFolder(folder.string()), "");
    EXPECT_TRUE(fs::exists(folder / "pictures.tsv"));
}

TEST(OutputFolder, AFolderThatCannotBeMadeIsNamedWithTheReason) {
    const fs::path file = fs::path(testing::TempDir()) / "plain-file";
    std::ofstream(file) << "x";
    EXPECT_EQ(setuprun::PrepareOutputFolder((file / "pages").string()),
              "cannot make the folder '" + (file / "pages").string() + "': Not a directory");
    const fs::path fresh = fs::path(testing::TempDir()) / "a" / "b";
    EXPECT_EQ(setuprun::PrepareOutputFolder(fresh.string()), "");
    EXPECT_TRUE(fs::is_directory(fresh));
    EXPECT_TRUE(OutputFolderNames(fresh).empty()) << "the write check leaves nothing";
}

}  // namespace
