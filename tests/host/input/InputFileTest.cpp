// The reader of the files a command line names: the bytes of a file whole, and every kind of file
// it cannot use told apart by its reason, never as an empty or a half-read file.
#include "host/input/InputFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder under gtest's temporary directory, and TearDown removes the whole
// tree.
class InputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps parallel runs of this binary from sharing files.
        folder_ = fs::path(::testing::TempDir()) / ("input-files-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code absent;
        // Gives the locked file its permissions back before removal. The error_code overload means
        // tests that never made that file do not throw here.
        fs::permissions(folder_ / "locked.txt", fs::perms::owner_all, absent);
        fs::remove_all(folder_);
    }
    std::string At(const std::string& name) const { return (folder_ / name).string(); }
    // Binary mode writes every byte unchanged, including the NUL in `big`.
    void Write(const std::string& name, const std::string& bytes) { std::ofstream(At(name), std::ios::binary) << bytes; }

    fs::path folder_;
};

TEST_F(InputFiles, AFileIsReadWholeAndEveryFileThatCannotBeUsedSaysWhy) {
    // More than one read's worth, with a NUL inside: every byte comes back.
    std::string big(200000, 'x');
    // A NUL placed 70000 bytes into a 200000-byte file shows that reading neither stops at a NUL
    // nor at a single read's size.
    big[70000] = '\0';
    Write("big.bin", big);
    Write("empty.json", "");
    Write("plain.txt", "text");
    const struct {
        std::string path;
        hostinput::EmptyFile empty;
        bool read;
        std::string content_or_why;
    } cases[] = {
        {At("big.bin"), hostinput::EmptyFile::kRefused, true, big},
        {At("empty.json"), hostinput::EmptyFile::kAllowed, true, ""},
        {At("empty.json"), hostinput::EmptyFile::kRefused, false, "the file is empty"},
        {At("missing.json"), hostinput::EmptyFile::kRefused, false, "No such file or directory"},
        {folder_.string(), hostinput::EmptyFile::kRefused, false, "a folder, not a file"},
        {folder_.string(), hostinput::EmptyFile::kAllowed, false, "a folder, not a file"},  // never an empty file
        {At("plain.txt") + "/inside.json", hostinput::EmptyFile::kRefused, false, "Not a directory"},
        {"", hostinput::EmptyFile::kRefused, false, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // "left over" is set so a success must replace the content and a failure must clear it.
        std::string content = "left over", why;
        EXPECT_EQ(hostinput::ReadInputFile(c.path, content, why, c.empty), c.read);
        // A successful read is checked by its content and a failed one by its reason.
        EXPECT_EQ(c.read ? content : why, c.content_or_why);
        if (!c.read) EXPECT_EQ(content, "") << "nothing of a file that cannot be used is handed on";
    }
}

TEST_F(InputFiles, AFileThatMayNotBeReadSaysSo) {
    Write("locked.txt", "secret");
    fs::permissions(At("locked.txt"), fs::perms::none);
    // If the file still opens, the process ignores permissions, so the test skips rather than
    // fails.
    if (std::ifstream(At("locked.txt")).is_open()) GTEST_SKIP() << "this process reads any file (root)";
    std::string content, why;
    EXPECT_FALSE(hostinput::ReadInputFile(At("locked.txt"), content, why));
    EXPECT_EQ(why, "Permission denied");
}

TEST_F(InputFiles, AFolderToReadIsToldFromAFileAndAMissingOne) {
    Write("plain.txt", "text");
    std::string why;
    EXPECT_TRUE(hostinput::CheckInputFolder(folder_.string(), why));
    EXPECT_FALSE(hostinput::CheckInputFolder(At("plain.txt"), why));
    EXPECT_EQ(why, "a file, not a folder");
    EXPECT_FALSE(hostinput::CheckInputFolder(At("missing"), why));
    EXPECT_EQ(why, "No such file or directory");
}

struct BadText : std::runtime_error {
    using std::runtime_error::runtime_error;
};

TEST_F(InputFiles, AParsedFileNamesItselfInEveryError) {
    Write("five.txt", "5");
    Write("word.txt", "five");
    auto parse = [](const std::string& text) {
        // Anything but digits throws BadText, which ParseInputFile is told to throw for its own
        // errors too.
        if (text.find_first_not_of("0123456789") != std::string::npos) throw BadText("not a number: '" + text + "'");
        return std::stoi(text);
    };
    EXPECT_EQ(hostinput::ParseInputFile<BadText>(At("five.txt"), parse), 5);
    auto message = [&](const std::string& path) -> std::string {
        try {
            hostinput::ParseInputFile<BadText>(path, parse);
        } catch (const BadText& error) {
            return error.what();
        }
        return "no error";
    };
    // Parse errors come back prefixed with the path, while read failures are reported as "cannot
    // read <path>: <reason>", both as BadText.
    EXPECT_EQ(message(At("word.txt")), At("word.txt") + ": not a number: 'five'");
    EXPECT_EQ(message(folder_.string()), "cannot read " + folder_.string() + ": a folder, not a file");
    EXPECT_EQ(message(At("missing.txt")), "cannot read " + At("missing.txt") + ": No such file or directory");
}

}  // namespace
