#pragma once
// The framework's own mutable, single-owner UTF-16 string. One member: a pointer to the first
// character of a heap block that starts with an 8-byte header (capacity and length in bytes);
// null and empty strings read alike. Every operation answers true on success and false with the
// thread's last error set; none throws. A text argument that points into the string itself is
// handled (the aliasing rule): assigning, appending or inserting a string's own text works.
//
// Sizes: a string holds at most kMaxCharacters characters, so that its byte counts stay within
// 32 bits; asking for more fails with ERROR_OUTOFMEMORY before anything is allocated.
#include <cstdint>
#include <type_traits>

#include "host/win/types.h"

class FormatArg;

class SuiString {
public:
    static constexpr int kMaxCharacters = 0x3FFFFFF0;

    struct Header {
        int32_t capacityBytes;  // twice the capacity in characters, the terminator not counted
        int32_t lengthBytes;    // twice the length in characters
    };

    // Scoped write access: opened with a count n, it makes the string n characters long
    // (terminated) and hands out the buffer to fill. n < 1 empties the string and holds no
    // buffer; a failed reservation holds no buffer and is not ok.
    class BufferWriter {
    public:
        BufferWriter(SuiString& string, int count);
        bool ok() const { return ok_; }
        WCHAR* Buffer() const { return buffer_; }
        // Shortens the text to k characters (a longer k is ignored).
        void SetLength(int k);

    private:
        SuiString& string_;
        WCHAR* buffer_ = nullptr;
        bool ok_ = true;
    };

    SuiString() = default;
    SuiString(const WCHAR* text, int count = -1);
    SuiString(const SuiString& other, int count = -1);
    // The string resource with that id (SuiString::LoadString).
    explicit SuiString(UINT id);
    SuiString(SuiString&& other) noexcept;
    SuiString& operator=(const SuiString& other);
    SuiString& operator=(SuiString&& other) noexcept;
    ~SuiString();

    // ---- Reading ----
    const WCHAR* c_str() const { return text_ ? text_ : u""; }
    const WCHAR* GetPointer() const { return c_str(); }
    const WCHAR* GetText() const { return c_str(); }
    int GetLength() const { return text_ ? header()->lengthBytes / 2 : 0; }
    int GetCapacity() const { return text_ ? header()->capacityBytes / 2 : 0; }
    bool IsEmpty() const { return GetLength() == 0; }
    WCHAR GetAt(int index) const { return text_[index]; }
    bool Equals(const WCHAR* text) const;
    uint32_t GetHash() const;
    // Whether a pointer lies within the characters, the terminator included.
    bool IsInside(const WCHAR* pointer) const;

    // ---- The block ----
    bool Reserve(int count);
    bool Empty();
    void Free();
    void TransferTo(SuiString& other);

    // ---- Changing the text ----
    bool Assign(const WCHAR* text, int count = -1);
    bool Assign(const SuiString& text) { return Assign(text.c_str(), text.GetLength()); }
    bool Append(const WCHAR* text, int count = -1);
    bool Append(const SuiString& text) { return Append(text.c_str(), text.GetLength()); }
    bool AppendRepeated(WCHAR c, int count);
    bool Insert(const WCHAR* text, int count = -1);
    bool InsertRepeated(WCHAR c, int count);
    bool Truncate(int count);
    bool RemoveLeading(int count);
    bool RemoveTrailing(int count);
    bool TrimLeft();
    bool TrimRight();
    bool Trim();
    bool Replace(const WCHAR* find, const WCHAR* with);
    bool ReplaceChar(WCHAR c, WCHAR with);
    bool RemoveChar(WCHAR c);
    bool RemoveNonPrintable();
    bool RemoveNonLatin1();
    bool RemoveNonAscii();
    bool ToLower();
    bool ToUpper();
    // Takes the next token of the caller's text at `cursor` and moves the cursor past it and its
    // separator (0: tokens are separated by white space). ERROR_NO_MORE_FILES when only white space
    // is left, ERROR_INVALID_PARAMETER for an empty token or a separator with nothing after it.
    bool NextToken(const WCHAR*& cursor, WCHAR separator);
    int CopyTo(WCHAR* buffer, int size) const;
    bool StartsWith(const WCHAR* prefix) const;
    bool EndsWith(const WCHAR* suffix) const;

