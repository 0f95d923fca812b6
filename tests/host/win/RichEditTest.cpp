// The rich-edit stand-in: text services bound by ordinal, their messages, layout and drawing; the
// "RichEdit20W" control with RTF streamed in; the machine's switches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/library.h"
#include "host/win/messages.h"
#include "host/win/richedit.h"
#include "host/win/syscolor.h"
#include "host/win/user.input.h"
#include "host/win/user.paint.h"
#include "host/win/versioninfo.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;

// A minimal host: fixed formats and bits, counting its references.
class TestHost final : public ITextHost {
public:
    // Fills the formats that the services read through TxGetCharFormat and TxGetParaFormat; the
    // masks say which fields are meaningful.
    TestHost() {
        charFormat.cbSize = sizeof charFormat;
        charFormat.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_WEIGHT | CFM_ITALIC | CFM_UNDERLINE;
        charFormat.yHeight = 180;  // 9 points: 12 pixels at 96 per inch
        charFormat.wWeight = FW_NORMAL;
        // Copies the six-letter face with its terminating NUL, 7 units in all.
        std::memcpy(charFormat.szFaceName, u"Tahoma", 7 * sizeof(WCHAR));
        paraFormat.cbSize = sizeof paraFormat;
        paraFormat.dwMask = PFM_ALIGNMENT;
        paraFormat.wAlignment = PFA_LEFT;
    }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // AddRef and Release only count. The host lives on the test's stack and is never deleted at
    // zero, so refs shows how many references the services still hold.
    ULONG AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG Release() override { return static_cast<ULONG>(--refs); }
    HDC TxGetDC() override { return nullptr; }
    INT TxReleaseDC(HDC) override { return 1; }
    BOOL TxShowScrollBar(INT, BOOL) override { return FALSE; }
    BOOL TxEnableScrollBar(INT, INT) override { return FALSE; }
    BOOL TxSetScrollRange(INT, LONG, INT, BOOL) override { return FALSE; }
    BOOL TxSetScrollPos(INT, INT, BOOL) override { return FALSE; }
    void TxInvalidateRect(const RECT*, BOOL) override {}
    void TxViewChange(BOOL) override {}
    BOOL TxCreateCaret(HBITMAP, INT, INT) override { return FALSE; }
    BOOL TxShowCaret(BOOL) override { return FALSE; }
    BOOL TxSetCaretPos(INT, INT) override { return FALSE; }
    BOOL TxSetTimer(UINT, UINT) override { return FALSE; }
    void TxKillTimer(UINT) override {}
    void TxScrollWindowEx(INT, INT, const RECT*, const RECT*, HRGN, RECT*, UINT) override {}
    void TxSetCapture(BOOL) override {}
    void TxSetFocus() override {}
    void TxSetCursor(HCURSOR, BOOL) override {}
    BOOL TxScreenToClient(POINT*) override { return FALSE; }
    BOOL TxClientToScreen(POINT*) override { return FALSE; }
    HRESULT TxActivate(LONG*) override { return S_OK; }
    HRESULT TxDeactivate(LONG) override { return S_OK; }
    // Reports an empty client rectangle and no inset; the tests pass their sizes explicitly to
    // TxGetNaturalSize and TxDraw.
    HRESULT TxGetClientRect(RECT* rect) override { return *rect = {}, S_OK; }
    HRESULT TxGetViewInset(RECT* rect) override { return *rect = {}, S_OK; }
    HRESULT TxGetCharFormat(const CHARFORMAT2W** format) override { return *format = &charFormat, S_OK; }
    HRESULT TxGetParaFormat(const PARAFORMAT2** format) override { return *format = &paraFormat, S_OK; }
    COLORREF TxGetSysColor(int index) override { return GetSysColor(index); }
    HRESULT TxGetBackStyle(LONG* style) override { return *style = TXTBACK_TRANSPARENT, S_OK; }
    // The host sets no length limit: the largest DWORD.
    HRESULT TxGetMaxLength(DWORD* length) override { return *length = 0xFFFFFFFF, S_OK; }
    HRESULT TxGetScrollBars(DWORD* bars) override { return *bars = 0, S_OK; }
    HRESULT TxGetPasswordChar(WCHAR*) override { return S_FALSE; }
    // The starting value of -1 reports no accelerator position.
    HRESULT TxGetAcceleratorPos(LONG* position) override { return *position = accelerator, S_OK; }
    HRESULT TxGetExtent(SIZEL*) override { return E_NOTIMPL; }
    HRESULT OnTxCharFormatChange(const CHARFORMAT2W*) override { return S_OK; }
    HRESULT OnTxParaFormatChange(const PARAFORMAT2*) override { return S_OK; }
    // Answers only the bits asked for, by ANDing the mask with propertyBits; asking for
    // TXTBIT_MULTILINE alone returns just that bit.
    HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override { return *bits = mask & propertyBits, S_OK; }
    HRESULT TxNotify(DWORD, void*) override { return S_OK; }
    HIMC TxImmGetContext() override { return nullptr; }
    void TxImmReleaseContext(HIMC) override {}
    HRESULT TxGetSelectionBarWidth(LONG* width) override { return *width = 0, S_OK; }

