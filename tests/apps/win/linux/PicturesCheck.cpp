#include "tests/apps/win/linux/PicturesCheck.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "host/raster/Png.h"

namespace setuptest {

namespace {

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

struct Row {
    std::string file, kind, name, title;
    Box titleBox, client;
};

bool ParseBox(const std::string& text, Box& box) {
    char comma;
    std::istringstream in(text);
    return static_cast<bool>(in >> box.left >> comma >> box.top >> comma >> box.right >> comma >> box.bottom);
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

raster::Pixel Rgb(const raster::Surface& s, int x, int y) { return s.PixelAt(x, y) & 0x00FFFFFFu; }

bool Inside(const Box& box, const raster::Surface& s) {
    return !box.Empty() && box.left >= 0 && box.top >= 0 && box.right <= s.width() && box.bottom <= s.height();
}

// More than one colour inside the box.
bool HasInk(const raster::Surface& s, const Box& box) {
    const raster::Pixel first = Rgb(s, box.left, box.top);
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (Rgb(s, x, y) != first) return true;
    return false;
}

// The first of kBandRows rows in a row of the box that are black from edge to edge (a part of the
// window never painted: the window's own surface starts black); -1 when none. A line drawn
// across the window (a separator) is thinner.
constexpr int kBandRows = 4;

int BlackBand(const raster::Surface& s, const Box& box) {
    int run = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        bool black = true;
        for (int x = box.left; x < box.right && black; ++x) black = Rgb(s, x, y) == 0;
        run = black ? run + 1 : 0;
        if (run == kBandRows) return y - kBandRows + 1;
    }
    return -1;
}

std::string Pixels(const raster::Surface& s, const Box& box) {
    std::string bytes = std::to_string(box.right - box.left) + "x" + std::to_string(box.bottom - box.top) + ":";
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const raster::Pixel p = Rgb(s, x, y);
            bytes.append(reinterpret_cast<const char*>(&p), 3);
        }
    return bytes;
}

}  // namespace

std::vector<std::string> CheckPictures(const std::string& folder, int& count) {
    std::vector<std::string> problems;
    count = 0;
    std::ifstream manifest(std::filesystem::path(folder) / "pictures.tsv");
    if (!manifest) return {"no manifest pictures.tsv in " + folder};
    std::set<std::string> listed;
    std::map<std::string, std::pair<std::string, std::string>> titlePixels;  // title -> (its pixels, first file)
    std::map<std::string, std::string> titleOfPixels;                        // pixels -> title
    std::string firstSize, firstSized;
    std::string line;
    while (std::getline(manifest, line)) {
        const std::vector<std::string> fields = Split(line);
        Row row;
        if (fields.size() != 6 || !ParseBox(fields[4], row.titleBox) || !ParseBox(fields[5], row.client)) {
            problems.push_back("manifest line of another form: " + line);
            continue;
        }
        row.file = fields[0], row.kind = fields[1], row.name = fields[2], row.title = fields[3];
        listed.insert(row.file);
        ++count;
        const std::string what = row.file + " (" + row.kind + " " + row.name + ")";
        std::string error;
        std::shared_ptr<raster::Surface> picture = raster::ReadPng((std::filesystem::path(folder) / row.file).string(), &error);
        if (!picture) {
            problems.push_back(what + ": cannot be read: " + error);
            continue;
        }
        if (!Inside(row.client, *picture)) {
            problems.push_back(what + ": its client area lies outside the picture");
            continue;
        }
        if (!HasInk(*picture, row.client)) {
            problems.push_back(what + ": blank");
            continue;
        }
        if (int y = BlackBand(*picture, row.client); y >= 0) {
            problems.push_back(what + ": black from edge to edge from row " + std::to_string(y) + " (not painted)");
            continue;
        }
        if (row.kind == "messagebox") continue;
        // Every page measures one size, so the wizard keeps one size from page to page.
        const std::string size = std::to_string(picture->width()) + "x" + std::to_string(picture->height());
        if (firstSize.empty()) firstSize = size, firstSized = row.file;
        if (size != firstSize) {
            problems.push_back(what + ": the wizard is " + size + " here but " + firstSize + " in " + firstSized);
            continue;
        }
        if (row.title.empty() || !Inside(row.titleBox, *picture) || !HasInk(*picture, row.titleBox)) {
            problems.push_back(what + ": its title '" + row.title + "' is not drawn where the window had it");
            continue;
        }
        const std::string pixels = Pixels(*picture, row.titleBox);
        auto same = titlePixels.find(row.title);
        if (same != titlePixels.end() && same->second.first != pixels) {
            problems.push_back(what + ": its title '" + row.title + "' is drawn otherwise than in " + same->second.second);
            continue;
        }
        auto other = titleOfPixels.find(pixels);
        if (other != titleOfPixels.end() && other->second != row.title) {
            problems.push_back(what + ": shows the title '" + other->second + "' where '" + row.title + "' belongs");
            continue;
        }
        titlePixels.emplace(row.title, std::make_pair(pixels, row.file));
        titleOfPixels.emplace(pixels, row.title);
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".png" && !listed.count(entry.path().filename().string()))
            problems.push_back(entry.path().filename().string() + ": a picture the manifest does not list");
    if (count == 0) problems.push_back("no pictures in " + folder);
    return problems;
}

}  // namespace setuptest