    // ---- Encodings and sources ----
    // Text encodings of DecodeText and SaveTextFile.
    static constexpr int kEncodingAnsi = 1;
    static constexpr int kEncodingUtf8 = 2;
    static constexpr int kEncodingUtf16LE = 4;

    bool AssignFromCodePage(UINT codePage, const char* bytes, int count);
    bool AssignAnsi(const char* bytes, int count = -1);
    bool AssignUtf8(const char* bytes, int count = -1);
    bool ToMultiByte(UINT codePage, char* buffer, int size) const;
    bool ToAnsi(char* buffer, int size) const;
    bool ToUtf8(char* buffer, int size) const;
    bool DecodeText(const void* bytes, int count, int* encodingOut);
    // The text a data object holds in a clipboard format (GetTextFromDataObject, DataObjects.h).
    bool AssignFromDataObject(struct IUnknown* dataObject, UINT format);
    bool LoadString(UINT id);
    bool LoadStringForLanguage(UINT id, LANGID language);
    bool LoadStringFromModule(HMODULE module, UINT id, LANGID language);
    bool AssignFromClipboard(HWND window);
    // The whole file at the path (relative paths as resource files are found), decoded.
    bool LoadFromFile(const WCHAR* path, int* encodingOut);
    // The data behind a resource identifier for a resource type (module resources in the UI
    // language), decoded; ERROR_FILE_NOT_FOUND when there is none.
    bool LoadFromResource(const WCHAR* identifier, WORD resourceType, int* encodingOut);
    // The text of the string table's entry whose key equals `key` (ignoring case): its base text
    // for language 0, else its translation into that language ("" when it has none). The table is
    // read again on every call.
    bool LoadTableString(const WCHAR* key, LANGID language);

    // ---- Formatting (message formats with typed arguments) ----
    // Inserts "%1".."%99" take the argument of that number as text, "%N!conversion!" formats it
    // with a printf conversion (d, i, u, x, X, o, c, with flags, width, precision and I64).
    // An insert beyond the arguments, or a conversion that does not fit its argument (a text for
    // a number, a number for a text, a 64-bit value that a 32-bit conversion would cut), fails
    // with ERROR_INVALID_PARAMETER and an empty string.
    template <class... Args>
    bool Format(const WCHAR* format, const Args&... args);
    template <class... Args>
    bool FormatResource(UINT id, const Args&... args);
    template <class... Args>
    bool AppendFormat(const WCHAR* format, const Args&... args);
    template <class... Args>
    bool AppendFormatResource(UINT id, const Args&... args);
    bool FormatArguments(const WCHAR* format, const FormatArg* arguments, int count);
    bool AppendFormatArguments(const WCHAR* format, const FormatArg* arguments, int count);
    bool FormatSystemMessage(DWORD code);
    bool FormatInteger(bool grouped, LCID locale, int64_t value);
    bool FormatGroupedInteger(LCID locale, int64_t value);
    bool FormatTime(LCID locale, DWORD flags, const SYSTEMTIME* time, const WCHAR* format);
    bool FormatDate(LCID locale, DWORD flags, const SYSTEMTIME* date, const WCHAR* format);
    bool FormatIso8601(const SYSTEMTIME& time);
    bool FormatGuid(const GUID* guid);
    bool FormatByteCount(LCID locale, uint64_t count, const WCHAR* bytesText = nullptr, const WCHAR* kbText = nullptr,
                         const WCHAR* mbText = nullptr, const WCHAR* gbText = nullptr);

    // ---- Escaping ----
    bool XmlEscape();
    bool XmlUnescape();
    bool UrlEncode();
    bool UrlDecode();
    bool CEscape();
    bool CUnescape();
    bool RcEscape();
    bool RcUnescape();
    bool EscapeAmpersands();
    bool RemoveMnemonicMarkers();
    bool AssignBase64(const void* bytes, int count);
    bool PseudoLocalize();