    int refs = 0;
    LONG accelerator = -1;
    // Rich text, multiple lines and word wrap; the wrapping cases in the layout test depend on all
    // three.
    DWORD propertyBits = TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_WORDWRAP;
    CHARFORMAT2W charFormat{};
    PARAFORMAT2 paraFormat{};
};

class WinRichEdit : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixed font mode gives every glyph the same width, which the pixel and size numbers below
        // rely on.
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::Fixed; });
    }
    // Every GDI object a test makes must be gone by its end. start is counted when the fixture is
    // built, after machine, because members initialise in declaration order.
    void TearDown() override { EXPECT_EQ(hostwin::CountGdiObjects(), start); }

    // CreateTextServices as the product binds it: riched20.dll, ordinal 4.
    PCreateTextServices BindCreateTextServices() {
        // Kept in library so the test can call FreeLibrary and look up more exports; each call
        // loads the module again.
        library = LoadLibraryW(u"riched20.dll");
        if (!library) return nullptr;
        // An ordinal travels in the name argument as a pointer-sized integer below 65536, in the
        // MAKEINTRESOURCE form.
        return ProcAs<HRESULT(IUnknown*, ITextHost*, IUnknown**)>(
            GetProcAddress(library, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(4))));
    }

    ITextServices* MakeServices(TestHost& host) {
        PCreateTextServices create = BindCreateTextServices();
        EXPECT_NE(create, nullptr);
        if (!create) return nullptr;
        IUnknown* unknown = nullptr;
        // There is no outer object; the host's reference count shows that the services keep the
        // host.
        EXPECT_EQ(create(nullptr, &host, &unknown), S_OK);
        ITextServices* services = nullptr;
        EXPECT_EQ(unknown->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&services)), S_OK);
        // The IUnknown is released once ITextServices is held, so the test only has to release the
        // returned pointer.
        unknown->Release();
        return services;
    }

    // Appends text as a run with its own format: it moves to the end, inserts the text, selects
    // just what was inserted and formats that selection.
    static void AppendRun(ITextServices* services, const char16_t* text, DWORD effects, LONG weight = FW_NORMAL,
                          COLORREF colour = 0) {
        // {-1, -1} puts a collapsed selection at the end of the text.
        CHARRANGE end{-1, -1};
        services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end), nullptr);
        CHARRANGE at{};
        // Reads back where the end lies, which is where the new run starts.
        services->TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&at), nullptr);
        services->TxSendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text), nullptr);
        // cpMax -1 runs to the end, so the selection covers exactly the inserted text.
        CHARRANGE run{at.cpMin, -1};
        services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&run), nullptr);
        CHARFORMAT2W format{};
        format.cbSize = sizeof format;
        // The mask covers weight, italic, underline and colour; effects, weight and colour supply
        // their values.
        format.dwMask = CFM_WEIGHT | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR;
        format.dwEffects = effects;
        format.wWeight = static_cast<WORD>(weight);
        format.crTextColor = colour;
        services->TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format), nullptr);
    }

    sim::ScopedMachine machine;
    hostwin::GdiCounts start = hostwin::CountGdiObjects();
    HMODULE library = nullptr;
};

