// Icons of module resources: a group (RT_GROUP_ICON) lists the sizes and depths of one icon, each
// image an RT_ICON resource of its own. The group is outside input like an .ico file's directory:
// its entries are checked against the resource's size.
#include <algorithm>
#include <cstdlib>

#include "host/win/cursors.h"
#include "host/win/resources.h"

namespace hostwin {

namespace {

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct GroupEntry {
    int width, height, bits;
    uint16_t id;
};

std::span<const uint8_t> ResourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name) {
    HRSRC found = FindResourceExW(module, type, name, 0);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    return std::span(static_cast<const uint8_t*>(data), SizeofResource(module, found));
}

// An .ico file of one image, so that the file reader decodes the resource's image.
std::vector<uint8_t> OneImageIconFile(const GroupEntry& entry, std::span<const uint8_t> image) {
    std::vector<uint8_t> file{0, 0, 1, 0, 1, 0};
    auto put16 = [&](uint32_t v) { file.insert(file.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    file.push_back(static_cast<uint8_t>(entry.width & 0xFF));
    file.push_back(static_cast<uint8_t>(entry.height & 0xFF));
    file.insert(file.end(), {0, 0});
    put16(1), put16(static_cast<uint32_t>(entry.bits));
    put32(static_cast<uint32_t>(image.size()));
    put32(22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

}  // namespace

std::vector<IconImage> ReadGroupIcon(HMODULE module, LPCWSTR name, int width, int height, bool vgaColours,
                                     std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::vector<IconImage>{};
    };
    std::span<const uint8_t> group = ResourceBytes(module, RT_GROUP_ICON, name);
    if (group.empty()) return fail("no such icon group");
    if (group.size() < 6 || Word(group.data()) != 0 || Word(group.data() + 2) != 1) return fail("not an icon group");
    const size_t count = Word(group.data() + 4);
    if (count == 0 || 6 + count * 14 > group.size()) return fail("icon group cut short");
    std::vector<GroupEntry> entries;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = group.data() + 6 + i * 14;
        entries.push_back({e[0] ? e[0] : 256, e[1] ? e[1] : 256, Word(e + 6), Word(e + 12)});
    }
    // The nearest size first (no size asked: the group's first entry's); among equally near ones
    // the deepest colours, or with VGA colours the deepest of at most 16 colours before the rest.
    const int wantWidth = width > 0 ? width : entries.front().width;
    const int wantHeight = height > 0 ? height : entries.front().height;
    auto distance = [&](const GroupEntry& e) { return std::abs(e.width - wantWidth) + std::abs(e.height - wantHeight); };
    auto depthRank = [&](const GroupEntry& e) { return vgaColours && e.bits > 4 ? e.bits - 1000 : e.bits; };
    std::stable_sort(entries.begin(), entries.end(), [&](const GroupEntry& a, const GroupEntry& b) {
        if (distance(a) != distance(b)) return distance(a) < distance(b);
        return depthRank(a) > depthRank(b);
    });
    std::string last = "no usable image in the icon group";
    for (const GroupEntry& entry : entries) {
        std::span<const uint8_t> image = ResourceBytes(module, RT_ICON, MAKEINTRESOURCEW(entry.id));
        if (image.empty()) continue;
        std::vector<uint8_t> file = OneImageIconFile(entry, image);
        std::vector<IconImage> read = ReadIconFile(file, 0, 0, &last);
        if (!read.empty()) return read;
    }
    return fail(last.c_str());
}

}  // namespace hostwin
