#pragma once
// The framework's own mutable, single-owner UTF-16 string: a pointer to the first character of a
// block that starts with an 8-byte header (capacity and length in bytes); null and empty strings
// read alike. A text of up to kInlineCharacters characters lives in a block inside the object (so
// the Ids and short values markup is made of need no heap block); a longer one on the heap. A
// pointer into the text therefore lasts as long as the string stays where it is and unchanged:
// moving the string moves a short text. Every operation answers true on success and false with the
// thread's last error set (SuiGetLastError, the platform's slot); none throws. A text argument
// that points into the string itself is handled (the aliasing rule): assigning, appending or
// inserting a string's own text works.
//
// What only one platform has (code pages, resources, the clipboard, paths, the registry, the
// Windows number and date formats) lives in that platform's half, on top of this class.
//
// Sizes: a string holds at most kMaxCharacters characters, so that its byte counts stay within
// 32 bits; asking for more fails with kSuiErrorOutOfMemory before anything is allocated.
#include <cstdint>
#include <type_traits>


class FormatArg;

class SuiString {
public:
    static constexpr int kMaxCharacters = 0x3FFFFFF0;
    // The capacity of the block inside the object, which is also the least heap capacity.
    static constexpr int kInlineCharacters = 16;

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
        char16_t* Buffer() const { return buffer_; }
        // Shortens the text to k characters (a longer k is ignored).
        void SetLength(int k);

    private:
        SuiString& string_;
        char16_t* buffer_ = nullptr;
        bool ok_ = true;
    };

    SuiString() {}
    SuiString(const char16_t* text, int count = -1);
    SuiString(const SuiString& other, int count = -1);
    SuiString(SuiString&& other) noexcept;
    SuiString& operator=(const SuiString& other);
    SuiString& operator=(SuiString&& other) noexcept;
    ~SuiString();

    // ---- Reading ----
    const char16_t* c_str() const { return text_ ? text_ : u""; }
    const char16_t* GetPointer() const { return c_str(); }
    const char16_t* GetText() const { return c_str(); }
    int GetLength() const { return text_ ? header()->lengthBytes / 2 : 0; }
    int GetCapacity() const { return text_ ? header()->capacityBytes / 2 : 0; }
    bool IsEmpty() const { return GetLength() == 0; }
    char16_t GetAt(int index) const { return text_[index]; }
    bool Equals(const char16_t* text) const;
    uint32_t GetHash() const;
    // Whether a pointer lies within the characters, the terminator included.
    bool IsInside(const char16_t* pointer) const;

    // ---- The block ----
    bool Reserve(int count);
    bool Empty();
    void Free();
    void TransferTo(SuiString& other);

    // ---- Changing the text ----
    bool Assign(const char16_t* text, int count = -1);
    bool Assign(const SuiString& text) { return Assign(text.c_str(), text.GetLength()); }
    bool Append(const char16_t* text, int count = -1);
    bool Append(const SuiString& text) { return Append(text.c_str(), text.GetLength()); }
    bool AppendRepeated(char16_t c, int count);
    bool Insert(const char16_t* text, int count = -1);
    bool InsertRepeated(char16_t c, int count);
    bool Truncate(int count);
    bool RemoveLeading(int count);
    bool RemoveTrailing(int count);
    bool TrimLeft();
    bool TrimRight();
    bool Trim();
    bool Replace(const char16_t* find, const char16_t* with);
    bool ReplaceChar(char16_t c, char16_t with);
    bool RemoveChar(char16_t c);
    bool RemoveNonPrintable();
    bool RemoveNonLatin1();
    bool RemoveNonAscii();
    bool ToLower();
    bool ToUpper();
    // Takes the next token of the caller's text at `cursor` and moves the cursor past it and its
    // separator (0: tokens are separated by white space). kSuiErrorNoMoreFiles when only white space
    // is left, kSuiErrorInvalidParameter for an empty token or a separator with nothing after it.
    bool NextToken(const char16_t*& cursor, char16_t separator);
    int CopyTo(char16_t* buffer, int size) const;
    bool StartsWith(const char16_t* prefix) const;
    bool EndsWith(const char16_t* suffix) const;

    // ---- Encodings ----
    // Text encodings of decoded and saved text files.
    static constexpr int kEncodingAnsi = 1;
    static constexpr int kEncodingUtf8 = 2;
    static constexpr int kEncodingUtf16LE = 4;

    // UTF-8 bytes (-1: up to a NUL), converted as the platform converts them.
    bool AssignUtf8(const char* bytes, int count = -1);
    // The text and its terminator as UTF-8 into the buffer; kSuiErrorOutOfMemory when it does not fit.
    bool ToUtf8(char* buffer, int size) const;

    // ---- Formatting (message formats with typed arguments) ----
    // Inserts "%1".."%99" take the argument of that number as text, "%N!conversion!" formats it
    // with a printf conversion (d, i, u, x, X, o, c, with flags, width, precision and I64).
    // An insert beyond the arguments, or a conversion that does not fit its argument (a text for
    // a number, a number for a text, a 64-bit value that a 32-bit conversion would cut), fails
    // with kSuiErrorInvalidParameter and an empty string.
    template <class... Args>
    bool Format(const char16_t* format, const Args&... args);
    template <class... Args>
    bool AppendFormat(const char16_t* format, const Args&... args);
    bool FormatArguments(const char16_t* format, const FormatArg* arguments, int count);
    bool AppendFormatArguments(const char16_t* format, const FormatArg* arguments, int count);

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

