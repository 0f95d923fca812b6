#include "host/sim/PeImage.h"

#include <vector>

namespace sim {

namespace {

void Put16(std::string& out, size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Append16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void Append32(std::string& out, uint32_t v) {
    Append16(out, static_cast<uint16_t>(v & 0xFFFF));
    Append16(out, static_cast<uint16_t>(v >> 16));
}

void Align4(std::string& out) {
    while (out.size() % 4) out.push_back('\0');
}

// ASCII text as UTF-16 little-endian units with a terminating NUL.
void AppendWide(std::string& out, const std::string& text) {
    for (unsigned char c : text) Append16(out, c);
    Append16(out, 0);
}

// One node of the version block tree: length, value length, type, key, value, children.
std::string Node(const std::string& key, const std::string& value, uint16_t valueLength, bool text,
                 const std::vector<std::string>& children) {
    std::string out(6, '\0');
    AppendWide(out, key);
    Align4(out);
    out += value;
    Align4(out);
    for (const std::string& child : children) {
        Align4(out);
        out += child;
    }
    Put16(out, 0, static_cast<uint16_t>(out.size()));
    Put16(out, 2, valueLength);
    Put16(out, 4, text ? 1 : 0);
    return out;
}

std::string StringNode(const std::string& key, const std::string& value) {
    std::string wide;
    AppendWide(wide, value);
    return Node(key, wide, static_cast<uint16_t>(value.size() + 1), true, {});
}

}  // namespace

std::string MakeVersionResource(const FileVersionNumbers& v, const std::map<std::string, std::string>& strings) {
    std::string fixed;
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

    std::map<std::string, std::string> table = strings;
    if (!table.count("FileVersion"))
        table["FileVersion"] = std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                               std::to_string(v.build) + "." + std::to_string(v.revision);
    std::vector<std::string> entries;
    for (auto& [key, value] : table) entries.push_back(StringNode(key, value));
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
    constexpr uint32_t kHeaderSize = 0x200, kSectionRva = 0x1000;
    const uint16_t optionalSize = pe32Plus ? 240 : 224;
    std::string image(kHeaderSize, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Put32(image, 0x3C, 0x40);
    image.replace(0x40, 4, std::string("PE\0\0", 4));
    size_t coff = 0x44;
    Put16(image, coff, pe32Plus ? 0x8664 : 0x14C);
    Put16(image, coff + 2, resource.empty() ? 0 : 1);
    Put16(image, coff + 16, optionalSize);
    Put16(image, coff + 18, pe32Plus ? 0x0022 : 0x0102);
    size_t opt = coff + 20;
    Put16(image, opt, pe32Plus ? 0x20B : 0x10B);
    Put32(image, opt + 32, 0x1000);  // section alignment
    Put32(image, opt + 36, 0x200);   // file alignment
    Put16(image, opt + 68, 2);       // a window program
    size_t directories = opt + (pe32Plus ? 112 : 96);
    Put32(image, opt + (pe32Plus ? 108 : 92), 16);
    Put32(image, opt + 60, kHeaderSize);
    if (resource.empty()) {
        Put32(image, opt + 56, kSectionRva);
        return image;
    }

    // Resource tree: type 16 (version) -> id 1 -> language 0x0409 -> data entry -> bytes.
    std::string rsrc;
    auto directory = [&](uint32_t id, uint32_t target, bool subdirectory) {
        std::string d(16, '\0');
        Put16(d, 14, 1);  // one entry with an id
        Append32(d, id);
        Append32(d, subdirectory ? (0x80000000u | target) : target);
        return d;
    };
    rsrc += directory(16, 24, true);
    rsrc += directory(1, 48, true);
    rsrc += directory(0x0409, 72, false);
    std::string entry;
    Append32(entry, kSectionRva + 88);  // the data's address in the image
    Append32(entry, static_cast<uint32_t>(resource.size()));
    Append32(entry, 0);
    Append32(entry, 0);
    rsrc += entry;  // at 72
    rsrc += resource;  // at 88
    while (rsrc.size() % 0x200) rsrc.push_back('\0');

    Put32(image, directories + 2 * 8, kSectionRva);
    Put32(image, directories + 2 * 8 + 4, static_cast<uint32_t>(88 + resource.size()));
    Put32(image, opt + 56, kSectionRva + static_cast<uint32_t>(rsrc.size()));  // size of image
    size_t section = opt + optionalSize;
    image.replace(section, 5, ".rsrc");
    Put32(image, section + 8, static_cast<uint32_t>(88 + resource.size()));  // virtual size
    Put32(image, section + 12, kSectionRva);
    Put32(image, section + 16, static_cast<uint32_t>(rsrc.size()));
    Put32(image, section + 20, kHeaderSize);
    Put32(image, section + 36, 0x40000040);  // initialised data, readable
    return image + rsrc;
}

}  // namespace sim
