#include "apps/win/linux/EntryPictures.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <filesystem>
#include <mutex>

#include "apps/win/Popup.h"
#include "apps/win/WinSetup.h"
#include "apps/win/linux/PopupEvents.h"
#include "host/raster/Png.h"
#include "host/win/gdi.h"
#include "host/win/messagebox.h"
#include "host/win/messages.h"
#include "host/win/oleacc.apartment.h"
#include "host/win/sync.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "host/win/wide.h"
#include "sui/win/core/Color.h"
#include "sui/win/elements/Text.h"
#include "tools/setup-run/lib/PictureManifest.h"

namespace setupapp {

namespace {

// Calls queued for the UI thread, each run from a thread message of its own: behind whatever the
// thread's queue held when it was queued. A call whose message never comes (the loop ended
// first) stays here unrun.
std::mutex queuedMutex;
std::map<UINT_PTR, std::function<void()>> queued;
UINT_PTR nextQueued = 1;

void RunQueuedCall(HWND, UINT, UINT_PTR id, DWORD) {
    std::function<void()> call;
    {
        std::lock_guard lock(queuedMutex);
        auto found = queued.find(id);
        if (found == queued.end()) return;
        call = std::move(found->second);
        queued.erase(found);
    }
    call();
}

// Queues `call` for the calling thread; false when the thread's queue does not take it.
bool QueueForThisThread(std::function<void()> call) {
    UINT_PTR id;
    {
        std::lock_guard lock(queuedMutex);
        id = nextQueued++;
        queued[id] = std::move(call);
    }
    // A thread message dispatched to the procedure in lParam, as DispatchMessageW does for WM_TIMER.
    if (PostThreadMessageW(GetCurrentThreadId(), WM_TIMER, id, reinterpret_cast<LPARAM>(&RunQueuedCall))) return true;
    std::lock_guard lock(queuedMutex);
    queued.erase(id);
    return false;
}

// A screen rectangle in the coordinates of the window's picture.
RECT InPicture(HWND window, const Rect& screen) {
    RECT frame{};
    GetWindowRect(window, &frame);
    return RECT{screen.left - frame.left, screen.top - frame.top, screen.right - frame.left, screen.bottom - frame.top};
}

// The first text shown under `root`, in tree order (a page's or pop-up's title).
Text* FirstShownText(Element* root) {
    if (!root || root->IsEffectivelyCollapsed() || !root->IsEffectivelyVisible()) return nullptr;
    if (Text* text = root->As<Text>(); text && text->GetText()[0]) return text;
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (Text* text = FirstShownText(root->GetChild(i))) return text;
    return nullptr;
}

// The title's text and how the window draws it: the box its text is drawn in (within the border
// rectangle, moved down where it is placed below the top), the font, the colour and the format.
void DescribeTitle(HWND window, Text& title, WindowPicture& picture) {
    hostwin::DrawnText& drawn = picture.title;
    drawn.text = title.GetText();
    HDC dc = GetDC(window);
    const TextDrawRequest request = title.DrawRequest(dc, 0);
    const TextPlacement placed = PlaceTextInRect(request);
    const RECT border = InPicture(window, title.GetScreenBorderRect());
    drawn.box = RECT{border.left + placed.box.left - request.rect.left, border.top + placed.box.top - request.rect.top,
                     border.right + placed.box.right - request.rect.right,
                     border.bottom + placed.box.bottom - request.rect.bottom};
    if (request.font) GetObjectW(request.font, sizeof drawn.font, &drawn.font);
    drawn.colour = ToColorRef(request.textColor);
    drawn.format = placed.flags;
    if (dc) ReleaseDC(window, dc);
}

// The window's pixels once everything due has been painted, taken on the window's thread.
WindowPicture PaintedPixels(HWND window) {
    WindowPicture picture;
    if (!IsWindow(window)) {
        picture.error = "the window is gone";
        return picture;
    }
    // What is still to be painted (the window and its native fields) is painted now, as the
    // thread's loop would do next.
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    picture.pixels = hostwin::WindowPixels(window);
    if (!picture.pixels) picture.error = "the window has no pixels";
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    picture.client = InPicture(window, Rect(origin.x, origin.y, origin.x + client.right, origin.y + client.bottom));
    return picture;
}

// A layout still due goes first: the picture is queued again behind it (the layout's own message
// is already queued). A wizard that never stops laying out is not pictured.
constexpr int kLayoutRounds = 64;

void PictureWizardRound(WinSetup* wizard, HWND window, int32_t page, std::string popup,
                        std::function<void(WindowPicture)> done, int round) {
    WindowPicture picture;
    if (!IsWindow(window)) {
        // As the cancelled run's last page, which the run's end closes before the loop paints it.
        picture.replaced = true;
        picture.error = "the wizard closed before it painted it";
        return done(std::move(picture));
    }
    if (wizard->IsLayoutPending() && round < kLayoutRounds) {
        auto again = [=]() { PictureWizardRound(wizard, window, page, popup, done, round + 1); };
        if (QueueForThisThread(again)) return;
    }
    Popup* shown = wizard->GetShownPopup();
    const std::string shownFile = shown ? hostwin::ToUtf8(std::u16string_view(shown->GetMarkupFile())) : std::string();
    Element* subject = nullptr;
    if (wizard->IsLayoutPending()) {
        picture.error = "the wizard kept laying itself out";
    } else if (page >= 0 && (wizard->SableWizard::GetCurrentPageIndex() != page || shown)) {
        picture.replaced = true;
        picture.error = "the wizard showed something else before it painted it";
    } else if (page < 0 && shownFile != popup) {
        picture.replaced = true;
        picture.error = "the pop-up went before it was painted";
    } else {
        subject = page >= 0 ? wizard->GetPage(page) : shown;
        if (!subject) picture.error = "the wizard has no such page";
    }
    if (!picture.error.empty()) return done(std::move(picture));
    picture = PaintedPixels(window);
    if (Text* title = FirstShownText(subject)) DescribeTitle(window, *title, picture);
    done(std::move(picture));
}

std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A manifest field holds no tab or line break: a text keeps them as \t and \n (and a backslash as
// \\), so that a check draws it as the window did.
std::string FieldText(const std::string& text) {
    std::string field;
    for (char c : text) {
        if (c == '\\') field += "\\\\";
        else if (c == '\t') field += "\\t";
        else if (c == '\n') field += "\\n";
        else if (c == '\r') field += "\\r";
        else field += c;
    }
    return field;
}

// A drawn text's fields: text, box (the title's also the client area's), font, colour and format;
// font and colour empty for a text that is not there.
std::string DrawnTextFields(const hostwin::DrawnText& drawn, const RECT* client) {
    const std::string text = hostwin::ToUtf8(std::u16string_view(drawn.text));
    std::string fields = FieldText(text) + '\t' + RectText(drawn.box) + '\t';
    if (client) fields += RectText(*client) + '\t';
    if (!text.empty()) {
        const LOGFONTW& f = drawn.font;
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", GetRValue(drawn.colour), GetGValue(drawn.colour),
                      GetBValue(drawn.colour));
        // The face may hold anything but a tab or a line break.
        std::string face = hostwin::ToUtf8(std::u16string_view(f.lfFaceName));
        std::replace_if(face.begin(), face.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
        fields += std::to_string(f.lfHeight) + "," + std::to_string(f.lfWeight) + "," + std::to_string(f.lfItalic) + "," +
                  std::to_string(f.lfUnderline) + "," + std::to_string(f.lfQuality) + "," + face + '\t' + colour;
    } else {
        fields += '\t';
    }
    return fields + '\t' + std::to_string(drawn.format);
}

}  // namespace

void PictureWizardWhenPainted(WinSetup& wizard, int32_t page, const std::string& popup,
                              std::function<void(WindowPicture)> done) {
    WinSetup* self = &wizard;
    HWND window = wizard.GetHwnd();
    if (!QueueForThisThread([=]() { PictureWizardRound(self, window, page, popup, done, 0); })) {
        WindowPicture picture;
        picture.error = "the UI thread's queue took no picture";
        done(std::move(picture));
    }
}

WindowPicture PictureMessageBox(HWND box) {
    WindowPicture picture;
    picture.error = "the message box closed before it was painted";
    hostwin::RunOnWindowThread(GetWindowThreadProcessId(box, nullptr), box, [&]() -> HRESULT {
        picture = PaintedPixels(box);
        // A message box is told by its own caption and message, as its frame and it draw them.
        if (!hostwin::CaptionText(box, picture.title)) picture.title = {};
        if (!hostwin::MessageBoxMessageText(box, picture.body)) picture.body = {};
        return S_OK;
    });
    return picture;
}

PictureFolder::PictureFolder(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) return;
    std::filesystem::create_directories(folder_);
    manifest_.open((std::filesystem::path(folder_) / kPictureManifest).string(), std::ios::trunc);
}

std::string PictureFolder::Write(const std::string& kind, const std::string& name, const WindowPicture& picture,
                                 std::string& error) {
    if (!picture.pixels) {
        error = picture.error.empty() ? "no picture" : picture.error;
        return {};
    }
    char number[16];
    std::snprintf(number, sizeof number, "%02d-", ++written_);
    const std::string file = number + (kind == "page" ? "" : kind + "-") + PictureNamePart(name) + ".png";
    const std::string path = (std::filesystem::path(folder_) / file).string();
    error = setuprun::WriteFolderPicture(folder_, file, [&](const std::string& written) {
        return raster::WritePng(*picture.pixels, written, raster::PngAlpha::Ignore, nullptr);
    });
    if (!error.empty()) return {};
    manifest_ << file << '\t' << kind << '\t' << FieldText(name) << '\t' << DrawnTextFields(picture.title, &picture.client)
              << '\t' << DrawnTextFields(picture.body, nullptr) << '\n'
              << std::flush;
    return path;
}

}  // namespace setupapp
