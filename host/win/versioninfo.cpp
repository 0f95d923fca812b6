/*
 * Finds the version resource inside an image's bytes and answers the version calls from it.
 * GetFileVersionInfoSizeW and GetFileVersionInfoW read a whole file through ReadVersionBlock and
 * return the resource's size or copy it. VerQueryValueW walks a copied block by a
 * backslash-separated path. The block is a tree of nodes: each has a 6-byte little-endian header
 * (total length, value length, type) and a NUL-terminated UTF-16 key, followed by its value and
 * then its children, each starting on a four-byte boundary counted from the block's start. Nothing
 * is cached, so every size or copy call reads and parses the file again.
 */
#include "host/win/versioninfo.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/win/filepaths.h"
#include "host/win/inject.h"
#include "host/win/peimage.h"
#include "host/win/wide.h"

namespace hostwin {

namespace {

// Resource type id the image's resource list is searched for; only the numeric id is compared.
constexpr uint16_t kVersionResourceType = 16;

}  // namespace

std::string VersionResourceOfImage(const std::string& image, DWORD& error) {
    auto resources = ImageResources(image, error);
    if (!resources) return {};
    for (const ImageResource& resource : *resources) {
        if (resource.type.id != kVersionResourceType) continue;
        // Six bytes is the smallest node header, and VerQueryValueW reads it from the block's
        // start, so a shorter resource is reported as having no data.
        if (resource.size < 6) {
            error = ERROR_RESOURCE_DATA_NOT_FOUND;
            return {};
        }
        // The resource's offset and size index the image bytes themselves, so the block is cut
        // straight out of them; the first matching resource wins.
        return image.substr(resource.offset, resource.size);
    }
    error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return {};
}

namespace {

std::optional<std::string> ReadVersionBlock(LPCWSTR fileName) {
    auto path = ResolveWide(fileName);
    if (!path) return std::nullopt;
    std::ifstream in(path->host, std::ios::binary);
    std::error_code ec;
    // An open that succeeds on a directory is reported as access denied; a failed open gets the
    // error NotFoundError picks for the host path.
    if (!in || std::filesystem::is_directory(path->host, ec)) {
        SetLastError(in ? ERROR_ACCESS_DENIED : NotFoundError(path->host));
        return std::nullopt;
    }
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DWORD error = ERROR_SUCCESS;
    std::string block = VersionResourceOfImage(image, error);
    // An empty block always comes with the code VersionResourceOfImage set, which becomes the
    // thread's last error.
    if (block.empty()) {
        SetLastError(error);
        return std::nullopt;
    }
    return block;
}

// One node of a version block: its size, value length, type, key and where value and children are.
struct Node {
    size_t start = 0, end = 0, value = 0;
    uint16_t valueLength = 0, type = 0;
    std::u16string key;
};

std::optional<Node> ReadNode(const BYTE* block, size_t start, size_t limit) {
    // The header needs 6 bytes before limit. A length below 6 or past limit means a malformed
    // node, and that ends the search at its level.
    if (start + 6 > limit) return std::nullopt;
    Node node;
    node.start = start;
    uint16_t length = static_cast<uint16_t>(block[start] | (block[start + 1] << 8));
    node.valueLength = static_cast<uint16_t>(block[start + 2] | (block[start + 3] << 8));
    node.type = static_cast<uint16_t>(block[start + 4] | (block[start + 5] << 8));
    if (length < 6 || start + length > limit) return std::nullopt;
    node.end = start + length;
    size_t at = start + 6;
    // The key ends at its NUL or at the node's end, whichever comes first.
    while (at + 1 < node.end) {
        char16_t c = static_cast<char16_t>(block[at] | (block[at + 1] << 8));
        at += 2;
        if (!c) break;
        node.key.push_back(c);
    }
    // Rounds up to a multiple of four. Example: a node at 0 whose 15-character key plus NUL ends
    // at 38 gets its value at 40.
    node.value = (at + 3) & ~size_t{3};
    return node;
}

// Text values (type 1) count 16-bit units and binary ones count bytes; for example, valueLength 12
// of type 1 spans 24 bytes.
size_t ValueBytes(const Node& node) { return node.type == 1 ? node.valueLength * 2u : node.valueLength; }

// Compares keys ignoring the case of ASCII letters only; every other character must match exactly.
bool SameKey(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

}  // namespace
}  // namespace hostwin

using namespace hostwin;

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, DWORD* handle) {
    if (handle) *handle = 0;
    // When Injected reports this call, the answer is 0 without touching the file.
    if (Injected("GetFileVersionInfoSizeW")) return 0;
    auto block = ReadVersionBlock(fileName);
    return block ? static_cast<DWORD>(block->size()) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data) {
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Injected("GetFileVersionInfoW")) return FALSE;
    auto block = ReadVersionBlock(fileName);
    if (!block) return FALSE;
    std::memcpy(data, block->data(), std::min<size_t>(length, block->size()));
    // Example: a length of 100 for a 900-byte block copies 100 bytes, and the root's length field
    // then reads 100, so VerQueryValueW stays within the copy. Only the low 16 bits are written.
    if (length >= 2 && length < block->size()) {
        // The copy's own length field tells its readers where it ends.
        static_cast<BYTE*>(data)[0] = static_cast<BYTE>(length & 0xFF);
        static_cast<BYTE*>(data)[1] = static_cast<BYTE>((length >> 8) & 0xFF);
    }
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID blockData, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
    if (!blockData || !subBlock || !buffer || !length) return FALSE;
    const auto* block = static_cast<const BYTE*>(blockData);
    // The root's own length field bounds the whole walk.
    auto root = ReadNode(block, 0, static_cast<size_t>(block[0] | (block[1] << 8)));
    if (!root) return FALSE;
    Node node = *root;
    std::u16string_view path = WideView(subBlock);
    size_t at = 0;
    // Leading and repeated backslashes are skipped, so "\" stops at the root and returns its
    // value. For "\VarFileInfo\Translation" the names found are at 1..11 and 13..23.
    while (at < path.size()) {
        while (at < path.size() && path[at] == u'\\') ++at;
        if (at >= path.size()) break;
        size_t next = path.find(u'\\', at);
        std::u16string_view name = path.substr(at, next == std::u16string_view::npos ? path.npos : next - at);
        at = next == std::u16string_view::npos ? path.size() : next;
        // Children follow the value, each aligned to four bytes.
        size_t child = (node.value + ValueBytes(node) + 3) & ~size_t{3};
        std::optional<Node> found;
        // A child that does not match is stepped over by its length, rounded up to four.
        while (child < node.end) {
            auto candidate = ReadNode(block, child, node.end);
            if (!candidate) break;
            if (SameKey(candidate->key, name)) {
                found = candidate;
                break;
            }
            child = (candidate->end + 3) & ~size_t{3};
        }
        if (!found) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return FALSE;
        }
        node = *found;
    }
    // The value must lie inside its node. length is the node's own valueLength, which is in units
    // for text values.
    if (node.value + ValueBytes(node) > node.end) return FALSE;
    *buffer = const_cast<BYTE*>(block + node.value);
    *length = node.valueLength;
    return TRUE;
}