    // ---- Paths ----
    bool AppendPath(const WCHAR* more);
    bool CombinePath(const WCHAR* folder, const WCHAR* file);
    bool AddBackslash();
    bool RemoveBackslash();
    bool RemoveFileSpec();
    bool StripPath();
    bool AddExtension(const WCHAR* extension);
    bool RenameExtension(const WCHAR* extension);
    bool RemoveExtension();
    bool QuoteSpaces();
    bool StripToRoot();
    bool ToShortPath();
    bool Quote();
    bool Unquote();
    bool AssignExecutablePath();
    bool AssignExecutableFolder();
    bool AssignTempPath();
    bool AssignSystemDirectory();
    bool AssignWindowsDirectory();

    // ---- Registry ----
    // ReadRegistryString and WriteRegistryString of this string (sui/win/core/Registry.h).
    bool ReadFromRegistry(HKEY root, const WCHAR* path, const WCHAR* name);
    bool WriteToRegistry(HKEY root, const WCHAR* path, const WCHAR* name) const;

private:
    Header* header() const { return reinterpret_cast<Header*>(reinterpret_cast<char*>(text_) - sizeof(Header)); }
    void SetLengthUnchecked(int count);
    // Puts `count` characters at `position`: the text's, or `fill` repeated when text is null.
    bool Splice(int position, const WCHAR* text, WCHAR fill, int count);
    // Runs `operation` on a temporary holding this string's block when `pointer` lies inside it
    // (the pointer then still reads the old text), and frees the old block afterwards.
    template <class Operation>
    bool OnMovedBlock(Operation operation);
    // For the operations that keep the text: runs on a copy and takes the copy's block.
    template <class Operation>
    bool OnCopy(Operation operation);
    bool Filter(bool (*keep)(WCHAR));
    bool FormatIntoThis(const WCHAR* format, const FormatArg* arguments, int count, bool append);
    bool PathOperation(bool (*operation)(WCHAR* buffer), bool limitLength, DWORD error);

    WCHAR* text_ = nullptr;
};

// One argument of SuiString::Format: a text or an integer of 32 or 64 bits.
class FormatArg {
public:
    enum class Kind { Int32, UInt32, Int64, UInt64, Text };

    FormatArg(const WCHAR* text) : kind_(Kind::Text), text_(text ? text : u"") {}
    FormatArg(const SuiString& text) : kind_(Kind::Text), text_(text.c_str()) {}
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    FormatArg(T value) {
        if constexpr (std::is_signed_v<T>) {
            kind_ = sizeof(T) > 4 ? Kind::Int64 : Kind::Int32;
            value_ = static_cast<uint64_t>(static_cast<int64_t>(value));
        } else {
            kind_ = sizeof(T) > 4 ? Kind::UInt64 : Kind::UInt32;
            value_ = static_cast<uint64_t>(value);
        }
    }

    Kind kind() const { return kind_; }
    const WCHAR* text() const { return text_; }
    uint64_t value() const { return value_; }

private:
    Kind kind_ = Kind::Text;
    const WCHAR* text_ = nullptr;
    uint64_t value_ = 0;
};

template <class... Args>
bool SuiString::Format(const WCHAR* format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(u"")};
    return FormatArguments(format, list, static_cast<int>(sizeof...(Args)));
}

template <class... Args>
bool SuiString::FormatResource(UINT id, const Args&... args) {
    SuiString format;
    if (!format.LoadString(id)) {
        Empty();
        return false;
    }
    return Format(format.c_str(), args...);
}

template <class... Args>
bool SuiString::AppendFormat(const WCHAR* format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(u"")};
    return AppendFormatArguments(format, list, static_cast<int>(sizeof...(Args)));
}

template <class... Args>
bool SuiString::AppendFormatResource(UINT id, const Args&... args) {
    SuiString format;
    if (!format.LoadString(id)) return false;
    return AppendFormat(format.c_str(), args...);
}

template <class Operation>
inline bool SuiString::OnMovedBlock(Operation operation) {
    SuiString old;
    TransferTo(old);
    return operation();  // `old` keeps the characters the pointer reads until here
}

template <class Operation>
inline bool SuiString::OnCopy(Operation operation) {
    SuiString copy(*this);
    if (GetLength() && copy.GetLength() != GetLength()) {
        Empty();
        return false;
    }
    if (!operation(copy)) {
        Empty();
        return false;
    }
    copy.TransferTo(*this);
    return true;
}
