/*
 * Parses an executable image's bytes far enough to list its resources. It checks the MZ header and
 * PE signature, then uses the optional header's magic to find the data directories and the
 * resource directory's address. That address is mapped to a file offset through the section table,
 * and the three-level tree is walked recursively to collect every leaf. KeyOf turns a caller's
 * argument into the same upper-cased key shape, so the two can be compared directly.
 */
#include "host/win/peimage.h"

#include <algorithm>

#include "host/win/wide.h"

namespace hostwin {

namespace {

class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    // Checked without overflow by comparing `count` with the room left. With size 100, at 98 and
    // count 4: 4 > 2, so false.
    bool Has(size_t at, size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
    // Little-endian: bytes 0x34, 0x12 read as 0x1234.
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(Byte(at) | (Byte(at + 1) << 8)); }
    uint32_t U32(size_t at) const { return U16(at) | (static_cast<uint32_t>(U16(at + 2)) << 16); }

private:
    uint32_t Byte(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
    const std::string& bytes_;
};

// Only ASCII letters are folded; other characters stay as given.
char16_t PeimageUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Depth of the tree: type, name, language.
constexpr int kLevels = 3;

}  // namespace

ResourceKey KeyOf(LPCWSTR typeOrName) {
    ResourceKey key;
    auto value = reinterpret_cast<uintptr_t>(typeOrName);
    // Pointer values up to 0xFFFF are MAKEINTRESOURCEW numbers, not text.
    if (value <= 0xFFFF) {
        key.id = static_cast<uint16_t>(value);
        return key;
    }
    std::u16string_view text = WideView(typeOrName);
    // "#12" becomes id 12. A lone "#" and anything with a non-digit fall through to a name.
    if (text.size() > 1 && text[0] == u'#') {
        uint32_t number = 0;
        bool digits = true;
        for (char16_t c : text.substr(1)) {
            // Once `digits` is false it stays false, so a later overflow of `number` is harmless.
            // "#70000" keeps digits true but fails the range check below and becomes a name.
            digits = digits && c >= u'0' && c <= u'9' && number < 0x10000;
            number = number * 10 + (c - u'0');
        }
        if (digits && number <= 0xFFFF) {
            key.id = static_cast<uint16_t>(number);
            return key;
        }
    }
    for (char16_t c : text) key.name.push_back(PeimageUpper(c));
    return key;
}

std::optional<std::vector<ImageResource>> ImageResources(const std::string& image, DWORD& error) {
    Reader r(image);
    error = ERROR_BAD_EXE_FORMAT;
    // 64 bytes cover the DOS header, whose offset 0x3C holds the PE header's position.
    if (!r.Has(0, 64) || image[0] != 'M' || image[1] != 'Z') return std::nullopt;
    uint32_t pe = r.U32(0x3C);
    // The 4-byte signature plus the 20-byte file header, which holds the section count at +6 and
    // the optional header size at +20.
    if (!r.Has(pe, 24) || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return std::nullopt;
    uint16_t sections = r.U16(pe + 6);
    uint16_t optionalSize = r.U16(pe + 20);
    size_t optional = pe + 24;
    if (!r.Has(optional, optionalSize) || optionalSize < 2) return std::nullopt;
    uint16_t magic = r.U16(optional);
    // The data directory count sits at 108 in a PE32+ optional header and at 92 in a PE32 one. Any
    // other magic is not an image.
    size_t countAt = magic == 0x20B ? 108 : magic == 0x10B ? 92 : 0;
    if (!countAt || optionalSize < countAt + 4) return std::nullopt;
    uint32_t directories = r.U32(optional + countAt);
    // From here on the bytes are an image, so failures report missing resource data instead.
    error = ERROR_RESOURCE_DATA_NOT_FOUND;
    // Each directory entry is 8 bytes and the resource directory is the third, so its address is
    // at countAt + 4 + 16.
    if (directories < 3 || optionalSize < countAt + 4 + 3 * 8) return std::nullopt;
    uint32_t resourceRva = r.U32(optional + countAt + 4 + 2 * 8);
    if (!resourceRva) return std::nullopt;

    // Image addresses to file offsets through the section table.
    size_t table = optional + optionalSize;
    // Section headers are 40 bytes: virtual size at 8, address at 12, raw size at 16, raw offset
    // at 20. Example: address 0x1000 and raw offset 0x400 map rva 0x1010 to 0x410. The whole range
    // must still lie inside the raw data.
    auto toOffset = [&](uint32_t rva, uint32_t length) -> std::optional<size_t> {
        for (uint16_t i = 0; i < sections; ++i) {
            size_t s = table + i * 40u;
            if (!r.Has(s, 40)) return std::nullopt;
            uint32_t address = r.U32(s + 12), rawSize = r.U32(s + 16), raw = r.U32(s + 20);
            uint32_t virtualSize = std::max(r.U32(s + 8), rawSize);
            if (rva >= address && rva - address < virtualSize) {
                size_t offset = raw + static_cast<size_t>(rva - address);
                // The sum is taken in 64 bits so a huge length cannot wrap past the check.
                if (rva - address + static_cast<uint64_t>(length) > rawSize || !r.Has(offset, length)) return std::nullopt;
                return offset;
            }
        }
        return std::nullopt;
    };
    // 16 bytes is the size of a directory header.
    auto root = toOffset(resourceRva, 16);
    if (!root) return std::nullopt;

    std::vector<ImageResource> found;
    ImageResource path;
    // A tree of three levels; each directory is visited once per path, so a tree whose entries point
    // back up cannot loop (the depth is fixed) and the work is bounded by the entries read.
    size_t budget = 65536;
    // Any malformed spot sets this and unwinds the whole walk, so a partly read tree is never
    // returned.
    bool broken = false;
    auto walk = [&](auto& self, size_t directory, int level) -> void {
        if (broken) return;
        if (!r.Has(directory, 16)) {
            broken = true;
            return;
        }
        // Named entries (count at +12) and id entries (count at +14) follow the header together, 8
        // bytes each.
        uint32_t entries = static_cast<uint32_t>(r.U16(directory + 12)) + r.U16(directory + 14);
        for (uint32_t i = 0; i < entries && !broken; ++i) {
            if (budget-- == 0) {
                broken = true;
                return;
            }
            size_t entry = directory + 16 + i * 8u;
            if (!r.Has(entry, 8)) {
                broken = true;
                return;
            }
            uint32_t nameField = r.U32(entry), target = r.U32(entry + 4);
            ResourceKey key;
            // A set high bit makes the field an offset from the tree's root to a length-prefixed
            // UTF-16 name.
            if (nameField & 0x80000000u) {
                size_t at = *root + (nameField & 0x7FFFFFFFu);
                if (!r.Has(at, 2) || !r.Has(at + 2, r.U16(at) * 2u)) {
                    broken = true;
                    return;
                }
                for (uint16_t k = 0; k < r.U16(at); ++k) key.name.push_back(PeimageUpper(static_cast<char16_t>(r.U16(at + 2 + 2u * k))));
            } else {
                key.id = static_cast<uint16_t>(nameField);
            }
            bool subdirectory = (target & 0x80000000u) != 0;
            // Levels 0 and 1 must point to subdirectories and level 2 to data entries; any other
            // mix is a broken tree.
            if (subdirectory != (level < kLevels - 1)) {
                broken = true;
                return;
            }
            size_t next = *root + (target & 0x7FFFFFFFu);
            // `path` is reused for the whole walk: type and name are overwritten on the way down,
            // and each leaf pushes a copy.
            if (level == 0) path.type = key;
            if (level == 1) path.name = key;
            if (level < kLevels - 1) {
                self(self, next, level + 1);
                continue;
            }
            // A named language has no number and is recorded as 0.
            path.language = key.id.value_or(0);
            if (!r.Has(next, 16)) {
                broken = true;
                return;
            }
            // The data entry holds an image address and a size, not an offset from the root, so it
            // is mapped through the sections again.
            uint32_t dataRva = r.U32(next), dataSize = r.U32(next + 4);
            auto data = toOffset(dataRva, dataSize);
            if (!data) {
                broken = true;
                return;
            }
            path.offset = *data;
            path.size = dataSize;
            found.push_back(path);
        }
    };
    walk(walk, *root, 0);
    if (broken) return std::nullopt;
    error = ERROR_SUCCESS;
    return found;
}

}  // namespace hostwin