TEST_F(WinRichEdit, TextServicesAreBoundByOrdinalAndByName) {
    ASSERT_NE(BindCreateTextServices(), nullptr);
    // The ordinal-4 export and the export named CreateTextServices must be the same function.
    EXPECT_EQ(reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(BindCreateTextServices())),
              GetProcAddress(library, "CreateTextServices"));
    // No export has ordinal 5, so the lookup gives null and ERROR_PROC_NOT_FOUND.
    EXPECT_EQ(GetProcAddress(library, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(5))), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleW(u"msftedit.dll"), nullptr) << "not loaded unless someone loads it";
}

TEST_F(WinRichEdit, RunsWrapAcrossEachOtherAndKeepTheirFormats) {
    TestHost host;
    ITextServices* services = MakeServices(host);
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(host.refs, 1) << "the services hold their host";
    // Fixed font, 12 pixels: every character 6 wide, lines 12 high.
    AppendRun(services, u"aaa bbb ", 0);
    // The runs are plain "aaa bbb " (8 characters), bold red "ccc ddd" (7) and italic underlined "
    // eee" (4): 19 characters in all.
    AppendRun(services, u"ccc ddd", CFE_BOLD, FW_BOLD, RGB(200, 0, 0));
    AppendRun(services, u" eee", CFE_ITALIC | CFE_UNDERLINE);

    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    // Position 9 lies inside "ccc", which starts at 8, so the empty selection reports the bold
    // run's format.
    CHARRANGE inBold{9, 9};
    services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&inBold), nullptr);
    services->TxSendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format), nullptr);
    EXPECT_EQ(format.wWeight, FW_BOLD);
    EXPECT_EQ(format.crTextColor, RGB(200, 0, 0));
    // The face comes from the host's default format; the runs' mask leaves the face out.
    EXPECT_EQ(std::u16string(format.szFaceName), u"Tahoma");

    struct Case {
        LONG width;
        LONG naturalWidth, naturalHeight;
    } cases[] = {
        {1000, 19 * 6, 12},  // one line: "aaa bbb ccc ddd eee"
        {60, 7 * 6, 36},     // "aaa bbb" / "ccc ddd" / "eee"
        {100, 15 * 6, 24},   // "aaa bbb ccc ddd" / "eee"
        {10, 3 * 6, 60},     // a word per line, none broken
    };
    for (const Case& c : cases) {
        // The extent carries the width to fit into. For 60, ten 6-pixel characters fit but "aaa
        // bbb ccc" needs 11, so the lines are "aaa bbb", "ccc ddd" and "eee": widest 42, height 3
        // × 12 = 36.
        SIZEL extent{c.width, 1};
        LONG width = c.width, height = 1;
        ASSERT_EQ(services->TxGetNaturalSize(DVASPECT_CONTENT, nullptr, nullptr, nullptr, TXTNS_FITTOCONTENT, &extent,
                                             &width, &height),
                  S_OK);
        EXPECT_EQ(width, c.naturalWidth) << c.width;
        EXPECT_EQ(height, c.naturalHeight) << c.width;
    }

    // Drawn at width 60, the text takes the three-line layout of that case: lines at rows 0, 12
    // and 24.
    DibCanvas canvas(60, 40, 24);
    // Stride × 40 covers every row, so the canvas starts white.
    std::memset(canvas.memory(), 0xFF, canvas.Stride() * 40);
    RECTL bounds{0, 0, 60, 40};
    ASSERT_EQ(services->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, canvas.dc(), nullptr, &bounds, nullptr, nullptr,
                               nullptr, 0, TXTVIEW_INACTIVE),
              S_OK);
    // Line 2 starts with the bold red "ccc": red ink at its first glyph, black ink on line 1.
    auto inkIn = [&](int x0, int y0, int x1, int y1, uint32_t colour) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (canvas.Pixel(x, y) == colour) return true;
        return false;
    };
    EXPECT_TRUE(inkIn(0, 0, 6, 12, 0x000000));
    // Pixels read back as 0xRRGGBB, so RGB(200, 0, 0) reads as 0xC80000.
    EXPECT_TRUE(inkIn(0, 12, 6, 24, 0xC80000));
    EXPECT_FALSE(inkIn(0, 0, 60, 12, 0xC80000));
    // Line 3, "eee", is underlined across its run.
    EXPECT_TRUE(canvas.Pixel(1, 24 + 11) == 0 || canvas.Pixel(1, 24 + 10) == 0);

    services->Release();
    EXPECT_EQ(host.refs, 0) << "the services let their host go when they go";
    // No text-services object is still alive once the last one is released.
    EXPECT_EQ(hostwin::LiveTextServices(), 0);
    FreeLibrary(library);
}

