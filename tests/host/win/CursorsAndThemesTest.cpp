/*
 * Tests icons, cursors and visual-style themes on the simulated machine. Icons come from .ico
 * files on the machine's disk, built by hand or written by Python's Pillow, and from icon groups
 * inside executable images built with sim::MakeExecutableImage. IconPixels reads an icon's pixels
 * back as alpha-red-green-blue values, and DibCanvas shows in red-green-blue what drawing calls
 * put on a device context. The cursor tests cover shared stock cursors and the current cursor. The
 * theme tests open theme data by class name, read colours and part sizes from a table of classes,
 * parts and states, and draw the status bar gripper.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/sim/PeImage.h"
#include "host/win/cursors.h"
#include "host/win/gdi.draw.h"
#include "host/win/library.h"
#include "host/win/resources.h"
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
    // The entry: 2 by 2 pixels, no colour table, one plane, 24 bits per pixel.
    b.insert(b.end(), {2, 2, 0, 0, 1, 0, 24, 0});
    auto dword = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // Bytes in the image: a 40-byte header, 16 colour bytes (two rows of 6 pixel bytes, each
    // padded to 8) and 8 mask bytes (two rows of 1 bit per pixel, each padded to 4).
    dword(40 + 16 + 8);
    // Where the image starts: after the 6-byte directory and the 16-byte entry.
    dword(22);
    // The height covers the colour half and the mask half together, so a 2-pixel icon declares 4.
    dword(40), dword(2), dword(4);  // header: width 2, height twice 2
    b.insert(b.end(), {1, 0, 24, 0});
    // Compression, image size, both resolutions and both colour counts are all zero.
    for (int i = 0; i < 6; ++i) dword(0);
    // Rows run bottom-up, with each pixel stored as blue, green, red and each row padded with two
    // zero bytes to a multiple of four.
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
    // PixelAt takes x then y, so (0, 1) below is the bottom-left red pixel and (1, 0) the masked
    // top-right one.
    EXPECT_EQ(pixels->PixelAt(0, 0), 0xFF0000FFu) << "blue, opaque, top-left";
    EXPECT_EQ(pixels->PixelAt(0, 1), 0xFFFF0000u);
    EXPECT_EQ(pixels->PixelAt(1, 0), 0x00000000u) << "masked out";
    testing_support::DibCanvas canvas(4, 4, 24);
    // Fills the canvas with mid-grey so masked pixels show as untouched background.
    std::memset(canvas.memory(), 0x80, canvas.Stride() * 4);
    EXPECT_TRUE(DrawIconEx(canvas.dc(), 1, 1, static_cast<HICON>(icon), 0, 0, 0, nullptr, DI_NORMAL));
    // The icon is drawn with its top-left corner at (1, 1), so its blue pixel lands there and its
    // masked neighbour at (2, 1).
    EXPECT_EQ(canvas.Pixel(1, 1), 0x0000FFu);
    EXPECT_EQ(canvas.Pixel(2, 1), 0x808080u) << "transparent pixels leave the background";
    EXPECT_TRUE(DestroyIcon(static_cast<HICON>(icon)));
    // The handle is invalid once destroyed, so a second destroy fails.
    EXPECT_FALSE(DestroyIcon(static_cast<HICON>(icon)));

    EXPECT_EQ(LoadImageW(nullptr, u"C:\\Icons\\missing.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    machine->disk().WriteFile("C:\\Icons\\bad.ico", "not an icon at all");
    EXPECT_EQ(LoadImageW(nullptr, u"C:\\Icons\\bad.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    // Content that is no icon gives ERROR_INVALID_DATA, unlike a missing file.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    std::string cut = HandMadeIcon();
    // Dropping the last 5 bytes leaves the image shorter than its entry declares, and such a file
    // does not load.
    cut.resize(cut.size() - 5);
    machine->disk().WriteFile("C:\\Icons\\cut.ico", cut);
    EXPECT_EQ(LoadImageW(nullptr, u"C:\\Icons\\cut.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST_F(WinCursorsAndThemes, IconsThatPillowWroteAreReadAtTheSizeAsked) {
    auto folder = machine->disk().CreateFolder("C:\\Icons");
    // The script paints the left half of a 32 by 32 image opaque red, leaves the right half
    // transparent, and saves three sizes into one file.
    std::string script = "from PIL import Image\n"
                         "image = Image.new('RGBA', (32, 32), (0, 0, 0, 0))\n"
                         "for y in range(32):\n"
                         "    for x in range(16):\n"
                         "        image.putpixel((x, y), (255, 0, 0, 255))\n"
                         "image.save('" + (folder / "pillow.ico").string() + "', sizes=[(16, 16), (32, 32), (48, 48)])\n";
    // Where Python with PIL is missing, the test is skipped rather than failed.
    if (!testsupport::RunPillow(script)) GTEST_SKIP() << "python3 with PIL is not available";
    // 16 and 32 are among the stored sizes, and 24 is not.
    for (int size : {16, 32, 24}) {
        HANDLE icon = LoadImageW(nullptr, u"C:\\Icons\\pillow.ico", IMAGE_ICON, size, size, LR_LOADFROMFILE);
        ASSERT_NE(icon, nullptr) << size;
        auto pixels = hostwin::IconPixels(static_cast<HICON>(icon));
        EXPECT_EQ(pixels->width(), size) << "scaled to the size asked";
        EXPECT_EQ(pixels->PixelAt(0, 0), 0xFFFF0000u);
        // The bottom-right corner lies in the transparent half at every size, so it reads 0.
        EXPECT_EQ(pixels->PixelAt(size - 1, size - 1), 0u);
        DestroyIcon(static_cast<HICON>(icon));
    }
    // With no size given and LR_DEFAULTSIZE, the icon takes the system's icon metric, 32 here.
    HANDLE icon = LoadImageW(nullptr, u"C:\\Icons\\pillow.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
    EXPECT_EQ(hostwin::IconPixels(static_cast<HICON>(icon))->width(), 32) << "SM_CXICON";
    DestroyIcon(static_cast<HICON>(icon));
}

TEST_F(WinCursorsAndThemes, StockCursorsAreSharedAndTheCurrentOneIsKept) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    // A second load of the same stock cursor gives the same handle, so both callers share one
    // object.
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
    // CursorShape answers the integer resource id the stock cursor was loaded by, 32512 for the
    // arrow.
    EXPECT_EQ(hostwin::CursorShape(arrow), 32512);
    EXPECT_TRUE(DestroyCursor(arrow));
    EXPECT_EQ(hostwin::CursorShape(arrow), 32512) << "shared: left alone";
    // SetCursor answers the previous cursor, null because none had been set yet.
    EXPECT_EQ(SetCursor(arrow), nullptr);
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    EXPECT_EQ(SetCursor(hand), arrow);
    EXPECT_EQ(GetCursor(), hand);
    // An id that names no stock cursor gives null.
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    EXPECT_EQ(LoadCursorW(GetModuleHandleW(nullptr), IDC_ARROW), nullptr) << "no module resources";
    HICON shield = nullptr;
    // The stock icon comes back at exactly the size asked, and the caller destroys it.
    EXPECT_EQ(LoadIconWithScaleDown(nullptr, IDI_SHIELD, 16, 16, &shield), S_OK);
    EXPECT_EQ(hostwin::IconPixels(shield)->width(), 16);
    DestroyIcon(shield);
}

// The image of one icon entry as a resource holds it: a bitmap header, a colour table, colours
// bottom-up, the AND mask. Every pixel has the colour `bgr`; `bits` is 4 (a 16-colour table whose
// entry 1 is that colour) or 32.
std::string SolidIconImage(int size, int bits, const uint8_t bgr[3]) {
    std::string b;
    auto dword = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    };
    // Header: width size, height twice size for the colour and mask halves, followed by one plane
    // and the bit depth.
    dword(40), dword(static_cast<uint32_t>(size)), dword(static_cast<uint32_t>(2 * size));
    b += std::string{1, 0, static_cast<char>(bits), 0};
    for (int i = 0; i < 6; ++i) dword(0);
    // Rows are padded to whole 32-bit words. For size 16, 4 bits give (64 + 31) / 32 * 4 = 8 bytes
    // and 32 bits give 64 bytes, and the 1-bit mask row gives 4 bytes.
    const size_t colourRow = (static_cast<size_t>(size) * static_cast<size_t>(bits) + 31) / 32 * 4;
    const size_t maskRow = (static_cast<size_t>(size) + 31) / 32 * 4;
    if (bits == 4) {
        for (int i = 0; i < 16; ++i) b += i == 1 ? std::string{static_cast<char>(bgr[0]), static_cast<char>(bgr[1]), static_cast<char>(bgr[2]), 0} : std::string(4, '\0');
        // Each byte 0x11 holds two 4-bit indices of 1, so every pixel takes table entry 1.
        for (int y = 0; y < size; ++y) b += std::string(colourRow, '\x11');
    } else {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                b += std::string{static_cast<char>(bgr[0]), static_cast<char>(bgr[1]), static_cast<char>(bgr[2]), '\xFF'};
    }
    // A mask of all zero bits leaves every pixel opaque.
    b += std::string(maskRow * static_cast<size_t>(size), '\0');
    return b;
}

// A group entry: width, height, colours, reserved, planes, bits, bytes, image id.
std::string GroupEntry(int size, int bits, size_t bytes, uint16_t id) {
    // The colour count is 16 for a 4-bit image and 0 otherwise. The last two bytes hold the
    // image's resource id, low byte first.
    std::string e{static_cast<char>(size), static_cast<char>(size), static_cast<char>(bits == 4 ? 16 : 0), 0, 1, 0,
                  static_cast<char>(bits), 0};
    for (int i = 0; i < 4; ++i) e.push_back(static_cast<char>(bytes >> (8 * i)));
    e.push_back(static_cast<char>(id)), e.push_back(static_cast<char>(id >> 8));
    return e;
}

TEST_F(WinCursorsAndThemes, IconGroupsOfModulesGiveTheNearestSizeAndVgaColoursTheirOwnImage) {
    const uint8_t red[3] = {0, 0, 255}, blue[3] = {255, 0, 0}, green[3] = {0, 255, 0};
    std::string deep16 = SolidIconImage(16, 32, red), vga16 = SolidIconImage(16, 4, blue), deep32 = SolidIconImage(32, 32, green);
    // Group header, then three entries. The 4-bit image is listed first, so entry order alone does
    // not decide which image is chosen.
    std::string group = std::string{0, 0, 1, 0, 3, 0} + GroupEntry(16, 4, vga16.size(), 2) +
                        GroupEntry(16, 32, deep16.size(), 1) + GroupEntry(32, 32, deep32.size(), 3);
    machine->disk().WriteFile("C:\\Program Files\\Corvane\\art.dll",
                              sim::MakeExecutableImage({{uint16_t{3}, uint16_t{1}, 0x0409, deep16},
                                                        {uint16_t{3}, uint16_t{2}, 0x0409, vga16},
                                                        {uint16_t{3}, uint16_t{3}, 0x0409, deep32},
                                                        {uint16_t{14}, std::string("APP"), 0x0409, group}}));
    HMODULE art = LoadLibraryExW(u"C:\\Program Files\\Corvane\\art.dll", nullptr,
                                 LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(art, nullptr);
    struct Case {
        int size;
        UINT flags;
        uint32_t pixel;
        int width;
    };
    const Case cases[] = {
        {16, 0, 0xFFFF0000u, 16},            // the deepest image of the size
        {16, LR_VGACOLOR, 0xFF0000FFu, 16},  // the 16-colour image of the same size
        {30, 0, 0xFF00FF00u, 30},            // the nearest size, scaled to the size asked
        {0, 0, 0xFFFF0000u, 16},             // no size: the first entry's size, the deepest image of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " flags " << c.flags);
        // The group is stored as APP and asked for as app, so resource names match whatever their
        // case.
        auto icon = static_cast<HICON>(LoadImageW(art, u"app", IMAGE_ICON, c.size, c.size, c.flags));
        ASSERT_NE(icon, nullptr);
        auto pixels = hostwin::IconPixels(icon);
        EXPECT_EQ(pixels->width(), c.width);
        // (3, 3) lies inside every image, so its colour tells which image was chosen.
        EXPECT_EQ(pixels->PixelAt(3, 3), c.pixel);
        DestroyIcon(icon);
    }
    EXPECT_EQ(LoadImageW(art, u"MISSING", IMAGE_ICON, 16, 16, 0), nullptr);
    // A name the module lacks gives null, with ERROR_RESOURCE_NAME_NOT_FOUND as the last error.
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    FreeLibrary(art);
}

TEST_F(WinCursorsAndThemes, IconInfoHandsOutTheMaskAndTheColoursForTheCallerToDelete) {
    machine->disk().WriteFile("C:\\Icons\\small.ico", HandMadeIcon());
    auto icon = static_cast<HICON>(LoadImageW(nullptr, u"C:\\Icons\\small.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(icon, nullptr);
    testing_support::DibCanvas canvas(2, 2, 32);
    // Counted after the canvas exists, so the count changes only by the bitmaps that GetIconInfo
    // hands out.
    hostwin::GdiCounts before = hostwin::CountGdiObjects();
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 1u) << "an icon's hot spot is its centre";
    BITMAP colour{}, mask{};
    ASSERT_EQ(GetObjectW(info.hbmColor, sizeof colour, &colour), static_cast<int>(sizeof colour));
    ASSERT_EQ(GetObjectW(info.hbmMask, sizeof mask, &mask), static_cast<int>(sizeof mask));
    EXPECT_EQ(colour.bmWidth, 2);
    // The colour bitmap has 32 bits per pixel although the file held 24.
    EXPECT_EQ(colour.bmBitsPixel, 32);
    EXPECT_EQ(mask.bmBitsPixel, 1);
    HDC source = CreateCompatibleDC(nullptr);
    // Each bitmap is copied onto the 32-bit canvas to show its contents. The old selection is put
    // back before the DC is deleted.
    HGDIOBJ old = SelectObject(source, info.hbmMask);
    BitBlt(canvas.dc(), 0, 0, 2, 2, source, 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.Pixel(0, 0) & 0xFFFFFFu, 0u) << "opaque: 0 in the mask";
    EXPECT_EQ(canvas.Pixel(1, 0) & 0xFFFFFFu, 0xFFFFFFu) << "transparent: 1";
    SelectObject(source, info.hbmColor);
    BitBlt(canvas.dc(), 0, 0, 2, 2, source, 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.Pixel(0, 0), 0xFF0000FFu) << "blue, opaque";
    SelectObject(source, old);
    DeleteDC(source);
    // Two bitmaps more than before, both owned by the caller. Deleting them brings every count
    // back to where it was.
    EXPECT_EQ(hostwin::CountGdiObjects().bitmaps, before.bitmaps + 2);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(hostwin::CountGdiObjects(), before);

    ICONINFO cursor{};
    ASSERT_TRUE(GetIconInfo(LoadCursorW(nullptr, IDC_ARROW), &cursor));
    EXPECT_FALSE(cursor.fIcon);
    EXPECT_EQ(cursor.hbmColor, nullptr) << "a stock cursor has no pixels";
    // Even a stock cursor hands out a mask bitmap, and the caller deletes it.
    DeleteObject(cursor.hbmMask);
    // A handle that names no icon fails.
    EXPECT_FALSE(GetIconInfo(reinterpret_cast<HICON>(0x1234), &cursor));
    DestroyIcon(icon);
}

TEST_F(WinCursorsAndThemes, ThemedPartsComeFromOneTableOfClassesPartsAndStates) {
    // Visual styles are off on a new machine, so they are switched on before any theme is opened.
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.visualStyles = true; });
    // The class list is separated by semicolons, and Nowhere is not in the style.
    HTHEME edit = OpenThemeData(nullptr, u"Nowhere;edit");
    ASSERT_NE(edit, nullptr) << "the first class of the list that the style has";
    HTHEME combo = OpenThemeData(nullptr, u"ComboBox");
    HTHEME slider = OpenThemeData(nullptr, u"TrackBar");
    ASSERT_TRUE(combo && slider);
    struct Case {
        HTHEME theme;
        int part, state, property;
        HRESULT result;
        COLORREF colour;
    };
    const Case cases[] = {
        {edit, 0, 1, TMT_BORDERCOLOR, S_OK, RGB(0x7F, 0x9D, 0xB9)},
        {edit, 0, 4, TMT_BORDERCOLOR, S_OK, RGB(0xC9, 0xC7, 0xBA)},
        {combo, 0, 1, TMT_BORDERCOLOR, S_OK, RGB(0x7F, 0x9D, 0xB9)},
        {slider, TKP_TICS, 1, TMT_COLOR, S_OK, RGB(0xA1, 0xA1, 0x92)},
        {edit, 0, 2, TMT_BORDERCOLOR, E_INVALIDARG, 0},      // a state the table lacks
        {edit, 0, 1, TMT_COLOR, E_INVALIDARG, 0},            // a property the row lacks
        {slider, TKP_TICS, 1, TMT_BORDERCOLOR, E_INVALIDARG, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.part << "/" << c.state << "/" << c.property);
        // The output is preset to a marker so a failing call can be seen to leave it unwritten.
        COLORREF colour = 0x12345678;
        EXPECT_EQ(GetThemeColor(c.theme, c.part, c.state, c.property, &colour), c.result);
        if (c.result == S_OK) EXPECT_EQ(colour, c.colour);
        else EXPECT_EQ(colour, 0x12345678u) << "untouched";
    }
    SIZE size{};
    EXPECT_EQ(GetThemePartSize(edit, nullptr, 0, 1, nullptr, TS_TRUE, &size), E_INVALIDARG) << "no size in the row";
    RECT r{0, 0, 10, 10};
    testing_support::DibCanvas canvas(10, 10, 24);
    EXPECT_EQ(DrawThemeBackground(edit, canvas.dc(), 0, 1, &r, nullptr), E_INVALIDARG) << "not drawn themed";
    // Once closed, each handle is invalid, and calls on it fail with E_HANDLE.
    for (HTHEME theme : {edit, combo, slider}) EXPECT_EQ(CloseThemeData(theme), S_OK);
    COLORREF colour = 0;
    EXPECT_EQ(GetThemeColor(edit, 0, 1, TMT_BORDERCOLOR, &colour), E_HANDLE);
}

TEST_F(WinCursorsAndThemes, VisualStylesOpenOnlyTheGripperAndCanBeMissingAltogether) {
    HMODULE uxtheme = LoadLibraryW(u"uxtheme.dll");
    ASSERT_NE(uxtheme, nullptr);
    // The calls go through pointers from GetProcAddress, the way a program that loads uxtheme at
    // run time reaches them.
    auto isAppThemed = ProcAs<BOOL()>(GetProcAddress(uxtheme, "IsAppThemed"));
    auto open = ProcAs<HTHEME(HWND, LPCWSTR)>(GetProcAddress(uxtheme, "OpenThemeData"));
    auto draw = ProcAs<HRESULT(HTHEME, HDC, int, int, const RECT*, const RECT*)>(GetProcAddress(uxtheme, "DrawThemeBackground"));
    ASSERT_TRUE(isAppThemed && open && draw);
    EXPECT_FALSE(isAppThemed()) << "visual styles are off on a new machine";
    // With styles off, even Status, which opens once they are on, gives no theme.
    EXPECT_EQ(open(nullptr, u"Status"), nullptr);
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.visualStyles = true; });
    EXPECT_TRUE(isAppThemed());
    EXPECT_EQ(open(nullptr, u"Tab"), nullptr) << "classic drawing for everything else";
    // The buttons' marks have a true size in every state; the push button takes its rectangle's.
    HTHEME button = open(nullptr, u"Button");
    ASSERT_NE(button, nullptr);
    SIZE mark{};
    EXPECT_EQ(GetThemePartSize(button, nullptr, BP_CHECKBOX, CBS_CHECKEDNORMAL + 3, nullptr, TS_TRUE, &mark), S_OK);
    EXPECT_EQ(mark.cx, 13);
    EXPECT_EQ(mark.cy, 13);
    // The push button has no true size of its own, so the call fails with E_INVALIDARG.
    EXPECT_EQ(GetThemePartSize(button, nullptr, BP_PUSHBUTTON, PBS_NORMAL, nullptr, TS_TRUE, &mark), E_INVALIDARG);
    EXPECT_EQ(CloseThemeData(button), S_OK);
    HTHEME status = open(nullptr, u"Status");
    ASSERT_NE(status, nullptr);
    testing_support::DibCanvas canvas(20, 20, 24);
    // The background is filled first so the dot the gripper draws at (16, 16) differs from it.
    std::memset(canvas.memory(), 0xD4, canvas.Stride() * 20);
    RECT r{0, 0, 20, 20};
    EXPECT_EQ(draw(status, canvas.dc(), SP_GRIPPER, 0, &r, nullptr), S_OK);
    EXPECT_EQ(canvas.Pixel(16, 16), testing_support::SystemPixel(COLOR_BTNSHADOW)) << "a dot of the gripper";
    // Any other part number fails on Status.
    EXPECT_EQ(draw(status, canvas.dc(), 1, 0, &r, nullptr), E_INVALIDARG);
    EXPECT_EQ(CloseThemeData(status), S_OK);
    // A second close of the same handle fails with E_HANDLE.
    EXPECT_EQ(CloseThemeData(status), E_HANDLE);
    FreeLibrary(uxtheme);

    // Once the library is removed from the machine, loading it fails as if it were not installed.
    machine->libraries.RemoveLibrary("uxtheme.dll");
    EXPECT_EQ(LoadLibraryW(u"uxtheme.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace
