// The framework's data objects as an OLE client sees them (through IDataObject only), and the
// reading helpers over foreign objects with hand-made blocks.
#include "sui/win/core/DataObjects.h"
#include "sui/win/core/SuiStringSources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "tests/sui/win/core/SuiTestSupport.h"
#include "tests/support/ForeignDataObject.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Content aspect with no target device. lindex defaults to -1 and the medium to global memory, the
// combination most cases here accept.
FORMATETC Format(UINT format, LONG lindex = -1, DWORD tymed = TYMED_HGLOBAL) {
    return FORMATETC{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, lindex, tymed};
}

// The block a GetData answer carries, as bytes; the medium is released.
Bytes TakeBlock(STGMEDIUM& medium) {
    Bytes bytes;
    // Only a global-memory medium is read, and the whole size GlobalSize reports is copied,
    // terminators included. Other media give no bytes, but the medium is released either way.
    if (medium.tymed == TYMED_HGLOBAL) {
        auto* p = static_cast<unsigned char*>(GlobalLock(medium.hGlobal));
        bytes.assign(p, p + GlobalSize(medium.hGlobal));
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return bytes;
}

// UTF-16 as little-endian bytes, low byte first: u"a" becomes {0x61, 0}. A zero char in the view
// becomes two zero bytes.
Bytes Wide(std::u16string_view text) {
    Bytes bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    return bytes;
}

// One byte per char, copied without conversion.
Bytes Narrow(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A release object that must not be released: GetData hands the block over.
class Unreleased : public IUnknown {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    // Counts calls so a test can see that GetData did not release what the caller left in
    // pUnkForRelease. It never frees itself.
    ULONG Release() override {
        ++released;
        return 1;
    }
    int released = 0;
};

// Takes the IDataObject face, then drops the creation reference, so the caller ends up holding the
// reference the query added.
IDataObject* AsDataObject(IUnknown* object) {
    void* data = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IDataObject, &data), S_OK);
    object->Release();
    return static_cast<IDataObject*>(data);
}

class DataObjectsTest : public suitest::FrameworkTest {};