TEST_F(WinRichEdit, SelectionRulesAndTheFaceFieldCut) {
    TestHost host;
    ITextServices* services = MakeServices(host);
    ASSERT_NE(services, nullptr);
    services->TxSendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"Hello"), nullptr);
    CHARRANGE range{2, -1}, read{};
    // cpMax -1 stretches the selection to the end, which is 5 for "Hello".
    services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), nullptr);
    services->TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&read), nullptr);
    EXPECT_EQ(read.cpMin, 2);
    EXPECT_EQ(read.cpMax, 5);
    // Replacing "llo" from position 2 leaves "He" followed by "y!".
    services->TxSendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"y!"), nullptr);
    WCHAR* text = nullptr;
    // TxGetText allocates the copy, and the caller frees it with CoTaskMemFree.
    ASSERT_EQ(services->TxGetText(&text), S_OK);
    EXPECT_EQ(std::u16string(text), u"Hey!");
    CoTaskMemFree(text);

    // A face field without its NUL is read as 31 units, never past the field.
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_FACE;
    // Fills every unit of the face field, leaving no room for a NUL.
    for (WCHAR& c : format.szFaceName) c = u'F';
    CHARRANGE all{0, -1};
    services->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all), nullptr);
    services->TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format), nullptr);
    CHARFORMAT2W back{};
    back.cbSize = sizeof back;
    services->TxSendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&back), nullptr);
    EXPECT_EQ(std::u16string(back.szFaceName), std::u16string(31, u'F'));
    services->Release();
    FreeLibrary(library);
}

