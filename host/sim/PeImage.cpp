/*
 * Builds, in memory, the bytes of small Windows executables and of the resource blocks they carry.
 * MakeVersionResource nests length-prefixed nodes from Node and StringNode into a version block.
 * MakeExecutableImage writes the DOS, COFF and optional headers into a 0x200-byte header and, when
 * it is given resources, appends one section built by ResourceSection. ResourceSection sorts the
 * entries, groups them into a type, name and language tree, computes every offset in one pass,
 * then fills a zero buffer of exactly that size. Every multi-byte value goes out little-endian
 * through the Put and Append helpers.
 */
#include "host/sim/PeImage.h"

#include <algorithm>
#include <vector>

namespace sim {

namespace {

// Overwrites two bytes that must already exist: it uses operator[] and never grows the string, so
// at + 1 must be below out.size().
void Put16(std::string& out, size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Grows the string low byte first, so 0x0409 appends 0x09 and then 0x04.
void Append16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void Append32(std::string& out, uint32_t v) {
    Append16(out, static_cast<uint16_t>(v & 0xFFFF));
    Append16(out, static_cast<uint16_t>(v >> 16));
}

// Pads relative to this string's own start, so a node's inner alignment holds only once the node
// itself sits on a 4-byte boundary. Node makes sure of that for each child.
void Align4(std::string& out) {
    while (out.size() % 4) out.push_back('\0');
}

// ASCII text as UTF-16 little-endian units with a terminating NUL.
void AppendWide(std::string& out, const std::string& text) {
    // Each byte becomes one 16-bit unit with a zero high byte, so a byte above 0x7F maps to
    // U+0080..U+00FF and is not decoded as multi-byte text.
    for (unsigned char c : text) Append16(out, c);
    Append16(out, 0);
}

// One node of the version block tree: length, value length, type, key, value, children.
std::string Node(const std::string& key, const std::string& value, uint16_t valueLength, bool text,
                 const std::vector<std::string>& children) {
    // The six zero bytes reserve the length, value length and type fields, which are filled in at
    // the end once the size is known.
    std::string out(6, '\0');
    AppendWide(out, key);
    Align4(out);
    out += value;
    Align4(out);
    for (const std::string& child : children) {
        Align4(out);
        out += child;
    }
    // The length covers the padding after the value but none after the last child. "Translation"
    // with a 4-byte value gives 6 + 24 = 30, padded to 32, plus 4, so 36.
    Put16(out, 0, static_cast<uint16_t>(out.size()));
    // The caller picks the unit: characters for text values, bytes for binary ones (fixed.size(),
    // or 4 for the translation pair).
    Put16(out, 2, valueLength);
    Put16(out, 4, text ? 1 : 0);
    return out;
}

std::string StringNode(const std::string& key, const std::string& value) {
    std::string wide;
    AppendWide(wide, value);
    // Counts characters including the NUL, not bytes: "1.0" gives 4 while its value occupies 8
    // bytes.
    return Node(key, wide, static_cast<uint16_t>(value.size() + 1), true, {});
}

}  // namespace

std::string MakeVersionResource(const FileVersionNumbers& v, const std::map<std::string, std::string>& strings) {
    std::string fixed;
    // The fixed block is 13 dwords, 52 bytes, and it becomes the root node's binary value.
    Append32(fixed, 0xFEEF04BD);  // signature
    Append32(fixed, 0x00010000);  // structure version
    Append32(fixed, (uint32_t{v.major} << 16) | v.minor);
    Append32(fixed, (uint32_t{v.build} << 16) | v.revision);
    Append32(fixed, (uint32_t{v.major} << 16) | v.minor);
    Append32(fixed, (uint32_t{v.build} << 16) | v.revision);
    Append32(fixed, 0x3F);     // flags mask
    Append32(fixed, 0);        // flags
    Append32(fixed, 0x40004);  // NT, 32-bit Windows
    Append32(fixed, 1);        // an application
    Append32(fixed, 0);
    Append32(fixed, 0);
    Append32(fixed, 0);

    // Works on a copy, so the caller's map is left unchanged. The map iterates keys in byte order,
    // so the string entries come out sorted.
    std::map<std::string, std::string> table = strings;
    if (!table.count("FileVersion"))
        table["FileVersion"] = std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                               std::to_string(v.build) + "." + std::to_string(v.revision);
    std::vector<std::string> entries;
    for (auto& [key, value] : table) entries.push_back(StringNode(key, value));
    // The table key's last four hex digits, 04B0, equal 1200 and match the translation pair
    // written below.
    std::string stringTable = Node("040904B0", "", 0, true, entries);
    std::string stringInfo = Node("StringFileInfo", "", 0, true, {stringTable});
    std::string translation;
    Append16(translation, 0x0409);
    Append16(translation, 1200);
    std::string var = Node("Translation", translation, 4, false, {});
    std::string varInfo = Node("VarFileInfo", "", 0, true, {var});
    return Node("VS_VERSION_INFO", fixed, static_cast<uint16_t>(fixed.size()), false, {stringInfo, varInfo});
}

std::string MakeExecutableImage(const std::string& resource, bool pe32Plus) {
    // An empty string means no resources at all, so the image has no section rather than a
    // zero-byte resource.
    if (resource.empty()) return MakeExecutableImage(std::vector<ImageResourceEntry>{}, pe32Plus);
    return MakeExecutableImage({ImageResourceEntry{uint16_t{16}, uint16_t{1}, 0x0409, resource}}, pe32Plus);
}

namespace {

// The resource section's relative virtual address. Data entries add it to offsets inside the
// section.
constexpr uint32_t kSectionRva = 0x1000;

// std::get throws if the id holds a number, so callers reach this only for the string alternative.
// Only ASCII letters are upper-cased.
std::string UpperName(const ResourceId& id) {
    std::string name = std::get<std::string>(id);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return name;
}

// Named entries first (by name), then numbered ones (by number), as the loader expects.
bool Before(const ResourceId& a, const ResourceId& b) {
    // Index 1 is the string alternative, so any name sorts before any number.
    if (a.index() != b.index()) return a.index() == 1;
    // Names compare by their upper-cased bytes, so "abc" and "ABC" count as the same id.
    if (a.index() == 1) return UpperName(a) < UpperName(b);
    return std::get<uint16_t>(a) < std::get<uint16_t>(b);
}

bool Same(const ResourceId& a, const ResourceId& b) { return !Before(a, b) && !Before(b, a); }

// GCC 12 at -O2 warns that the string alternative of a ResourceId may be read uninitialised when
// a pair holding one is moved into a vector below. A false alarm of that compiler's std::variant
// (the variant's move reads only the alternative it holds; a language id is always the number);
// other compilers and sanitizer runs see nothing.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The .rsrc section's bytes (addresses relative to the section at kSectionRva).
std::string ResourceSection(std::vector<ImageResourceEntry> entries) {
    // The stable sort keeps entries with equal type, name and language in the caller's order.
    // Duplicates are not merged, and each one keeps its own data entry.
    std::stable_sort(entries.begin(), entries.end(), [](const ImageResourceEntry& a, const ImageResourceEntry& b) {
        if (!Same(a.type, b.type)) return Before(a.type, b.type);
        if (!Same(a.name, b.name)) return Before(a.name, b.name);
        return a.language < b.language;
    });
    // Tree shape: types -> names -> languages (indexes into entries).
    struct NameNode { ResourceId id; std::vector<size_t> languages; };
    struct TypeNode { ResourceId id; std::vector<NameNode> names; };
    std::vector<TypeNode> types;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Because the entries are sorted, a new type or name node starts exactly where an entry
        // differs from the one before it.
        if (types.empty() || !Same(types.back().id, entries[i].type)) types.push_back({entries[i].type, {}});
        auto& names = types.back().names;
        if (names.empty() || !Same(names.back().id, entries[i].name)) names.push_back({entries[i].name, {}});
        names.back().languages.push_back(i);
    }
    // A directory is a 16-byte header plus 8 bytes per child, so two children take 32 bytes.
    auto directorySize = [](size_t count) { return 16 + 8 * count; };
    // Offsets: the root, the type directories, the name directories, the name strings, the data
    // entries, the data.
    size_t at = directorySize(types.size());
    std::vector<size_t> typeAt, nameAt;
    // Type directories follow the root, then every name directory in the same nested order the
    // filling walk uses below.
    for (auto& type : types) {
        typeAt.push_back(at);
        at += directorySize(type.names.size());
    }
    for (auto& type : types)
        for (auto& name : type.names) {
            nameAt.push_back(at);
            at += directorySize(name.languages.size());
        }
    std::map<std::string, size_t> stringAt;
    // Each distinct upper-cased name gets one shared slot: a 16-bit length plus 2 bytes per
    // character, so "MYDATA" takes 14 bytes.
    auto noteString = [&](const ResourceId& id) {
        if (id.index() == 1 && !stringAt.count(UpperName(id))) {
            stringAt[UpperName(id)] = at;
            at += 2 + 2 * UpperName(id).size();
        }
    };
    for (auto& type : types) {
        noteString(type.id);
        for (auto& name : type.names) noteString(name.id);
    }
    while (at % 4) ++at;
    // One 16-byte data entry per sorted entry, starting on a 4-byte boundary after the strings.
    size_t entryAt = at;
    at += 16 * entries.size();
    std::vector<size_t> dataAt;
    for (auto& entry : entries) {
        while (at % 8) ++at;
        dataAt.push_back(at);
        at += entry.bytes.size();
    }
    // The buffer has exactly the computed size and starts as all zeros, so every directory and
    // entry field not written below stays zero.
    std::string out(at, '\0');
    // Writes the named and numbered child counts, then the child pairs. Named children must come
    // first for the counts to fit, and the sort guarantees that.
    auto directory = [&](size_t where, const std::vector<std::pair<ResourceId, uint32_t>>& children) {
        uint16_t named = 0;
        for (auto& child : children) named += child.first.index() == 1;
        Put16(out, where + 12, named);
        Put16(out, where + 14, static_cast<uint16_t>(children.size() - named));
        for (size_t k = 0; k < children.size(); ++k) {
            const ResourceId& id = children[k].first;
            // A named child is the high bit plus its string's offset. The lookup always finds the
            // name because noteString recorded every type and name id, and language ids are always
            // numbers.
            uint32_t nameField = id.index() == 1 ? 0x80000000u | static_cast<uint32_t>(stringAt[UpperName(id)])
                                                 : std::get<uint16_t>(id);
            Put32(out, where + 16 + 8 * k, nameField);
            // For a subdirectory this is the high bit plus its offset. For a language leaf it is
            // the plain offset of its data entry.
            Put32(out, where + 20 + 8 * k, children[k].second);
        }
    };
    std::vector<std::pair<ResourceId, uint32_t>> rootChildren;
    size_t nameIndex = 0;
    for (size_t t = 0; t < types.size(); ++t) {
        rootChildren.push_back({types[t].id, 0x80000000u | static_cast<uint32_t>(typeAt[t])});
        std::vector<std::pair<ResourceId, uint32_t>> typeChildren;
        for (auto& name : types[t].names) {
            // nameIndex walks nameAt in the same type-then-name order in which it was filled.
            size_t here = nameAt[nameIndex++];
            typeChildren.push_back({name.id, 0x80000000u | static_cast<uint32_t>(here)});
            std::vector<std::pair<ResourceId, uint32_t>> languages;
            for (size_t index : name.languages)
                languages.push_back({ResourceId{entries[index].language}, static_cast<uint32_t>(entryAt + 16 * index)});
            directory(here, languages);
        }
        directory(typeAt[t], typeChildren);
    }
    directory(0, rootChildren);
    for (auto& [name, where] : stringAt) {
        // The length is in characters, not bytes, and no terminator follows.
        Put16(out, where, static_cast<uint16_t>(name.size()));
        for (size_t k = 0; k < name.size(); ++k) Put16(out, where + 2 + 2 * k, static_cast<unsigned char>(name[k]));
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // A data entry holds an RVA (kSectionRva plus the offset inside the section) and then the
        // size. Its last 8 bytes stay zero.
        Put32(out, entryAt + 16 * i, kSectionRva + static_cast<uint32_t>(dataAt[i]));
        Put32(out, entryAt + 16 * i + 4, static_cast<uint32_t>(entries[i].bytes.size()));
        // A replacement of equal length overwrites the zero bytes in place and leaves out's size
        // unchanged.
        out.replace(dataAt[i], entries[i].bytes.size(), entries[i].bytes);
    }
    return out;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

std::string MakeExecutableImage(const std::vector<ImageResourceEntry>& resources, bool pe32Plus) {
    constexpr uint32_t kHeaderSize = 0x200;
    // These are the optional header sizes of the 64-bit and 32-bit layouts with 16 data
    // directories.
    const uint16_t optionalSize = pe32Plus ? 240 : 224;
    std::string image(kHeaderSize, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    // Offset 0x3C points to the new header at 0x40, where the PE signature goes.
    Put32(image, 0x3C, 0x40);
    image.replace(0x40, 4, std::string("PE\0\0", 4));
    size_t coff = 0x44;
    Put16(image, coff, pe32Plus ? 0x8664 : 0x14C);
    // The section count is 1 with resources and 0 without.
    Put16(image, coff + 2, resources.empty() ? 0 : 1);
    Put16(image, coff + 16, optionalSize);
    Put16(image, coff + 18, pe32Plus ? 0x0022 : 0x0102);
    size_t opt = coff + 20;
    Put16(image, opt, pe32Plus ? 0x20B : 0x10B);
    Put32(image, opt + 32, 0x1000);  // section alignment
    Put32(image, opt + 36, 0x200);   // file alignment
    Put16(image, opt + 68, 2);       // a window program
    // The data directories start 16 bytes later in the 64-bit layout. The count of 16 is written
    // just before them.
    size_t directories = opt + (pe32Plus ? 112 : 96);
    Put32(image, opt + (pe32Plus ? 108 : 92), 16);
    Put32(image, opt + 60, kHeaderSize);
    if (resources.empty()) {
        // Without a section, the size of image is just the header rounded up to the 0x1000 section
        // alignment.
        Put32(image, opt + 56, kSectionRva);
        return image;
    }
    std::string rsrc = ResourceSection(resources);
    // The unpadded size is recorded as the directory size and the virtual size, and the raw size
    // is padded to 0x200. For 0x234 bytes: raw 0x400, size of image 0x1400.
    uint32_t used = static_cast<uint32_t>(rsrc.size());
    while (rsrc.size() % 0x200) rsrc.push_back('\0');
    // Data directory index 2 is the resource directory.
    Put32(image, directories + 2 * 8, kSectionRva);
    Put32(image, directories + 2 * 8 + 4, used);
    Put32(image, opt + 56, kSectionRva + static_cast<uint32_t>(rsrc.size()));  // size of image
    // The section header follows the optional header directly.
    size_t section = opt + optionalSize;
    image.replace(section, 5, ".rsrc");
    Put32(image, section + 8, used);  // virtual size
    Put32(image, section + 12, kSectionRva);
    Put32(image, section + 16, static_cast<uint32_t>(rsrc.size()));
    // The raw data starts at kHeaderSize because the section is appended right after the
    // 0x200-byte header.
    Put32(image, section + 20, kHeaderSize);
    Put32(image, section + 36, 0x40000040);  // initialised data, readable
    return image + rsrc;
}

std::string MakeStringTableBlock(const std::vector<std::u16string>& strings) {
    std::string block;
    // Always writes exactly 16 entries: strings past the sixteenth are ignored, and an empty
    // vector gives 32 zero bytes. Lengths count UTF-16 units, with no terminator.
    for (size_t i = 0; i < 16; ++i) {
        const std::u16string text = i < strings.size() ? strings[i] : std::u16string();
        Append16(block, static_cast<uint16_t>(text.size()));
        for (char16_t c : text) Append16(block, c);
    }
    return block;
}

}  // namespace sim
