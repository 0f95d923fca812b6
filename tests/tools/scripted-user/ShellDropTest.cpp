// The scripted user plays the shell dropping files onto a window: the names arrive in order
// through OLE's loop and the window's drop target, read with the framework's file-list reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win/user.position.h"
#include "sui/win/core/DataObjects.h"
#include "tests/tools/scripted-user/DropWindowTest.h"
#include "tools/scripted-user/ScriptedUser.h"

namespace {

// Copies exactly GetLength() code units from the framework string, so the result compares unit for
// unit with the char16_t paths dropped, including the one with non-ASCII letters.
std::u16string Text(const SuiString& text) { return std::u16string(text.c_str(), static_cast<size_t>(text.GetLength())); }

// An element that takes copies of file lists and records their names.
class FileWell : public Element {
public:
    // Takes all the space offered, so the well fills the window and a drop point inside the window
    // lands on this element.
    void Measure(Size available) override { SetDesiredSize(available); }
    // Offers only copy: if the source does not allow copy, the AND gives DROPEFFECT_NONE and the
    // drag is refused.
    DWORD OnDragOver(IUnknown*, DWORD allowed, ModifierKeys, MouseButtons, POINT, Element*) override {
        return allowed & DROPEFFECT_COPY;
    }
    // When the data object holds no file list it can read, nothing is recorded and no effect is
    // returned; otherwise each name is appended in list order.
    DWORD OnDrop(IUnknown* data, DWORD allowed, ModifierKeys, MouseButtons, POINT, Element*) override {
        StringList files;
        if (!GetFileListFromDataObject(data, files)) return DROPEFFECT_NONE;
        for (int i = 0; i < files.GetCount(); ++i) names.push_back(Text(*files.GetAt(i)));
        return allowed & DROPEFFECT_COPY;
    }
    // Never cleared, so a second drop appends after the first; the test uses this to show the
    // outside drop added nothing.
    std::vector<std::u16string> names;
};

class ShellDropTest : public DropWindowTest {
protected:
    // ASSERT_NO_FATAL_FAILURE ends SetUp when the base setup failed, so Open never runs on a
    // half-made fixture.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DropWindowTest::SetUp());
        well = new FileWell;
        ASSERT_NO_FATAL_FAILURE(Open(well, Size{200, 100}));
    }

    FileWell* well = nullptr;
};

TEST_F(ShellDropTest, FilesDroppedFromTheShellArriveInOrderAsACopy) {
    scripted::ScriptedUser user(*machine);
    const std::vector<std::u16string> paths = {u"C:\\Users\\Pat\\router.cfg", u"C:\\Users\\Pat\\Notizen für später.txt",
                                               u"D:\\backup.bin"};
    std::optional<DWORD> effect = user.DropFiles(paths, POINT{350, 250});
    ASSERT_TRUE(effect) << user.LastError();
    EXPECT_EQ(*effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(well->names, paths);

    // The same list at a point outside the window: the call still succeeds but reports no effect,
    // and the well still holds only the three names from the first drop.
    effect = user.DropFiles(paths, POINT{900, 700});
    ASSERT_TRUE(effect) << user.LastError();
    EXPECT_EQ(*effect, static_cast<DWORD>(DROPEFFECT_NONE)) << "nothing takes a drop outside the window";
    EXPECT_EQ(well->names.size(), paths.size());

    // An empty list fails outright with no effect value, and LastError gives the reason.
    EXPECT_FALSE(user.DropFiles({}, POINT{350, 250}));
    EXPECT_EQ(user.LastError(), "no files to drop");
}

}  // namespace
