// The check of a run's pictures finds the faults pictures of the wrong moment or the wrong page
// show: a window not yet painted (blank, or black where it grew), a page pictured with the page
// before still on it, or a picture of another page in its place, even when that page's title is
// pictured only once; and a message box's picture in the place of another's, whether they differ
// in their caption or in their message.
#include "tests/apps/win/linux/PicturesCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/raster/Png.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.h"
#include "host/win/gdi.text.h"
#include "host/win/messagebox.h"
#include "host/win/oleacc.apartment.h"
#include "host/win/user.input.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "host/win/wide.h"
#include "host/sim/InputStream.h"
#include "tests/support/DibCanvas.h"

namespace {

constexpr int kWidth = 200;
constexpr COLORREF kTitleColour = RGB(31, 58, 128);
constexpr const char* kManifestFont = "-16,700,0,0,0,Tahoma";
constexpr UINT kFormat = DT_NOPREFIX | DT_WORDBREAK;

// A window picture: white, a title at 4,4 in bold blue, a line of body text, and rows
// `blackFrom`.. black where a grown window was not yet painted. The manifest names `title`; the
// picture shows `shows` (null: the title; "": nothing) in `colour`.
struct Drawn {
    std::string title;
    const char* shows = nullptr;
    int blackFrom = -1;
    bool blank = false;
    int height = 60;
    COLORREF colour = kTitleColour;
};

HFONT TitleFont() {
    LOGFONTW font{};
    font.lfHeight = -16;
    font.lfWeight = FW_BOLD;
    std::u16string_view(u"Tahoma").copy(font.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

// The box a text takes at 4,4 in the title's font.
RECT TitleBox(HDC dc, const std::string& text) {
    std::u16string wide = hostwin::FromUtf8(text);
    RECT box{4, 4, kWidth - 4, 4};
    DrawTextExW(dc, wide.data(), -1, &box, kFormat | DT_CALCRECT, nullptr);
    return box;
}

// Draws the picture and answers its manifest line.
std::string Draw(const std::filesystem::path& folder, const std::string& file, const Drawn& drawn) {
    testing_support::DibCanvas canvas(kWidth, drawn.height);
    HFONT font = TitleFont();
    HGDIOBJ before = SelectObject(canvas.dc(), font);
    const RECT manifestBox = TitleBox(canvas.dc(), drawn.title);
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < kWidth; ++x) std::memset(canvas.At(x, y), drawn.blank ? 0 : 0xFF, 4);
    const std::string shows = drawn.shows ? drawn.shows : drawn.title;
    if (!drawn.blank && !shows.empty()) {
        std::u16string wide = hostwin::FromUtf8(shows);
        RECT box = TitleBox(canvas.dc(), shows);
        SetBkMode(canvas.dc(), TRANSPARENT);
        SetTextColor(canvas.dc(), drawn.colour);
        DrawTextExW(canvas.dc(), wide.data(), -1, &box, kFormat, nullptr);
    }
    SelectObject(canvas.dc(), before);
    DeleteObject(font);
    auto picture = raster::Surface::Create(raster::Format::Bgrx32, kWidth, drawn.height);
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < kWidth; ++x) {
            raster::Pixel p = canvas.Pixel(x, y) | 0xFF000000u;
            if (!drawn.blank && y == 40 && x >= 4 && x < 150) p = raster::MakePixel(255, 0, 0, 0);  // the page's body
            if (drawn.blackFrom >= 0 && y >= drawn.blackFrom) p = raster::MakePixel(255, 0, 0, 0);
            picture->SetPixelAt(x, y, p);
        }
    EXPECT_TRUE(raster::WritePng(*picture, (folder / file).string(), raster::PngAlpha::Ignore, nullptr));
    return file + "\tpage\tPage\t" + drawn.title + "\t" + std::to_string(manifestBox.left) + "," +
           std::to_string(manifestBox.top) + "," + std::to_string(manifestBox.right) + "," +
           std::to_string(manifestBox.bottom) + "\t0,0," + std::to_string(kWidth) + ",60\t" + kManifestFont +
           "\t#1F3A80\t" + std::to_string(kFormat) + "\t\t0,0,0,0\t\t\t0\n";
}

class PicturesCheckFolder {
public:
    explicit PicturesCheckFolder(const char* name) : folder_(std::filesystem::path(::testing::TempDir()) / name) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~PicturesCheckFolder() { std::filesystem::remove_all(folder_); }
    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

struct PicturesCase {
    const char* what;
    std::vector<Drawn> pictures;
    const char* fault;  // a text of the one problem expected; null: none
};

class PicturesCheckTest : public ::testing::TestWithParam<PicturesCase> {
protected:
    sim::ScopedMachine machine;
};

TEST_P(PicturesCheckTest, FindsPicturesThatDoNotShowTheirPage) {
    const PicturesCase& c = GetParam();
    {
        HFONT font = TitleFont();
        if (!font) GTEST_SKIP() << "DejaVu fonts are not installed: " << hostwin::LastFontError();
        DeleteObject(font);
    }
    PicturesCheckFolder folder("pictures-check");
    std::string manifest;
    int number = 0;
    for (const Drawn& drawn : c.pictures) manifest += Draw(folder.path(), "0" + std::to_string(++number) + "-Page.png", drawn);
    std::ofstream(folder.path() / "pictures.tsv") << manifest;
    int count = 0;
    const std::vector<std::string> problems = setuptest::CheckPictures(folder.path().string(), count);
    EXPECT_EQ(count, static_cast<int>(c.pictures.size()));
    if (!c.fault) {
        EXPECT_TRUE(problems.empty()) << problems.front();
        return;
    }
    ASSERT_EQ(problems.size(), 1u) << problems.front();
    EXPECT_NE(problems.front().find(c.fault), std::string::npos) << problems.front();
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PicturesCheckTest,
    ::testing::Values(
        PicturesCase{"good", {{"Welcome"}, {"Getting ready"}, {"Welcome"}}, nullptr},
        PicturesCase{"blank", {{"Welcome"}, {"Getting ready", nullptr, -1, true}}, "02-Page.png (page Page): blank"},
        // A window that grew: its new rows are still black.
        PicturesCase{"band", {{"Welcome", nullptr, 50}}, "black from edge to edge from row 50"},
        // A separator line across the window is no band.
        PicturesCase{"separator", {{"Welcome", nullptr, 58}}, nullptr},
        PicturesCase{"untitled", {{"Welcome", ""}}, "its title 'Welcome' is not drawn"},
        // The page before still on the window when the next was pictured.
        PicturesCase{"stale", {{"Welcome"}, {"Getting ready", "Welcome"}}, "02-Page.png (page Page): does not show its title 'Getting ready'"},
        // Another page's picture in the place of a page pictured once in the run.
        PicturesCase{"another page", {{"Name your network", "Choose your router"}}, "does not show its title 'Name your network'"},
        // A longer title that begins with this one: what shows in the box matches, what follows does not.
        PicturesCase{"longer title", {{"Cancel", "Cancel the setup?"}}, "shows more than its title 'Cancel'"},
        // The title in a colour the window did not draw it in.
        PicturesCase{"recoloured", {{"Welcome", nullptr, -1, false, 60, RGB(200, 30, 30)}}, "does not show its title 'Welcome'"},
        // A page that measures taller than the others makes the wizard grow.
        PicturesCase{"resized", {{"Welcome"}, {"Getting ready", nullptr, -1, false, 64}}, "the wizard is 200x64 here but 200x60 in 01-Page.png"}),
    [](const ::testing::TestParamInfo<PicturesCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(PicturesCheck, APictureTheManifestNamesMustBeThereAndEveryPictureMustBeNamed) {
    sim::ScopedMachine machine;
    PicturesCheckFolder folder("pictures-missing");
    std::ofstream(folder.path() / "pictures.tsv")
        << "01-Gone.png\tpage\tGone\tGone\t4,4,24,10\t0,0,40,30\t-16,700,0,0,0,Tahoma\t#1F3A80\t0\t\t0,0,0,0\t\t\t0\n"
        // The manifest's earlier form, without the title's font: the check cannot draw the title.
        << "03-Old.png\tpage\tOld\tOld\t4,4,24,10\t0,0,40,30\n";
    Draw(folder.path(), "02-Stray.png", Drawn{"Stray"});
    int count = 0;
    const std::vector<std::string> problems = setuptest::CheckPictures(folder.path().string(), count);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("manifest line of another form: 03-Old.png"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("01-Gone.png (page Gone): cannot be read"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("02-Stray.png: a picture the manifest does not list"), std::string::npos) << problems[2];
}

// A message box of the stand-in as a run pictures it: its window's pixels, how its frame draws the
// caption and how it draws its message, taken on its own thread while it is open.
struct PicturedBox {
    std::shared_ptr<raster::Surface> pixels;
    hostwin::DrawnText caption, message;
    RECT client{};
};

PicturedBox PictureOpenBox(const char16_t* caption, const char16_t* text) {
    PicturedBox pictured;
    const size_t before = hostwin::MessageBoxes().size();
    std::thread box([&] { MessageBoxW(nullptr, text, caption, MB_OK); });
    HWND window = nullptr;
    for (int i = 0; i < 2000 && !window; ++i) {
        const std::vector<hostwin::MessageBoxRecord> boxes = hostwin::MessageBoxes();
        if (boxes.size() > before && boxes.back().box) window = boxes.back().box;
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(window, nullptr) << "the message box did not open";
    if (window)
        hostwin::RunOnWindowThread(GetWindowThreadProcessId(window, nullptr), window, [&]() -> HRESULT {
            RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            pictured.pixels = hostwin::WindowPixels(window);
            EXPECT_TRUE(hostwin::CaptionText(window, pictured.caption));
            EXPECT_TRUE(hostwin::MessageBoxMessageText(window, pictured.message));
            RECT client{}, frame{};
            GetClientRect(window, &client);
            GetWindowRect(window, &frame);
            POINT origin{0, 0};
            ClientToScreen(window, &origin);
            pictured.client = RECT{origin.x - frame.left, origin.y - frame.top, origin.x - frame.left + client.right,
                                   origin.y - frame.top + client.bottom};
            return S_OK;
        });
    sim::Machine::Current().State<sim::InputStream>().Key(VK_RETURN);
    box.join();
    return pictured;
}

// A manifest field: a box, a font and colour (empty for no text), a text with its line breaks kept.
std::string ManifestBoxField(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

std::string ManifestTextFields(const hostwin::DrawnText& drawn) {
    std::string text;
    for (char c : hostwin::ToUtf8(std::u16string_view(drawn.text))) text += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02X%02X%02X", GetRValue(drawn.colour), GetGValue(drawn.colour), GetBValue(drawn.colour));
    const LOGFONTW& f = drawn.font;
    return text + "\t" + ManifestBoxField(drawn.box) + "\t" + std::to_string(f.lfHeight) + "," + std::to_string(f.lfWeight) + "," +
           std::to_string(f.lfItalic) + "," + std::to_string(f.lfUnderline) + "," + std::to_string(f.lfQuality) + "," +
           hostwin::ToUtf8(std::u16string_view(f.lfFaceName)) + "\t" + colour + "\t" + std::to_string(drawn.format);
}

// The folder holds the picture of `shown` under the manifest line of `named`.
void WriteBoxPicture(const std::filesystem::path& folder, const PicturedBox& named, const PicturedBox& shown) {
    ASSERT_TRUE(shown.pixels);
    ASSERT_TRUE(raster::WritePng(*shown.pixels, (folder / "01-messagebox-Box.png").string(), raster::PngAlpha::Ignore, nullptr));
    // The caption's fields with the client area's box between its box and its font, as the manifest has them.
    std::string caption = ManifestTextFields(named.caption);
    const size_t afterBox = caption.find('\t', caption.find('\t') + 1);
    caption.insert(afterBox, "\t" + ManifestBoxField(named.client));
    std::ofstream(folder / "pictures.tsv") << "01-messagebox-Box.png\tmessagebox\tBox\t" << caption << "\t"
                                           << ManifestTextFields(named.message) << "\n";
}

TEST(PicturesCheckMessageBoxes, AMessageBoxIsToldByItsCaptionAndItsMessage) {
    sim::ScopedMachine machine;
    {
        HFONT font = TitleFont();
        if (!font) GTEST_SKIP() << "DejaVu fonts are not installed: " << hostwin::LastFontError();
        DeleteObject(font);
    }
    // Boxes of one size: their messages' longest lines are the same.
    const PicturedBox box = PictureOpenBox(u"CVR1900", u"The router did not answer.\nTry again in a minute.");
    const PicturedBox otherMessage = PictureOpenBox(u"CVR1900", u"The router did not answer.\nTry again in a moment.");
    const PicturedBox otherCaption = PictureOpenBox(u"Corvane Connect Setup", u"The router did not answer.\nTry again in a minute.");
    const struct {
        const char* what;
        const PicturedBox& shown;
        const char* fault;  // null: none
    } cases[] = {
        {"its own picture", box, nullptr},
        {"a box with the same caption and another message", otherMessage, "does not show its message 'The router did not answer."},
        {"a box with the same message under another caption", otherCaption, "does not show its caption 'CVR1900'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PicturesCheckFolder folder("pictures-message-box");
        WriteBoxPicture(folder.path(), box, c.shown);
        int count = 0;
        const std::vector<std::string> problems = setuptest::CheckPictures(folder.path().string(), count);
        EXPECT_EQ(count, 1);
        if (!c.fault) {
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems.front().find(std::string("01-messagebox-Box.png (messagebox Box): ") + c.fault), std::string::npos)
            << problems.front();
    }
    // A page's picture in a message box's place shows neither text where the box has it.
    PicturesCheckFolder folder("pictures-message-box-page");
    WriteBoxPicture(folder.path(), box, box);
    Draw(folder.path(), "01-messagebox-Box.png", Drawn{"Welcome"});
    int count = 0;
    EXPECT_EQ(setuptest::CheckPictures(folder.path().string(), count).size(), 1u);
}

}  // namespace
