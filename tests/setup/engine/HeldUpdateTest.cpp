// The last check of an unpacked update before the relaunch: nothing in its folder that the update
// did not unpack, every file as it was unpacked, and only what the relaunch needs held open.
#include "setup/engine/UnpackedUpdate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "tests/setup/engine/support/EngineFixture.h"

namespace {

using setuptest::EngineTest;
using setuptest::Utf8;

class HeldUpdateTest : public EngineTest {
protected:
    HeldUpdateTest() : folder(platform::Scratch("Update")) {
        update = setuptest::MakeUnpackedUpdate(
            folder, {{"Setup.exe", "new program"}, {"lcid/1033/Strings.sus", "strings"}, {"model.txt", "CVR1900"}});
    }

    Sxi::Array<Sxi::String> Program() const {
        Sxi::Array<Sxi::String> kept;
        kept.Append(Sxi::String("Setup.exe"));
        return kept;
    }
    Sxi::String In(const char* name) const { return Sxi::Path::Combine(folder, Sxi::Path::ToNativeSeparators(name)); }
    bool LogHas(const std::string& text) {
        for (const std::string& line : app.LogLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    const Sxi::String folder;
    std::shared_ptr<const UnpackedUpdate> update;
};

// A program loads libraries from its own folder (a "version.dll", a "Setup.exe.local" folder of
// them): whatever was added there, at any depth, is refused and named.
TEST_F(HeldUpdateTest, AnythingTheUpdateDidNotUnpackIsRefused) {
    const char* planted[] = {"version.dll", "Setup.exe.local/comctl32.dll", "lcid/1033/extra.dll", "empty/"};
    for (const char* name : planted) {
        SCOPED_TRACE(name);
        const std::string text = name;
        const bool isFolder = text.back() == '/';
        const Sxi::String path = In(isFolder ? text.substr(0, text.size() - 1).c_str() : name);
        if (isFolder) {
            ASSERT_TRUE(Sxi::FileSystem::CreateDirectoryPath(path));
        } else {
            ASSERT_TRUE(Sxi::FileSystem::CreateDirectoryPath(Sxi::Path::Directory(path)));
            ASSERT_TRUE(Sxi::File::WriteAll(path, Sxi::ByteArray("planted", 7)));
        }
        EXPECT_EQ(HeldUpdate::Hold(*update, Program()), nullptr);
        const std::string shown = Utf8(Sxi::Path::Combine(folder, Sxi::Path::ToNativeSeparators(
                                                                      Sxi::String(text.substr(0, text.find('/')).c_str()))));
        EXPECT_TRUE(LogHas("Software update refused: \"" + shown)) << shown;
        EXPECT_TRUE(LogHas("\" is not a file of the update.")) << "the planted entry is named";
        const Sxi::String top = Sxi::Path::Combine(folder, Sxi::String(text.substr(0, text.find('/')).c_str()));
        if (text.find('/') == std::string::npos || text.rfind("lcid", 0) == 0)
            Sxi::FileSystem::DeleteFile(path);
        else
            Sxi::FileSystem::DeleteDirectory(top);
    }
    auto held = HeldUpdate::Hold(*update, Program());
    ASSERT_NE(held, nullptr) << "the update as it was unpacked";
    EXPECT_TRUE(held->IsHeld());
}

// Only the program stays open: the other files are checked and let go, so that an update of many
// files never holds more open than a process may. (Windows shows what is held by its sharing.)
TEST_F(HeldUpdateTest, OnlyWhatTheRelaunchNeedsStaysOpen) {
    auto held = HeldUpdate::Hold(*update, Program());
    ASSERT_NE(held, nullptr);
    if (platform::kIsWindows) {
        EXPECT_TRUE(Sxi::File(In("Setup.exe"), Sxi::File::kWrite).IsNull()) << "the program is held";
        EXPECT_FALSE(Sxi::File(In("lcid/1033/Strings.sus"), Sxi::File::kWrite).IsNull()) << "the rest is not";
    }
    held->Release();
    if (platform::kIsWindows) EXPECT_FALSE(Sxi::File(In("Setup.exe"), Sxi::File::kWrite).IsNull());
    // A file changed after its check, or an update without the program, is not held at all.
    update = setuptest::MakeUnpackedUpdate(folder + "Again", {{"Setup.exe", "new program"},
                                                              {"lcid/1033/Strings.sus", "strings"},
                                                              {"model.txt", "CVR1900"}});
    ASSERT_TRUE(Sxi::File::WriteAll(Sxi::Path::Combine(folder + "Again", "model.txt"), Sxi::ByteArray("CVR4500", 7)));
    EXPECT_EQ(HeldUpdate::Hold(*update, Program()), nullptr);
    EXPECT_TRUE(LogHas("model.txt\" changed after it was unpacked."));
    Sxi::Array<Sxi::String> none;
    EXPECT_EQ(HeldUpdate::Hold(*update, none), nullptr);
    EXPECT_TRUE(LogHas("Software update refused: it holds no files."));
}

// The last check also asks whether the folder is still held and the one made: an update whose
// folder was let go of, or never held, is not started.
TEST_F(HeldUpdateTest, AnUpdateWhoseFolderIsNotHeldIsRefused) {
    Sxi::ProtectedFolder(update->HeldFolder()).Release();
    EXPECT_EQ(HeldUpdate::Hold(*update, Program()), nullptr);
    const std::string refusal =
        "Software update refused: its folder \"" + Utf8(folder) + "\" is no longer the one made for it.";
    EXPECT_TRUE(LogHas(refusal)) << refusal;
    const UnpackedUpdate neverHeld(folder, update->Files());
    EXPECT_EQ(HeldUpdate::Hold(neverHeld, Program()), nullptr);
}

}  // namespace
