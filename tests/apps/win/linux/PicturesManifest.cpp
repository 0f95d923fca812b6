// The manifest of a run's pictures, "pictures.tsv": one line a picture, its fields separated by
// tabs (see apps/win/linux/EntryPictures.h); a picture is a file of the folder itself.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/apps/win/linux/PicturesCheck.h"

namespace setuptest {

namespace {

// file, kind, name; the title's text, box, the client area's box, font, colour, format; the body's
// text, box, font, colour, format.
constexpr size_t kFields = 14;

std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) fields.push_back(field);
    // A line ending in a separator has an empty last field.
    if (!line.empty() && line.back() == separator) fields.emplace_back();
    return fields;
}

bool ParseBox(const std::string& text, PictureBox& box) {
    char a = 0, b = 0, c = 0;
    std::istringstream in(text);
    return in >> box.left >> a >> box.top >> b >> box.right >> c >> box.bottom && a == ',' && b == ',' && c == ',' &&
           (in >> std::ws).eof();
}

bool ParseNumber(const std::string& text, int& value) {
    std::istringstream in(text);
    return in >> value && (in >> std::ws).eof();
}

// height,weight,italic,underline,quality,face (the face may hold commas); empty: no text.
bool ParseFont(const std::string& text, TextFont& font) {
    if (text.empty()) return true;
    std::vector<std::string> parts = Split(text, ',');
    if (parts.size() < 6) return false;
    for (size_t i = 6; i < parts.size(); ++i) parts[5] += "," + parts[i];
    font.face = parts[5];
    return ParseNumber(parts[0], font.height) && ParseNumber(parts[1], font.weight) && ParseNumber(parts[2], font.italic) &&
           ParseNumber(parts[3], font.underline) && ParseNumber(parts[4], font.quality);
}

// #RRGGBB; empty: no text.
bool ParseColour(const std::string& text, uint32_t& colour) {
    if (text.empty()) return true;
    if (text.size() != 7 || text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return false;
    colour = static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
    return true;
}

bool ParseFormat(const std::string& text, unsigned& format) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return false;
    format = static_cast<unsigned>(std::stoul(text));
    return true;
}

// A text field as the entry wrote it, its \t, \n, \r and \\ turned back; false for another escape.
bool ParseText(const std::string& field, std::string& text) {
    text.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            text += field[i];
            continue;
        }
        if (++i == field.size()) return false;
        switch (field[i]) {
        case '\\': text += '\\'; break;
        case 't': text += '\t'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        default: return false;
        }
    }
    return true;
}

// The text's fields from `at` on: text, box, font, colour, format (the title's box is followed by
// the client area's, which the caller reads).
bool ParseDrawnText(const std::vector<std::string>& fields, size_t at, bool withClient, PictureText& text, PictureBox* client) {
    const size_t font = at + (withClient ? 3 : 2);
    return ParseText(fields[at], text.text) && ParseBox(fields[at + 1], text.box) &&
           (!withClient || ParseBox(fields[at + 2], *client)) && ParseFont(fields[font], text.font) &&
           ParseColour(fields[font + 1], text.colour) && ParseFormat(fields[font + 2], text.format) &&
           text.text.empty() == text.font.face.empty();
}

}  // namespace

std::vector<PictureEntry> ReadManifest(const std::string& folder, std::vector<std::string>& problems) {
    std::vector<PictureEntry> entries;
    std::ifstream manifest(std::filesystem::path(folder) / "pictures.tsv");
    if (!manifest) {
        problems.push_back("no manifest pictures.tsv in " + folder);
        return entries;
    }
    std::string line;
    while (std::getline(manifest, line)) {
        const std::vector<std::string> fields = Split(line, '\t');
        PictureEntry entry;
        if (fields.size() != kFields || fields[0].empty() || fields[0].find('/') != std::string::npos ||
            !ParseText(fields[2], entry.name) || !ParseDrawnText(fields, 3, true, entry.title, &entry.client) ||
            !ParseDrawnText(fields, 9, false, entry.body, nullptr)) {
            problems.push_back("manifest line of another form: " + line);
            continue;
        }
        entry.file = fields[0], entry.kind = fields[1];
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace setuptest