TEST_F(WinRichEdit, MachineSwitchesTakeTheLibraryAwayOrMakeItOld) {
    // Reads the loaded module's file path and version resource, and returns the major and minor
    // numbers from the high and low words of dwFileVersionMS, or (-1, -1) when there is no version
    // data. It reads library, so MakeServices must have loaded the module first.
    auto majorMinor = [&]() -> std::pair<int, int> {
        std::u16string path = u"C:\\Windows\\System32\\riched20.dll";
        WCHAR name[260] = {};
        GetModuleFileNameW(library, name, 260);
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeW(name, &handle);
        if (!size) return {-1, -1};
        std::vector<BYTE> block(size);
        GetFileVersionInfoW(name, 0, size, block.data());
        VS_FIXEDFILEINFO* info = nullptr;
        UINT length = 0;
        VerQueryValueW(block.data(), u"\\", reinterpret_cast<void**>(&info), &length);
        return {HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS)};
    };
    {
        TestHost host;
        ITextServices* services = MakeServices(host);
        // By default the library reports version 5.31.
        EXPECT_EQ(majorMinor(), std::make_pair(5, 31));
        services->Release();
        FreeLibrary(library);
    }
    // Switch text that is not recognised is refused with false.
    EXPECT_FALSE(hostwin::SetRichEditSwitch("riched20 sideways"));
    // With the "old" switch, the same library reports 5.0.
    ASSERT_TRUE(hostwin::SetRichEditSwitch("riched20 old"));
    {
        TestHost host;
        ITextServices* services = MakeServices(host);
        EXPECT_EQ(majorMinor(), std::make_pair(5, 0));
        services->Release();
        FreeLibrary(library);
    }
    // With the "missing" switch, loading fails outright with ERROR_MOD_NOT_FOUND.
    ASSERT_TRUE(hostwin::SetRichEditSwitch("riched20 missing"));
    EXPECT_EQ(LoadLibraryW(u"riched20.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

// ---- The window control -------------------------------------------------------------------------

struct Bytes {
    // Holds the whole stream and the read offset that the callback advances.
    std::string data;
    size_t at = 0;
};

// Stream-in callback: copies up to count bytes from the current offset, advances the offset and
// reports how many were copied. Once the data is used up it reports 0, which ends the stream; 100
// bytes read with count 64 give 64, 36, then 0. Returning 0 means no error.
DWORD ReadBytes(DWORD_PTR cookie, BYTE* buffer, LONG count, LONG* done) {
    auto* bytes = reinterpret_cast<Bytes*>(cookie);
    size_t n = std::min(bytes->data.size() - bytes->at, static_cast<size_t>(count));
    std::memcpy(buffer, bytes->data.data() + bytes->at, n);
    bytes->at += n;
    *done = static_cast<LONG>(n);
    return 0;
}

// Streams rtf in as RTF and returns what EM_STREAMIN returns, the number of characters read; the
// stream's error code is copied out when asked for. bytes stays valid because SendMessageW
// finishes before this frame ends.
LRESULT StreamRtf(HWND control, const std::string& rtf, DWORD* error = nullptr) {
    Bytes bytes{rtf};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&bytes), 0, &ReadBytes};
    LRESULT read = SendMessageW(control, EM_STREAMIN, SF_RTF | SFF_PLAINRTF, reinterpret_cast<LPARAM>(&stream));
    if (error) *error = stream.dwError;
    return read;
}

