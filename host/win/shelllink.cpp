#include "host/win/shelllink.h"

#include <cstring>
#include <optional>
#include <string>

#include "host/win/files.h"
#include "host/win/inject.h"
#include "host/win/shellexecute.h"
#include "host/win/wide.h"

// The identifiers QueryInterface and creation requests are compared against.
const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace hostwin {
namespace {

using ShelllinkText = std::u16string;

// Bits of the header's flags field at offset 20. Serialise sets them and Parse reads them.
constexpr uint32_t kHasIdList = 0x1, kHasLinkInfo = 0x2, kHasName = 0x4, kHasRelativePath = 0x8,
                   kHasWorkingDir = 0x10, kHasArguments = 0x20, kHasIconLocation = 0x40, kIsUnicode = 0x80;
constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// An address target is kept as an item list: the Internet folder's root item, then one item
// holding the address (type 0x61, then the address in UTF-16 with its NUL).
constexpr uint8_t kInternetClsid[16] = {0x80, 0x53, 0x1C, 0x87, 0xA0, 0x42, 0x69, 0x10,
                                        0xA2, 0xEA, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
constexpr uint8_t kRootItem = 0x1F;
constexpr uint8_t kAddressItem = 0x61;

// Any scheme AddressScheme accepts counts, registered or not, while a drive path does not.
bool IsAddress(const std::u16string& target) { return !AddressScheme(target).empty(); }

// Little-endian, low byte first: 0x1234 is written as 0x34 then 0x12.
void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}
// Overwrites four bytes already in place, so at + 4 must not exceed the string's size; it is used
// to fill offsets known only after the data behind them is written.
void Set32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Holds a reference to the bytes, so it must not outlive them. The U8 to U32 readers do no bounds
// checks; callers call Has first.
class ShelllinkReader {
public:
    explicit ShelllinkReader(const std::string& bytes) : bytes_(bytes) {}
    // Written so that at + count cannot overflow: with 10 bytes, Has(8, 3) is false because 3 > 10
    // - 8.
    bool Has(size_t at, size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
    uint32_t U8(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(U8(at) | (U8(at + 1) << 8)); }
    uint32_t U32(size_t at) const { return U16(at) | (static_cast<uint32_t>(U16(at + 2)) << 16); }
    // A NUL-terminated text inside [at, end); nothing when it runs past.
    std::optional<ShelllinkText> Ansi(size_t at, size_t end) const {
        ShelllinkText text;
        // Each byte is widened as it is, with no code page conversion.
        for (size_t i = at; i < end && i < bytes_.size(); ++i) {
            if (!bytes_[i]) return text;
            text.push_back(static_cast<char16_t>(U8(i)));
        }
        // Reaching end or the last byte without a NUL gives nothing, so a cut text fails instead
        // of being read past its field.
        return std::nullopt;
    }
    std::optional<ShelllinkText> Wide(size_t at, size_t end) const {
        ShelllinkText text;
        // Reads whole 16-bit units only; a unit that would cross end or the data ends the search
        // without a text.
        for (size_t i = at; i + 1 < end && i + 1 < bytes_.size(); i += 2) {
            char16_t c = static_cast<char16_t>(U16(i));
            if (!c) return text;
            text.push_back(c);
        }
        return std::nullopt;
    }

private:
    const std::string& bytes_;
};

// Truncates to cch - 1 units and always ends with a NUL: "abcdef" with cch 4 gives "abc". A null
// buffer or cch of 0 or less answers E_INVALIDARG.
HRESULT ShelllinkCopyText(const ShelllinkText& text, LPWSTR out, int cch) {
    if (!out || cch <= 0) return E_INVALIDARG;
    size_t length = std::min<size_t>(text.size(), static_cast<size_t>(cch) - 1);
    std::memcpy(out, text.data(), length * sizeof(WCHAR));
    out[length] = 0;
    return S_OK;
}

class ShellLink : public IShellLinkW, public IPersistFile, public ComObjectBase {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        // IUnknown is answered with the IShellLinkW pointer, so both queries give the same
        // IUnknown.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IShellLinkW)) {
            *object = static_cast<IShellLinkW*>(this);
        } else if (IsEqualIID(riid, IID_IPersistFile)) {
            *object = static_cast<IPersistFile*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // Only a successful query takes a reference; a failed one sets *object to null.
        AddRefImpl();
        return S_OK;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    HRESULT GetPath(LPWSTR file, int cch, WIN32_FIND_DATAW* findData, DWORD) override {
        if (findData) std::memset(findData, 0, sizeof *findData);
        // An address is no file-system path: the shell answers "no path" for it. The simulated
        // disk keeps no short names: the short form of a path is the path itself.
        const ShelllinkText path = IsAddress(target_) ? ShelllinkText() : target_;
        HRESULT hr = ShelllinkCopyText(path, file, cch);
        if (FAILED(hr)) return hr;
        // S_FALSE covers both an address target and a link with no target set.
        return path.empty() ? S_FALSE : S_OK;
    }
    // Each setter refuses a null text with E_INVALIDARG and leaves the field unchanged.
    HRESULT SetPath(LPCWSTR file) override { return Set(target_, file); }
    HRESULT GetDescription(LPWSTR name, int cch) override { return ShelllinkCopyText(description_, name, cch); }
    HRESULT SetDescription(LPCWSTR name) override { return Set(description_, name); }
    HRESULT GetWorkingDirectory(LPWSTR dir, int cch) override { return ShelllinkCopyText(workingDir_, dir, cch); }
    HRESULT SetWorkingDirectory(LPCWSTR dir) override { return Set(workingDir_, dir); }
    HRESULT GetArguments(LPWSTR args, int cch) override { return ShelllinkCopyText(arguments_, args, cch); }
    HRESULT SetArguments(LPCWSTR args) override { return Set(arguments_, args); }
    HRESULT GetIconLocation(LPWSTR iconPath, int cch, int* icon) override {
        // The index is written even when the path buffer is then refused.
        if (icon) *icon = iconIndex_;
        return ShelllinkCopyText(iconPath_, iconPath, cch);
    }
    HRESULT SetIconLocation(LPCWSTR iconPath, int icon) override {
        iconIndex_ = icon;
        return Set(iconPath_, iconPath);
    }
    HRESULT Resolve(HWND, DWORD) override {
        // An injected code is answered as the HRESULT itself.
        if (auto code = InjectedCode("IShellLinkW::Resolve")) return static_cast<HRESULT>(*code);
        if (target_.empty()) return E_FAIL;
        if (IsAddress(target_)) return S_OK;  // nothing on the disk to look for
        // A path that no longer exists answers S_FALSE; there is no search for a moved target.
        return GetFileAttributesW(target_.c_str()) == INVALID_FILE_ATTRIBUTES ? S_FALSE : S_OK;
    }

    HRESULT Load(LPCOLESTR fileName, DWORD) override {
        if (!fileName) return E_INVALIDARG;
        HANDLE file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
        // The whole file is read in one call, with its size from the low 32 bits only.
        std::string bytes(GetFileSize(file, nullptr), '\0');
        DWORD read = 0;
        BOOL ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        // The error is taken before CloseHandle, which could change the thread's last error.
        DWORD error = GetLastError();
        CloseHandle(file);
        if (!ok) return HRESULT_FROM_WIN32(error);
        bytes.resize(read);
        ShelllinkText folder(WideView(fileName));
        size_t slash = folder.find_last_of(u'\\');
        // The folder of the link file, used for a relative target: "C:\l\x.lnk" gives "C:\l", a
        // bare name gives "".
        folder = slash == ShelllinkText::npos ? ShelllinkText() : folder.substr(0, slash);
        return Parse(bytes, folder) ? S_OK : E_FAIL;
    }

    HRESULT Save(LPCOLESTR fileName, BOOL) override {
        if (!fileName) return E_INVALIDARG;
        std::string bytes = Serialise();
        // CREATE_ALWAYS replaces an existing file; the bytes are built before the file is opened,
        // so nothing can fail between the open and the write.
        HANDLE file = CreateFileW(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
        DWORD written = 0;
        BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        DWORD error = GetLastError();
        CloseHandle(file);
        return ok ? S_OK : HRESULT_FROM_WIN32(error);
    }

    // The address the link points at; empty for a link to a path.
    ShelllinkText Address() const { return IsAddress(target_) ? target_ : ShelllinkText(); }

private:
    static HRESULT Set(ShelllinkText& field, LPCWSTR value) {
        if (!value) return E_INVALIDARG;
        field = WideView(value);
        return S_OK;
    }

    std::string Serialise() const {
        // An address target is written as an item list and a path as link information; an empty
        // target gets neither, so such a link holds only its texts.
        const bool address = IsAddress(target_);
        uint32_t flags = kIsUnicode;
        if (address) flags |= kHasIdList;
        if (!target_.empty() && !address) flags |= kHasLinkInfo;
        if (!description_.empty()) flags |= kHasName;
        if (!workingDir_.empty()) flags |= kHasWorkingDir;
        if (!arguments_.empty()) flags |= kHasArguments;
        if (!iconPath_.empty()) flags |= kHasIconLocation;
        std::string out;
        // The header is 0x4C bytes: the size (4), class id (16) and flags (4) bring it to 24,
        // attributes, times and file size to 56, where the icon index lies, as Parse reads it at
        // 56; the show value and 12 bytes then end it at 76, which is 0x4C.
        Put32(out, 0x4C);
        out.append(reinterpret_cast<const char*>(kLinkClsid), 16);
        Put32(out, flags);
        Put32(out, FILE_ATTRIBUTE_ARCHIVE);
        out.append(24, '\0');  // creation, access and write times
        Put32(out, 0);         // file size
        Put32(out, static_cast<uint32_t>(iconIndex_));
        Put32(out, 1);  // show normally
        out.append(12, '\0');  // hot key and reserved fields
        if (address) out += AddressItemList();
        if (flags & kHasLinkInfo) {
            // Link information: volume id, then the local base path in ANSI and Unicode.
            size_t start = out.size();
            Put32(out, 0);     // size, set below
            Put32(out, 0x24);  // header with the Unicode offsets
            Put32(out, 0x1);   // volume id and local base path
            Put32(out, 0x24);  // volume id offset
            size_t fields = out.size();
            out.append(20, '\0');
            std::string volume;
            // The block's first field is its own length: four 4-byte fields plus a closing NUL
            // make 0x11.
            Put32(volume, 0x11);
            Put32(volume, 3);  // a fixed drive
            Put32(volume, 0x0C0FFEE0);
            Put32(volume, 0x10);
            volume.push_back('\0');
            out += volume;
            uint32_t localAnsi = static_cast<uint32_t>(out.size() - start);
            // The ANSI copy turns every non-ASCII unit into '?'; the Unicode copy below is exact,
            // and Parse prefers it.
            for (char16_t c : target_) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
            out.push_back('\0');
            // Both suffixes point at an empty text, so Parse rebuilds the target from the base
            // path alone.
            uint32_t suffixAnsi = static_cast<uint32_t>(out.size() - start);
            out.push_back('\0');
            uint32_t localWide = static_cast<uint32_t>(out.size() - start);
            for (char16_t c : target_) Put16(out, c);
            Put16(out, 0);
            uint32_t suffixWide = static_cast<uint32_t>(out.size() - start);
            Put16(out, 0);
            // The five offsets, relative to start, are filled in the order Parse reads them at
            // start + 16, 20, 24, 28 and 32; the one at start + 20 stays 0.
            Set32(out, fields, localAnsi);
            Set32(out, fields + 4, 0);
            Set32(out, fields + 8, suffixAnsi);
            Set32(out, fields + 12, localWide);
            Set32(out, fields + 16, suffixWide);
            // The block's size is known only now and is written back into its first field.
            Set32(out, start, static_cast<uint32_t>(out.size() - start));
        }
        // The texts follow in the order Parse expects them, with a relative path never written.
        // Each is a 16-bit count of UTF-16 units without a NUL.
        for (const ShelllinkText* text : {&description_, &workingDir_, &arguments_, &iconPath_}) {
            if (text->empty()) continue;
            Put16(out, static_cast<uint16_t>(text->size()));
            for (char16_t c : *text) Put16(out, c);
        }
        // A closing zero of four bytes marks the end of the file.
        Put32(out, 0);  // no extra data
        return out;
    }

    std::string AddressItemList() const {
        std::string items;
        // The root item is 0x14 bytes: its 16-bit size, its type, a sort byte and the 16-byte
        // class id.
        Put16(items, 0x14);
        items.push_back(static_cast<char>(kRootItem));
        items.push_back('\0');  // sort order
        items.append(reinterpret_cast<const char*>(kInternetClsid), 16);
        Put16(items, static_cast<uint16_t>(4 + 2 * (target_.size() + 1)));
        items.push_back(static_cast<char>(kAddressItem));
        items.push_back('\0');
        for (char16_t c : target_) Put16(items, c);
        Put16(items, 0);
        Put16(items, 0);  // the list's end
        std::string list;
        Put16(list, static_cast<uint16_t>(items.size()));
        return list + items;
    }

    // The address of an item list written as above; nothing for any other list.
    static std::optional<ShelllinkText> ReadAddressItems(const ShelllinkReader& r, size_t at, size_t end) {
        // Needs the whole root item plus the next item's 16-bit size before reading any of them.
        if (!r.Has(at, 0x14 + 2) || r.U16(at) != 0x14 || r.U8(at + 2) != kRootItem) return std::nullopt;
        for (size_t i = 0; i < 16; ++i)
            if (r.U8(at + 4 + i) != kInternetClsid[i]) return std::nullopt;
        const size_t item = at + 0x14;
        const size_t size = r.U16(item);
        // At least 6 bytes cover the size, type, padding and one NUL, and the item must fit inside
        // both the list and the data.
        if (size < 6 || item + size > end || !r.Has(item, size) || r.U8(item + 2) != kAddressItem) return std::nullopt;
        std::optional<ShelllinkText> address = r.Wide(item + 4, item + size);
        // An item without a NUL, or with an empty address, is not taken as an address.
        if (!address || address->empty()) return std::nullopt;
        return address;
    }

    bool Parse(const std::string& bytes, const ShelllinkText& linkFolder) {
        ShelllinkReader r(bytes);
        // Needs the full 0x4C-byte header, its size field and the class id before any field is
        // trusted.
        if (!r.Has(0, 0x4C) || r.U32(0) != 0x4C || std::memcmp(bytes.data() + 4, kLinkClsid, 16) != 0) return false;
        uint32_t flags = r.U32(20);
        // A load replaces everything an earlier load or set left.
        description_.clear();
        workingDir_.clear();
        arguments_.clear();
        iconPath_.clear();
        iconIndex_ = static_cast<int>(r.U32(56));
        size_t at = 0x4C;
        ShelllinkText target;
        if (flags & kHasIdList) {
            if (!r.Has(at, 2)) return false;
            const size_t size = r.U16(at);
            if (!r.Has(at + 2, size)) return false;
            // An item list of any other form is skipped without error, leaving the target to link
            // information or a relative path.
            if (std::optional<ShelllinkText> address = ReadAddressItems(r, at + 2, at + 2 + size)) target = *address;
            at += 2 + size;
        }
        if (flags & kHasLinkInfo) {
            if (!r.Has(at, 0x1C)) return false;
            uint32_t size = r.U32(at), header = r.U32(at + 4), infoFlags = r.U32(at + 8);
            // The block must be at least as long as its header and lie wholly in the data, and
            // every text is then read only within it.
            if (size < header || !r.Has(at, size)) return false;
            size_t end = at + size;
            if (infoFlags & 0x1) {
                std::optional<ShelllinkText> base, suffix;
                // The Unicode offsets are used when the header is long enough to hold them and the
                // base offset is not zero; otherwise the ANSI ones are read. An absent Unicode
                // suffix counts as empty.
                if (header >= 0x24 && r.U32(at + 28)) {
                    base = r.Wide(at + r.U32(at + 28), end);
                    suffix = r.U32(at + 32) ? r.Wide(at + r.U32(at + 32), end) : ShelllinkText();
                } else {
                    base = r.Ansi(at + r.U32(at + 16), end);
                    suffix = r.Ansi(at + r.U32(at + 24), end);
                }
                if (!base || !suffix) return false;
                // Base and suffix are joined with one backslash: "C:\dir" and "a.txt" give
                // "C:\dir\a.txt". Link information overrides an address read from the item list.
                target = *base;
                if (!suffix->empty()) {
                    if (!target.empty() && target.back() != u'\\') target.push_back(u'\\');
                    target += *suffix;
                }
            }
            at = end;
        }
        // The five texts in flag order; the relative path at index 1 has no member and is read
        // into a local.
        ShelllinkText* fields[] = {&description_, nullptr, &workingDir_, &arguments_, &iconPath_};
        const uint32_t bits[] = {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation};
        ShelllinkText relative;
        for (int i = 0; i < 5; ++i) {
            if (!(flags & bits[i])) continue;
            if (!r.Has(at, 2)) return false;
            size_t count = r.U16(at);
            // The count is in characters: 2 bytes each in a Unicode link, 1 byte otherwise.
            size_t unit = (flags & kIsUnicode) ? 2 : 1;
            if (!r.Has(at + 2, count * unit)) return false;
            ShelllinkText text;
            for (size_t k = 0; k < count; ++k)
                text.push_back(unit == 2 ? static_cast<char16_t>(r.U16(at + 2 + 2 * k)) : static_cast<char16_t>(r.U8(at + 2 + k)));
            at += 2 + count * unit;
            (fields[i] ? *fields[i] : relative) = text;
        }
        // Without link information a relative path names the target from the link's own folder.
        if (target.empty() && !relative.empty()) target = linkFolder.empty() ? relative : linkFolder + u"\\" + relative;
        target_ = target;
        return true;
    }

    // target_ may hold a path or an address; IsAddress decides which, each time it is read.
    ShelllinkText target_, description_, workingDir_, arguments_, iconPath_;
    int iconIndex_ = 0;
};

}  // namespace

HRESULT CreateShellLink(REFIID riid, void** object) {
    auto* link = new ShellLink;
    // The interface is handed out through QueryInterface, so an unknown riid answers E_NOINTERFACE
    // with *object null.
    HRESULT hr = link->QueryInterface(riid, object);
    // Runs whether or not the query succeeded, on the object's own pointer rather than the one
    // handed out.
    link->Release();
    return hr;
}

std::string ShellLinkAddress(LPCWSTR linkPath) {
    auto* link = new ShellLink;
    // Empty when the link cannot be loaded or points at a path; the open mode is not used by Load.
    const std::string address = SUCCEEDED(link->Load(linkPath, STGM_READ)) ? ToUtf8(link->Address()) : std::string();
    link->Release();
    return address;
}

}  // namespace hostwin
