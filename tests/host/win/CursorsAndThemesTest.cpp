#include <gtest/gtest.h>

#include <vector>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/cursors.h"
#include "host/win/gdi.draw.h"
#include "host/win/library.h"
#include "host/win/uxtheme.h"
#include "host/win/wide.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/Pillow.h"

namespace {

class WinCursorsAndThemes : public ::testing::Test {
protected:
    sim::ScopedMachine machine;
};

// A 2 x 2 icon stored as a 24-bit bitmap with its AND mask: the right column transparent.
std::string HandMadeIcon() {
    std::vector<uint8_t> b{0, 0, 1, 0, 1, 0};  // directory: an icon, one entry
    b.insert(b.end(), {2, 2, 0, 0, 1, 0, 24, 0});
    auto dword = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    dword(40 + 16 + 8);
    dword(22);
    dword(40), dword(2), dword(4);  // header: width 2, height twice 2
    b.insert(b.end(), {1, 0, 24, 0});
    for (int i = 0; i < 6; ++i) dword(0);
    b.insert(b.end(), {0, 0, 255, 0, 255, 0, 0, 0});  // bottom row: red, green
    b.insert(b.end(), {255, 0, 0, 255, 255, 255, 0, 0});  // top row: blue, white
    b.insert(b.end(), {0x40, 0, 0, 0, 0x40, 0, 0, 0});    // masks: the second pixel of each row
    return std::string(b.begin(), b.end());
}

TEST_F(WinCursorsAndThemes, IconsAreReadFromIcoFiles) {
    machine->disk().WriteFile("C:\\Icons\\small.ico", HandMadeIcon());
    HANDLE icon = LoadImageW(nullptr, u"C:\\Icons\\small.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE);
    ASSERT_NE(icon, nullptr);
    auto pixels = hostwin::IconPixels(static_cast<HICON>(icon));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->PixelAt(0, 0), 0xFF0000FFu) << "blue, opaque, top-left";
    EXPECT_EQ(pixels->PixelAt(0, 1), 0xFFFF0000u);
    EXPECT_EQ(pixels->PixelAt(1, 0), 0x00000000u) << "masked out";
    testing_support::DibCanvas canvas(4, 4, 24);
    std::memset(canvas.memory(), 0x80, canvas.Stride() * 4);
    EXPECT_TRUE(DrawIconEx(canvas.dc(), 1, 1, static_cast<HICON>(icon), 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(canvas.Pixel(1, 1), 0x0000FFu);
    EXPECT_EQ(canvas.Pixel(2, 1), 0x808080u) << "transparent pixels leave the background";
    EXPECT_TRUE(DestroyIcon(static_cast<HICON>(icon)));
    EXPECT_FALSE(DestroyIcon(static_cast<HICON>(icon)));

    EXPECT_EQ(LoadImageW(nullptr, u"C:\\Icons\\missing.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    machine->disk().WriteFile("C:\\Icons\\bad.ico", "not an icon at all");
    EXPECT_EQ(LoadImageW(nullptr, u"C:\\Icons\\bad.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    std::string cut = HandMadeIcon();
    cut.resize(cut.size() - 5);
    machine->disk().WriteFile("C:\\Icons\\cut.ico", cut);
    EXPECT_EQ(LoadImageW(nullptr, u"C:\\Icons\\cut.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST_F(WinCursorsAndThemes, IconsThatPillowWroteAreReadAtTheSizeAsked) {
    auto folder = machine->disk().CreateFolder("C:\\Icons");
    std::string script = "from PIL import Image\n"
                         "image = Image.new('RGBA', (32, 32), (0, 0, 0, 0))\n"
                         "for y in range(32):\n"
                         "    for x in range(16):\n"
                         "        image.putpixel((x, y), (255, 0, 0, 255))\n"
                         "image.save('" + (folder / "pillow.ico").string() + "', sizes=[(16, 16), (32, 32), (48, 48)])\n";
    if (!testsupport::RunPillow(script)) GTEST_SKIP() << "python3 with PIL is not available";
    for (int size : {16, 32, 24}) {
        HANDLE icon = LoadImageW(nullptr, u"C:\\Icons\\pillow.ico", IMAGE_ICON, size, size, LR_LOADFROMFILE);
        ASSERT_NE(icon, nullptr) << size;
        auto pixels = hostwin::IconPixels(static_cast<HICON>(icon));
        EXPECT_EQ(pixels->width(), size) << "scaled to the size asked";
        EXPECT_EQ(pixels->PixelAt(0, 0), 0xFFFF0000u);
        EXPECT_EQ(pixels->PixelAt(size - 1, size - 1), 0u);
        DestroyIcon(static_cast<HICON>(icon));
    }
    HANDLE icon = LoadImageW(nullptr, u"C:\\Icons\\pillow.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
    EXPECT_EQ(hostwin::IconPixels(static_cast<HICON>(icon))->width(), 32) << "SM_CXICON";
    DestroyIcon(static_cast<HICON>(icon));
}

TEST_F(WinCursorsAndThemes, StockCursorsAreSharedAndTheCurrentOneIsKept) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
    EXPECT_EQ(hostwin::CursorShape(arrow), 32512);
    EXPECT_TRUE(DestroyCursor(arrow));
    EXPECT_EQ(hostwin::CursorShape(arrow), 32512) << "shared: left alone";
    EXPECT_EQ(SetCursor(arrow), nullptr);
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    EXPECT_EQ(SetCursor(hand), arrow);
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    EXPECT_EQ(LoadCursorW(GetModuleHandleW(nullptr), IDC_ARROW), nullptr) << "no module resources";
    HICON shield = nullptr;
    EXPECT_EQ(LoadIconWithScaleDown(nullptr, IDI_SHIELD, 16, 16, &shield), S_OK);
    EXPECT_EQ(hostwin::IconPixels(shield)->width(), 16);
    DestroyIcon(shield);
}

TEST_F(WinCursorsAndThemes, VisualStylesOpenOnlyTheGripperAndCanBeMissingAltogether) {
    HMODULE uxtheme = LoadLibraryW(u"uxtheme.dll");
    ASSERT_NE(uxtheme, nullptr);
    auto isAppThemed = ProcAs<BOOL()>(GetProcAddress(uxtheme, "IsAppThemed"));
    auto open = ProcAs<HTHEME(HWND, LPCWSTR)>(GetProcAddress(uxtheme, "OpenThemeData"));
    auto draw = ProcAs<HRESULT(HTHEME, HDC, int, int, const RECT*, const RECT*)>(GetProcAddress(uxtheme, "DrawThemeBackground"));
    ASSERT_TRUE(isAppThemed && open && draw);
    EXPECT_FALSE(isAppThemed()) << "visual styles are off on a new machine";
    EXPECT_EQ(open(nullptr, u"Status"), nullptr);
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.visualStyles = true; });
    EXPECT_TRUE(isAppThemed());
    EXPECT_EQ(open(nullptr, u"Button"), nullptr) << "classic drawing for everything else";
    HTHEME status = open(nullptr, u"Status");
    ASSERT_NE(status, nullptr);
    testing_support::DibCanvas canvas(20, 20, 24);
    std::memset(canvas.memory(), 0xD4, canvas.Stride() * 20);
    RECT r{0, 0, 20, 20};
    EXPECT_EQ(draw(status, canvas.dc(), SP_GRIPPER, 0, &r, nullptr), S_OK);
    EXPECT_EQ(canvas.Pixel(16, 16), testing_support::SystemPixel(COLOR_BTNSHADOW)) << "a dot of the gripper";
    EXPECT_EQ(draw(status, canvas.dc(), 1, 0, &r, nullptr), E_INVALIDARG);
    EXPECT_EQ(CloseThemeData(status), S_OK);
    EXPECT_EQ(CloseThemeData(status), E_HANDLE);
    FreeLibrary(uxtheme);

    machine->libraries.RemoveLibrary("uxtheme.dll");
    EXPECT_EQ(LoadLibraryW(u"uxtheme.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace
