#include "tests/apps/win/linux/PicturesCheck.h"

#include <filesystem>
#include <set>
#include <utility>

#include "host/raster/Png.h"
#include "tests/apps/win/linux/PicturesTitle.h"

namespace setuptest {

namespace {

bool Inside(const PictureBox& box, const raster::Surface& s) {
    return !box.Empty() && box.left >= 0 && box.top >= 0 && box.right <= s.width() && box.bottom <= s.height();
}

// More than one colour inside the box.
bool HasInk(const raster::Surface& s, const PictureBox& box) {
    const raster::Pixel first = RgbAt(s, box.left, box.top);
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (RgbAt(s, x, y) != first) return true;
    return false;
}

// The first of kBandRows rows in a row of the box that are black from edge to edge (a part of the
// window never painted: the window's own surface starts black); -1 when none. A line drawn
// across the window (a separator) is thinner.
constexpr int kBandRows = 4;

int BlackBand(const raster::Surface& s, const PictureBox& box) {
    int run = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        bool black = true;
        for (int x = box.left; x < box.right && black; ++x) black = RgbAt(s, x, y) == 0;
        run = black ? run + 1 : 0;
        if (run == kBandRows) return y - kBandRows + 1;
    }
    return -1;
}

// A text the manifest gives is there to be compared: drawn where the picture has ink.
bool Comparable(const PictureText& text, const raster::Surface& picture) {
    return !text.text.empty() && Inside(text.box, picture) && HasInk(picture, text.box);
}

}  // namespace

std::string PictureFault(const PictureEntry& entry, const raster::Surface& picture) {
    if (!Inside(entry.client, picture)) return "its client area lies outside the picture";
    if (!HasInk(picture, entry.client)) return "blank";
    if (int y = BlackBand(picture, entry.client); y >= 0)
        return "black from edge to edge from row " + std::to_string(y) + " (not painted)";
    if (entry.kind == "messagebox") {
        // A message box is told by its caption and its message, the two texts it shows.
        for (const auto& [what, text] : {std::pair{"caption", &entry.title}, std::pair{"message", &entry.body}}) {
            if (!Comparable(*text, picture))
                return std::string("its ") + what + " '" + text->text + "' is not drawn where the box had it";
            if (std::string fault = TextFault(what, *text, entry.client, picture, false); !fault.empty()) return fault;
        }
        return {};
    }
    if (!Comparable(entry.title, picture))
        return "its title '" + entry.title.text + "' is not drawn where the window had it";
    return TextFault("title", entry.title, entry.client, picture, true);
}

std::vector<std::string> CheckPictures(const std::string& folder, int& count) {
    std::vector<std::string> problems;
    const std::vector<PictureEntry> entries = ReadManifest(folder, problems);
    count = static_cast<int>(entries.size());
    if (entries.empty() && !problems.empty() && problems.front().rfind("no manifest", 0) == 0) return problems;
    std::set<std::string> listed;
    std::string firstSize, firstSized;
    for (const PictureEntry& entry : entries) {
        listed.insert(entry.file);
        std::string error;
        std::shared_ptr<raster::Surface> picture = raster::ReadPng((std::filesystem::path(folder) / entry.file).string(), &error);
        if (!picture) {
            problems.push_back(entry.What() + ": cannot be read: " + error);
            continue;
        }
        if (std::string fault = PictureFault(entry, *picture); !fault.empty()) {
            problems.push_back(entry.What() + ": " + fault);
            continue;
        }
        if (entry.kind == "messagebox") continue;
        // Every page measures one size, so the wizard keeps one size from page to page.
        const std::string size = std::to_string(picture->width()) + "x" + std::to_string(picture->height());
        if (firstSize.empty()) firstSize = size, firstSized = entry.file;
        if (size != firstSize) problems.push_back(entry.What() + ": the wizard is " + size + " here but " + firstSize + " in " + firstSized);
    }
    for (const auto& file : std::filesystem::directory_iterator(folder))
        if (file.path().extension() == ".png" && !listed.count(file.path().filename().string()))
            problems.push_back(file.path().filename().string() + ": a picture the manifest does not list");
    if (count == 0) problems.push_back("no pictures in " + folder);
    return problems;
}

}  // namespace setuptest