private:
    Header* header() const { return reinterpret_cast<Header*>(reinterpret_cast<char*>(text_) - sizeof(Header)); }
    bool IsInline() const { return text_ == inline_.characters; }
    // Makes the block inside the object this (empty) string's block.
    void UseInline();
    // Moves the text into a heap block of exactly `capacity` characters.
    bool MoveToHeap(int64_t capacity);
    void SetLengthUnchecked(int count);
    // Puts `count` characters at `position`: the text's, or `fill` repeated when text is null.
    bool Splice(int position, const char16_t* text, char16_t fill, int count);
    // Runs `operation` on a temporary holding this string's block when `pointer` lies inside it
    // (the pointer then still reads the old text), and frees the old block afterwards.
    template <class Operation>
    bool OnMovedBlock(Operation operation);
    // For the operations that keep the text: runs on a copy and takes the copy's block.
    template <class Operation>
    bool OnCopy(Operation operation);
    bool Filter(bool (*keep)(char16_t));
    bool FormatIntoThis(const char16_t* format, const FormatArg* arguments, int count, bool append);

    char16_t* text_ = nullptr;
    // The block inside the object, laid out as a heap block is (header, characters, terminator and
    // two spare units); its contents mean something only while text_ points into it.
    struct InlineBlock {
        Header header;
        char16_t characters[kInlineCharacters + 2];
    } inline_;
};

// One argument of SuiString::Format: a text or an integer of 32 or 64 bits.
class FormatArg {
public:
    enum class Kind { Int32, UInt32, Int64, UInt64, Text };

    FormatArg(const char16_t* text) : kind_(Kind::Text), text_(text ? text : u"") {}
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
    const char16_t* text() const { return text_; }
    uint64_t value() const { return value_; }

private:
    Kind kind_ = Kind::Text;
    const char16_t* text_ = nullptr;
    uint64_t value_ = 0;
};

template <class... Args>
bool SuiString::Format(const char16_t* format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(u"")};
    return FormatArguments(format, list, static_cast<int>(sizeof...(Args)));
}

template <class... Args>
bool SuiString::AppendFormat(const char16_t* format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(u"")};
    return AppendFormatArguments(format, list, static_cast<int>(sizeof...(Args)));
}

template <class Operation>
inline bool SuiString::OnMovedBlock(Operation operation) {
    // A text inside the object cannot move away from the pointer: the string takes a heap block
    // instead, and the block inside the object keeps the characters the pointer reads.
    if (IsInline()) return MoveToHeap(GetCapacity()) && operation();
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
