#pragma once
// Pictures of what the person sees (--pages). A page or pop-up is pictured on the UI thread by a
// call queued behind everything the wizard had queued when it showed it (its layout among them):
// when the call runs, the wizard has dealt with what showed the page, the call lays out and
// paints what is still due, and copies the window's pixels at once, before the UI thread can show
// anything else. A message box is pictured the same way from its own modal loop. With the
// pixels the picture keeps what it shows as the window says it at that moment: a page's or
// pop-up's first text (its title), a message box's caption and its message, each with how it is
// drawn (font, colour, DrawTextExW format) and where it lies in the picture, and where the
// window's client area lies; the manifest beside the pictures lists them, so that a check can
// draw those texts itself and tell a picture shows what it is named after.
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "host/raster/Surface.h"
#include "host/win/gdi.text.h"
#include "host/win/types.h"
#include "host/win/user.screen.h"

class WinSetup;

namespace setupapp {

struct WindowPicture {
    std::shared_ptr<raster::Surface> pixels;  // null when it could not be taken (error says why)
    std::string error;
    // Nothing to picture: what was shown was replaced, or the wizard closed, before the window
    // painted it (as the initial page is replaced by the licence page in the same turn), so nobody
    // saw it.
    bool replaced = false;
    // The first text of the page or pop-up (its title), or the message box's caption; empty text
    // when there is none.
    hostwin::DrawnText title;
    hostwin::DrawnText body;  // a message box's message; empty text for a page or pop-up
    RECT client{};  // where the window's client area lies in the picture
};

// On the UI thread, as the wizard shows page `page` (or, for -1, the pop-up of markup `popup`):
// queues the picture, which `done` receives on the UI thread once taken or found impossible.
void PictureWizardWhenPainted(WinSetup& wizard, int32_t page, const std::string& popup,
                              std::function<void(WindowPicture)> done);

// From another thread: the picture of the open message box, taken from its own loop.
WindowPicture PictureMessageBox(HWND box);

constexpr const char* kPictureManifest = "pictures.tsv";

// The folder of pictures: NN-[kind-]name.png in the order written, and the manifest
// "pictures.tsv", one line per picture, written as soon as the picture is (so that it names only
// what this run wrote, also when the run ends early: the next run removes exactly those pictures,
// tools/setup-run/lib/OutputFolder.h). Its fields are separated by tabs: file, kind (page, popup,
// messagebox), name, then the title (title, its box, the client area's box), its font, colour and
// format, then the body's text, box, font, colour and format. A box is left,top,right,bottom in
// the picture; a font height,weight,italic,underline,quality,face (the LOGFONTW's fields); a colour
// #RRGGBB; a format the DrawTextExW format (decimal). A text keeps its line breaks, tabs and
// backslashes as \n, \t and \\. A text that is not there (a page's body, a title-less picture)
// leaves its text, font and colour empty.
class PictureFolder {
public:
    explicit PictureFolder(std::string folder);
    bool Enabled() const { return !folder_.empty(); }
    // The path written; empty with `error` when it could not be.
    std::string Write(const std::string& kind, const std::string& name, const WindowPicture& picture, std::string& error);

private:
    std::string folder_;
    std::ofstream manifest_;
    int written_ = 0;
};

}  // namespace setupapp