// Wide and ANSI text objects convert to each other, while a registered format is offered only as
// itself, in wide form. lindex must be -1, and the requested tymed must include global memory.
TEST_F(DataObjectsTest, TextObjectsOfferTheirFormatsWithTheMediaAndIndexTheyAsk) {
    // The returned number is used only as a registered clipboard format.
    const UINT registered = RegisterClipboardFormatW(u"Corvane Network Name");
    IDataObject* wide = AsDataObject(CreateTextDataObject(u"payload", CF_UNICODETEXT));
    IDataObject* ansi = AsDataObject(CreateTextDataObject(u"payload", CF_TEXT));
    IDataObject* own = AsDataObject(CreateTextDataObject(u"payload", registered));
    // Length 8 takes the terminating zero along, so the expected blocks are 8 bytes narrow and 16
    // wide.
    const Bytes narrowText = Narrow(std::string_view("payload", 8));
    const Bytes wideText = Wide(std::u16string_view(u"payload", 8));
    struct Case {
        const char* name;
        IDataObject* object;
        FORMATETC format;
        HRESULT expected;
        Bytes block;
    };
    // Mixed stream-or-global requests succeed because global memory is among them. When both
    // lindex and tymed are wrong, DV_E_LINDEX comes back, so the index is checked first.
    const Case cases[] = {
        {"wide as ANSI", wide, Format(CF_TEXT), S_OK, narrowText},
        {"wide as wide", wide, Format(CF_UNICODETEXT), S_OK, wideText},
        {"ANSI as wide", ansi, Format(CF_UNICODETEXT), S_OK, wideText},
        {"ANSI as ANSI", ansi, Format(CF_TEXT), S_OK, narrowText},
        {"registered as itself", own, Format(registered), S_OK, wideText},
        {"registered as ANSI", own, Format(CF_TEXT), DV_E_FORMATETC, {}},
        {"registered as wide", own, Format(CF_UNICODETEXT), DV_E_FORMATETC, {}},
        {"text as file list", wide, Format(CF_HDROP), DV_E_FORMATETC, {}},
        {"lindex 0", wide, Format(CF_UNICODETEXT, 0), DV_E_LINDEX, {}},
        {"a stream only", wide, Format(CF_UNICODETEXT, -1, TYMED_ISTREAM), DV_E_TYMED, {}},
        {"a stream or global memory", wide, Format(CF_UNICODETEXT, -1, TYMED_ISTREAM | TYMED_HGLOBAL), S_OK, wideText},
        {"index before medium", wide, Format(CF_UNICODETEXT, 3, TYMED_ISTREAM), DV_E_LINDEX, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FORMATETC format = c.format;
        EXPECT_EQ(c.object->QueryGetData(&format), c.expected);
        Unreleased caller;
        STGMEDIUM medium{};
        // Pre-filled so the checks can see GetData overwrite it with null without releasing it.
        medium.pUnkForRelease = &caller;  // whatever the caller had there
        ASSERT_EQ(c.object->GetData(&format, &medium), c.expected);
        // A refused request leaves nothing to free.
        if (c.expected != S_OK) continue;
        EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
        EXPECT_EQ(medium.pUnkForRelease, nullptr) << "the receiver owns the block";
        EXPECT_EQ(TakeBlock(medium), c.block);
        EXPECT_EQ(caller.released, 0);
        // DataObjectHasFormat agrees with each format the object answered.
        EXPECT_EQ(DataObjectHasFormat(c.object, c.format.cfFormat), true);
    }
    // A registered-format object does not offer CF_TEXT, and a null object answers false.
    EXPECT_FALSE(DataObjectHasFormat(own, CF_TEXT));
    EXPECT_FALSE(DataObjectHasFormat(nullptr, CF_TEXT));
    wide->Release();
    ansi->Release();
    own->Release();
}

// Text objects and file-list objects give the same fixed answers for the rest of IDataObject, and
// E_INVALIDARG for null pointers.
TEST_F(DataObjectsTest, TheRestOfTheInterfaceAnswersItsFixedCodesAndRefusesNullPointers) {
    IDataObject* objects[] = {AsDataObject(CreateTextDataObject(u"x", CF_UNICODETEXT)),
                              CreateFileListDataObject(nullptr, 0)};
    for (IDataObject* object : objects) {
        // Seeded non-null so the test sees a failed QueryInterface clear it.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(object->QueryInterface(IID_IDropTarget, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(object->QueryInterface(IID_IUnknown, &out), S_OK);
        EXPECT_EQ(out, static_cast<void*>(object));
        // Returning 1 shows the successful IUnknown query added to the reference held since
        // creation.
        EXPECT_EQ(object->Release(), 1u) << "QueryInterface counted";
        EXPECT_EQ(object->QueryInterface(IID_IDataObject, nullptr), E_INVALIDARG);

        FORMATETC in = Format(CF_UNICODETEXT, 5, TYMED_FILE);
        // A non-null device pointer: the canonical copy clears it to null but keeps lindex 5 and
        // TYMED_FILE.
        in.ptd = reinterpret_cast<DVTARGETDEVICE*>(&in);
        FORMATETC out2{};
        EXPECT_EQ(object->GetCanonicalFormatEtc(&in, &out2), DATA_S_SAMEFORMATETC);
        EXPECT_EQ(out2.ptd, nullptr);
        EXPECT_EQ(out2.lindex, 5);
        EXPECT_EQ(out2.tymed, TYMED_FILE);
        EXPECT_EQ(object->GetCanonicalFormatEtc(&in, nullptr), E_INVALIDARG);

        STGMEDIUM medium{};
        EXPECT_EQ(object->GetDataHere(&in, &medium), DV_E_FORMATETC);
        EXPECT_EQ(object->SetData(&in, &medium, TRUE), E_NOTIMPL);
        IEnumFORMATETC* formats = nullptr;
        EXPECT_EQ(object->EnumFormatEtc(1, &formats), E_NOTIMPL);
        DWORD connection = 0;
        EXPECT_EQ(object->DAdvise(&in, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
        EXPECT_EQ(object->DUnadvise(1), OLE_E_ADVISENOTSUPPORTED);
        // Seeded non-null so the test sees EnumDAdvise clear it.
        IEnumSTATDATA* advises = reinterpret_cast<IEnumSTATDATA*>(&in);
        EXPECT_EQ(object->EnumDAdvise(&advises), OLE_E_ADVISENOTSUPPORTED);
        EXPECT_EQ(advises, nullptr);
        EXPECT_EQ(object->EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);

        FORMATETC good = Format(CF_UNICODETEXT);
        EXPECT_EQ(object->GetData(nullptr, &medium), E_INVALIDARG);
        EXPECT_EQ(object->GetData(&good, nullptr), E_INVALIDARG);
        EXPECT_EQ(object->QueryGetData(nullptr), E_INVALIDARG);
        // The last reference: the count reaches 0.
        EXPECT_EQ(object->Release(), 0u);
    }
}

// The block is a 20-byte header, then each non-empty path with its terminator, then one more zero
// char. Empty and null entries are skipped.
TEST_F(DataObjectsTest, FileListsMakeTheShellsBlockAndReadBackInOrder) {
    const WCHAR* paths[] = {u"C:\\a", u"", u"D:\\bc\\d", nullptr};
    IDataObject* list = CreateFileListDataObject(paths, 4);
    ASSERT_NE(list, nullptr);
    FORMATETC format = Format(CF_HDROP);
    STGMEDIUM medium{};
    ASSERT_EQ(list->GetData(&format, &medium), S_OK);
    EXPECT_EQ(medium.pUnkForRelease, nullptr);
    // Name offset 20 in bytes 0 to 3, little-endian, and byte 16 set to 1 for wide names.
    Bytes expected = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    for (const Bytes& part : {Wide(std::u16string_view(u"C:\\a", 5)), Wide(std::u16string_view(u"D:\\bc\\d", 8)), Bytes{0, 0}})
        expected.insert(expected.end(), part.begin(), part.end());
    Bytes block = TakeBlock(medium);
    // 20 header + 10 for C:\a and its terminator + 16 for D:\bc\d and its terminator + 2 for the
    // final zero char = 48.
    EXPECT_EQ(block.size(), 20u + 10u + 16u + 2u) << "empty paths are left out";
    EXPECT_EQ(block, expected);

    const WCHAR* two[] = {u"abc", u"abcde"};
    IDataObject* small = CreateFileListDataObject(two, 2);
    ASSERT_EQ(small->GetData(&format, &medium), S_OK);
    // abc with its terminator is 4 chars (8 bytes) and abcde is 6 chars (12 bytes).
    EXPECT_EQ(TakeBlock(medium).size(), 42u) << "20 + 8 + 12 + 2";
    FORMATETC text = Format(CF_UNICODETEXT);
    // A file list offers only CF_HDROP.
    EXPECT_EQ(small->GetData(&text, &medium), DV_E_FORMATETC);

    StringList read;
    // Reading back gives the names in block order, with the skipped entries absent.
    ASSERT_TRUE(GetFileListFromDataObject(list, read));
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(suitest::U16Text(*read.GetAt(0)), u"C:\\a");
    EXPECT_EQ(suitest::U16Text(*read.GetAt(1)), u"D:\\bc\\d");
    SuiString none;
    // No text in a file list: false with ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(GetTextFromDataObject(list, CF_UNICODETEXT, none));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    list->Release();
    small->Release();
}

// A GlobalAlloc failure makes GetData answer STG_E_MEDIUMFULL with a null handle, for both text
// formats and for file lists. The text reader then fails with ERROR_FILE_NOT_FOUND and empties its
// output.
TEST_F(DataObjectsTest, AnAllocationFailureIsAFullMedium) {
    IDataObject* text = AsDataObject(CreateTextDataObject(u"payload", CF_UNICODETEXT));
    const WCHAR* paths[] = {u"C:\\a"};
    IDataObject* files = CreateFileListDataObject(paths, 1);
    const FORMATETC formats[] = {Format(CF_TEXT), Format(CF_UNICODETEXT)};
    for (FORMATETC format : formats) {
        // The simulated machine is told to fail GlobalAlloc with ERROR_NOT_ENOUGH_MEMORY, armed
        // anew before each call that should fail.
        machine->failures().Fail("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1);
        STGMEDIUM medium{};
        EXPECT_EQ(text->GetData(&format, &medium), STG_E_MEDIUMFULL);
        EXPECT_EQ(medium.hGlobal, nullptr);
    }
    machine->failures().Fail("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1);
    FORMATETC drop = Format(CF_HDROP);
    STGMEDIUM medium{};
    EXPECT_EQ(files->GetData(&drop, &medium), STG_E_MEDIUMFULL);
    machine->failures().Fail("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1);
    SuiString out(u"old");
    EXPECT_FALSE(GetTextFromDataObject(text, CF_UNICODETEXT, out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(out.IsEmpty());
    text->Release();
    files->Release();
}

using ForeignData = testsupport::ForeignDataObject;

// A DROPFILES header: names at `offset`, wide or not.
Bytes Header(uint32_t offset, bool wide = true) {
    // Twenty zero bytes, with the offset written little-endian into bytes 0 to 3 and the wide flag
    // in byte 16, the same layout checked at the block above.
    Bytes bytes(20, 0);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(offset >> (8 * i));
    bytes[16] = wide ? 1 : 0;
    return bytes;
}

// Joins byte blocks, so a test block reads as header + padding + names.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The terminators come from the literal itself; Wide adds none.
Bytes Names(std::u16string_view names) { return Wide(names); }  // with the embedded terminators

// Names are accepted only when the offset lies at or after the 20-byte header and inside the
// block, and each name up to the list's end is terminated within it. Broken wide blocks fail with
// ERROR_INVALID_DATA, while ANSI, header-only and short blocks fail with ERROR_FILE_NOT_FOUND.
TEST_F(DataObjectsTest, ForeignFileListBlocksAreReadOnlyInsideAndRefusedWhenBroken) {
    using namespace std::string_view_literals;
    struct Case {
        const char* name;
        Bytes block;
        bool ok;
        DWORD error;
        std::vector<std::u16string> names;
    };
    // Offset at the end: a 20-byte header plus 6 name bytes makes 26 bytes, so offset 26 leaves no
    // room. A final name whose terminator ends the block is enough; the double zero is not
    // required. An odd trailing byte is ignored.
    const Case cases[] = {
        {"two names", Header(20) + Names(u"a\0bc\0\0"sv), true, 0, {u"a", u"bc"}},
        {"no final terminator", Header(20) + Names(u"a\0bc\0"sv), true, 0, {u"a", u"bc"}},
        {"an empty name ends the list", Header(20) + Names(u"a\0\0bc\0\0"sv), true, 0, {u"a"}},
        {"no names at all", Header(20) + Names(u"\0"sv), true, 0, {}},
        {"names further on", Header(24) + Bytes{9, 9, 9, 9} + Names(u"x\0\0"sv), true, 0, {u"x"}},
        {"names at an odd offset", Header(21) + Bytes{9} + Names(u"yz\0\0"sv), true, 0, {u"yz"}},
        {"an odd last byte", Header(20) + Names(u"a\0\0"sv) + Bytes{7}, true, 0, {u"a"}},
        {"offset inside the header", Header(8) + Names(u"a\0\0"sv), false, ERROR_INVALID_DATA, {}},
        {"offset 19", Header(19) + Names(u"a\0\0"sv), false, ERROR_INVALID_DATA, {}},
        {"offset 0", Header(0) + Names(u"a\0\0"sv), false, ERROR_INVALID_DATA, {}},
        {"offset at the end", Header(26) + Names(u"a\0\0"sv), false, ERROR_INVALID_DATA, {}},
        {"offset far beyond", Header(0xFFFFFFF0u) + Names(u"a\0\0"sv), false, ERROR_INVALID_DATA, {}},
        {"no terminators", Header(20) + Names(u"abc"sv), false, ERROR_INVALID_DATA, {}},
        {"the second name cut off", Header(20) + Names(u"a\0bc"sv), false, ERROR_INVALID_DATA, {}},
        {"ANSI names", Header(20, false) + Narrow(std::string_view("a\0bc\0\0", 6)), false, ERROR_FILE_NOT_FOUND, {}},
        {"header only", Header(20), false, ERROR_FILE_NOT_FOUND, {}},
        {"shorter than a header", Bytes{20, 0, 0}, false, ERROR_FILE_NOT_FOUND, {}},
        {"empty block", Bytes{}, false, ERROR_FILE_NOT_FOUND, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForeignData data(c.block);
        StringList list;
        // Seeded with an entry so the test sees the list emptied on failure and replaced on
        // success.
        list.Append(u"left over");
        // Cleared so the code checked after a failure is the one the reader set.
        SetLastError(0);
        EXPECT_EQ(GetFileListFromDataObject(&data, list), c.ok);
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        std::vector<std::u16string> names;
        for (int i = 0; i < list.GetCount(); ++i) names.push_back(suitest::U16Text(*list.GetAt(i)));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(data.references, 1u);
    }

    ForeignData stream(Header(20) + Names(u"a\0\0"sv));
    // Global memory is the only medium read; a stream answer fails as if the format were absent.
    stream.tymed = TYMED_ISTREAM;
    StringList list;
    EXPECT_FALSE(GetFileListFromDataObject(&stream, list)) << "another medium";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    stream.tymed = TYMED_HGLOBAL;
    // A failing GetData answer gives the same ERROR_FILE_NOT_FOUND.
    stream.answer = DV_E_FORMATETC;
    EXPECT_FALSE(GetFileListFromDataObject(&stream, list));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A null object fails with ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(GetFileListFromDataObject(nullptr, list));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Text is read up to the first zero char or the block's end, and an odd trailing byte of wide text
// is dropped. Empty blocks succeed with empty text. AssignFromDataObject gives the same result
// into a member string.
TEST_F(DataObjectsTest, ForeignTextBlocksAreTakenUpToTheirFirstZeroOrTheirEnd) {
    using namespace std::string_view_literals;
    struct Case {
        const char* name;
        UINT format;
        Bytes block;
        std::u16string text;
    };
    const Case cases[] = {
        {"ANSI with its zero", CF_TEXT, Narrow(std::string_view("abc\0zz", 6)), u"abc"},
        {"ANSI without a zero", CF_TEXT, Narrow("abc"), u"abc"},
        {"wide with its zero", CF_UNICODETEXT, Wide(u"ab\0z"sv), u"ab"},
        {"wide without a zero", CF_UNICODETEXT, Wide(u"ab"sv), u"ab"},
        {"wide with an odd last byte", CF_UNICODETEXT, Wide(u"ab"sv) + Bytes{0x41}, u"ab"},
        {"empty block", CF_UNICODETEXT, Bytes{}, u""},
        {"empty ANSI block", CF_TEXT, Bytes{}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForeignData data(c.block);
        SuiString out(u"old");
        EXPECT_TRUE(GetTextFromDataObject(&data, c.format, out));
        EXPECT_EQ(suitest::U16Text(out), c.text);
        SuiString member;
        EXPECT_TRUE(AssignFromDataObject(member, &data, c.format));
        EXPECT_EQ(suitest::U16Text(member), c.text);
    }
    // A null object fails with ERROR_INVALID_PARAMETER and still empties the output.
    SuiString out(u"old");
    EXPECT_FALSE(GetTextFromDataObject(nullptr, CF_TEXT, out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(out.IsEmpty());
}

}  // namespace