std::u16string TextOf(HWND control) {
    // One unit more than the length, for the NUL that WM_GETTEXT writes.
    std::u16string text(static_cast<size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
    // WM_GETTEXT returns the units copied without the NUL, so resize drops the terminator.
    text.resize(static_cast<size_t>(SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

TEST_F(WinRichEdit, ControlStreamsALongLicencePastTheDefaultLimitAndScrolls) {
    // The 100-pixel height of this read-only multiline control sets the scroll limit checked
    // below.
    HWND control = CreateWindowExW(0, u"RichEdit20W", u"", WS_POPUP | WS_VSCROLL | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL,
                                   0, 0, 317, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(control, nullptr) << "the class exists from the process's start";
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs18 ";
    std::u16string expected;
    // Each clause is one paragraph, and each \par becomes a single '\r' in the control's text,
    // which expected mirrors.
    for (int i = 0; i < 2000; ++i) {
        rtf += "Clause number " + std::to_string(i) + " of the licence.\\par ";
        // Iterating a std::string leaves out its NUL, and each ASCII character widens to one
        // UTF-16 unit.
        for (char c : "Clause number " + std::to_string(i) + " of the licence.") expected.push_back(static_cast<char16_t>(c));
        expected.push_back(u'\r');
    }
    rtf += "}";
    // The text must exceed the default limit for the next check to mean anything.
    ASSERT_GT(expected.size(), 32767u);

    // With the default limit the text stops at 32,767 characters; lifted, it arrives whole.
    EXPECT_EQ(StreamRtf(control, rtf), 32767);
    SendMessageW(control, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
    // error starts non-zero, so a zero afterwards shows the stream wrote it.
    DWORD error = 1;
    EXPECT_EQ(StreamRtf(control, rtf, &error), static_cast<LRESULT>(expected.size()));
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(TextOf(control), expected);

    POINT scroll{-1, -1};
    // Writes the scroll position into scroll, which starts at -1 so that the write shows.
    SendMessageW(control, 0x04DD, 0, reinterpret_cast<LPARAM>(&scroll));
    EXPECT_EQ(scroll.y, 0);
    // One line down moves 12 pixels, one line of the 9-point text.
    SendMessageW(control, 0x0115, 1 /* SB_LINEDOWN */, 0);
    SendMessageW(control, 0x04DD, 0, reinterpret_cast<LPARAM>(&scroll));
    EXPECT_EQ(scroll.y, 12);
    // 2000 paragraphs plus the empty line after the final \par make 2001 lines of 12 pixels,
    // 24,012 in all; less the 100-pixel view that is 23,912.
    SendMessageW(control, 0x0115, 7 /* SB_BOTTOM */, 0);
    SendMessageW(control, 0x04DD, 0, reinterpret_cast<LPARAM>(&scroll));
    EXPECT_EQ(scroll.y, 2001 * 12 - 100) << "the last line ends at the bottom";

    // Read-only: typing and replacing change nothing.
    SendMessageW(control, WM_CHAR, u'x', 0);
    SendMessageW(control, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"x"));
    EXPECT_EQ(TextOf(control), expected);

    // Broken input keeps what was read and reports the error; input that is not RTF shows nothing.
    EXPECT_EQ(StreamRtf(control, "{\\rtf1 kept {\\b bold}", &error), 9);
    EXPECT_NE(error, 0u);
    EXPECT_EQ(TextOf(control), u"kept bold");
    // An empty stream replaces the whole text with nothing.
    EXPECT_EQ(StreamRtf(control, "", &error), 0);
    EXPECT_EQ(TextOf(control), u"");
    DestroyWindow(control);
}

TEST_F(WinRichEdit, ControlLaysOutItsLinesAndClampsItsScroll) {
    // Four lines of 12 in a 30-pixel view leave the scroll a range of 0 to 48 - 30 = 18.
    HWND control = CreateWindowExW(0, u"RichEdit20W", u"", WS_POPUP | WS_VSCROLL | ES_READONLY | ES_MULTILINE, 0, 0, 117, 30,
                                   nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    // \cf1 picks colour-table entry 1, which is blue, and \cf0 returns to the default colour.
    StreamRtf(control, "{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}\\fs18 one \\cf1 blue\\cf0\\par two\\par three\\par four}");
    // Four lines of 12 in a view of 30: the scroll stops at 18, and never goes above 0.
    EXPECT_EQ(SendMessageW(control, EM_GETLINECOUNT, 0, 0), 4);
    POINT scroll{};
    // The wheel delta sits in the high word, and -120 scrolls down; whatever distance it asks for,
    // the position stops at 18.
    SendMessageW(control, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-120)) << 16, 0);
    SendMessageW(control, 0x04DD, 0, reinterpret_cast<LPARAM>(&scroll));
    EXPECT_EQ(scroll.y, 18);
    // Page up from 18 would pass the top, so the position stops at 0.
    SendMessageW(control, 0x0115, 2 /* SB_PAGEUP */, 0);
    SendMessageW(control, 0x04DD, 0, reinterpret_cast<LPARAM>(&scroll));
    EXPECT_EQ(scroll.y, 0);
    DestroyWindow(control);
}

}  // namespace
