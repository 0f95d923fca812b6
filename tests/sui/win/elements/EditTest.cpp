// Edit, PasswordEdit and MultiLineEdit over the native "Edit" control: the character filter on
// typing and pasting, limits, read-only refusals, line breaks, the mask, the text events, focus
// selection, the by-Id text, measures and what a scripted user can and cannot read.
#include "sui/win/elements/Edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/sim/Sounds.h"
#include "host/win/clipboard.h"
#include "host/win/debugoutput.h"
#include "host/win/memory.h"
#include "host/win/ole.dragdrop.h"
#include "host/win/oleacc.h"
#include "host/win/sound.h"
#include "host/win/user.edit.h"
#include "host/win/user.input.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "host/raster/Surface.h"
#include "sui/win/core/Window.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tools/scripted-user/ScriptedUser.h"

namespace {

// The beeps since the last look, taken from the machine's speaker record.
std::vector<uint32_t> TakeEditBeeps() {
    // The record is read and then cleared, so each call returns only the beeps since the previous
    // call.
    sim::Sounds& sounds = sim::Machine::Current().State<sim::Sounds>();
    std::vector<uint32_t> beeps = sounds.Beeps();
    sounds.Clear();
    return beeps;
}

class EditTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        // The fixed font makes the measures predictable. Taking the beeps here discards any left
        // from setup.
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::Fixed; });
        TakeEditBeeps();
    }
    void TearDown() override {
        // The debug output is cleared so the next test's search of it sees only its own text.
        hostwin::ClearDebugOutput();
        ElementsTest::TearDown();
    }
};

// A window that counts the text events reaching it.
class EditEventWindow : public suitest::HiddenWindow {
public:
    // The hidden window is 300 by 200, the same size HostedEdit lays out.
    EditEventWindow() : HiddenWindow(POINT{0, 0}, Size{300, 200}) {}
    // Text-changed and edit-change events are counted apart, so a test can check that each change
    // raises both once.
    bool OnTextChanged(Element*) override {
        ++updates;
        return true;
    }
    bool OnEditChange(Element*) override {
        ++changes;
        return true;
    }
    int updates = 0, changes = 0;
};

// One edit of a class in a window, set up from property texts.
struct HostedEdit {
    EditEventWindow window;
    Edit* edit;
    // The window member is declared first, so it exists before the edit is added to it. Each
    // property must be accepted with 0, and a failure is reported under the property's name. The
    // layout at 300 by 200 is what the tests rely on to find a native control.
    HostedEdit(Element* made, std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> properties)
        : edit(static_cast<Edit*>(made)) {
        for (const auto& [name, value] : properties) EXPECT_EQ(edit->SetProperty(name, value), 0) << suitest::Utf8(name);
        EXPECT_EQ(window.AddChild(edit), 0);
        window.LayOut(Size{300, 200});
    }
    HWND Native() const { return edit->GetHwnd(); }
    std::u16string Text() const {
        SuiString text;
        edit->GetText(text);
        return suitest::U16Text(text);
    }
    void Type(std::u16string_view text) const {
        // One WM_CHAR goes straight to the native control for each UTF-16 unit, so the filter sees
        // every character. '\b' acts as Backspace.
        for (char16_t c : text) SendMessageW(Native(), WM_CHAR, c, 0);
    }
};

// Puts data of one format on the clipboard (nothing for a null text: an empty clipboard).
void PutOnClipboard(UINT format, const void* bytes, size_t size) {
    // The clipboard is emptied first so it holds only this format. With null bytes it stays empty.
    // After SetClipboardData the system owns the memory block.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (bytes) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        SetClipboardData(format, block);
    }
    CloseClipboard();
}

// The size includes the terminating null.
void PutText(const std::u16string& text) { PutOnClipboard(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(char16_t)); }

TEST_F(EditTest, TypedCharactersPassTheFilterOrBeep) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> properties;
        std::u16string typed;
        std::u16string expected;
        size_t beeps;
    };
    // Worked cases: "12a3\b4" keeps 1 and 2, beeps at a, keeps 3, Backspace removes it and 4 is
    // kept, giving "124" with one beep. With a limit of 3, d and e each beep, giving two. With
    // both sets, d is outside the allowed set and b is in the disallowed set, giving two.
    const Case cases[] = {
        {"digits only; a letter beeps, Backspace still works", {{u"AllowedCharacters", u"0123456789"}}, u"12a3\b4", u"124", 1},
        {"no high ANSI", {{u"AllowHighAnsiCharacters", u"false"}}, u"caf\u00e9s", u"cafs", 1},
        {"no Unicode beyond Latin-1", {{u"AllowUnicodeCharacters", u"false"}}, u"\u00e9\u0101\u4e2d", u"\u00e9", 2},
        {"disallowed characters", {{u"DisallowedCharacters", u"<>/"}}, u"a<b>/c", u"abc", 3},
        {"both sets: allowed and not disallowed", {{u"AllowedCharacters", u"abc"}, {u"DisallowedCharacters", u"b"}}, u"abcd",
         u"ac", 2},
        {"the limit refuses what does not fit", {{u"MaxCharacters", u"3"}}, u"abcde", u"abc", 2},
        {"read-only takes nothing", {{u"ReadOnly", u"true"}}, u"ab", u"", 2},
        {"a filter text with odd characters is taken as written", {{u"AllowedCharacters", u"\t\x7Fx"}}, u"xy", u"x", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh edit in a fresh window.
        HostedEdit hosted(Edit::Create(), c.properties);
        ASSERT_NE(hosted.Native(), nullptr);
        hosted.Type(c.typed);
        EXPECT_EQ(hosted.Text(), c.expected);
        EXPECT_EQ(TakeEditBeeps().size(), c.beeps);
    }
}

TEST_F(EditTest, PastesAreFilteredAndRefusedWhereTheEditTakesNothing) {
    struct Case {
        const char* what;
        Element* (*make)();
        std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> properties;
        std::u16string pasted;  // empty: a clipboard without text
        std::u16string expected;
        size_t beeps;
    };
    // Each edit starts as "old text" with "text" selected.
    const Case cases[] = {
        {"plain", &Edit::Create, {}, u"new", u"old new", 0},
        {"one accented letter left out", &Edit::Create, {{u"AllowHighAnsiCharacters", u"false"}}, u"caf\u00e9", u"old caf", 0},
        {"every < > / removed", &Edit::Create, {{u"DisallowedCharacters", u"<>/"}}, u"<b>x</b>", u"old bxb", 0},
        {"nothing left still replaces the selection", &Edit::Create, {{u"AllowedCharacters", u"0123456789"}}, u"abc", u"old ", 0},
        {"cut to the limit", &Edit::Create, {{u"MaxCharacters", u"10"}}, u"1234567890", u"old 123456", 0},
        {"read-only: refused with one beep", &Edit::Create, {{u"ReadOnly", u"true"}}, u"new", u"old text", 1},
        {"no text on the clipboard: nothing lost", &Edit::Create, {}, u"", u"old text", 0},
        {"line breaks kept", &MultiLineEdit::Create, {}, u"a\r\nb", u"old a\r\nb", 0},
        {"line breaks become blanks", &MultiLineEdit::Create, {{u"AllowLineBreaks", u"false"}}, u"a\r\nb\rc\nd",
         u"old a b c d", 0},
        {"tabs become blanks unless allowed", &MultiLineEdit::Create, {}, u"a\tb", u"old a b", 0},
        {"tabs allowed", &MultiLineEdit::Create, {{u"AllowTabs", u"true"}}, u"a\tb", u"old a\tb", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostedEdit hosted(c.make(), c.properties);
        ASSERT_NE(hosted.Native(), nullptr);
        SetWindowTextW(hosted.Native(), u"old text");
        // Characters 4 to 8 select "text", so every pasted result starts with "old ".
        SendMessageW(hosted.Native(), EM_SETSEL, 4, 8);
        // An empty pasted string stands for a clipboard emptied of all formats, not an empty text.
        if (c.pasted.empty())
            PutOnClipboard(CF_UNICODETEXT, nullptr, 0);
        else
            PutText(c.pasted);
        // Filtered pastes raise no beep, unlike typed characters. Pasting "1234567890" under a
        // limit of 10 keeps six characters, because "old " already uses four.
        hosted.edit->Paste();
        EXPECT_EQ(hosted.Text(), c.expected);
        EXPECT_EQ(TakeEditBeeps().size(), c.beeps);
    }
}

TEST_F(EditTest, AClipboardThatCannotBeReadChangesNothing) {
    HostedEdit hosted(Edit::Create(), {});
    SetWindowTextW(hosted.Native(), u"keep me");
    SendMessageW(hosted.Native(), EM_SETSEL, 0, -1);
    // Another format only.
    const char bytes[] = "\x01\x02";
    // Only a registered private format is on the clipboard, with no text. "keep me" is fully
    // selected, so a paste that replaced it would leave the edit empty.
    PutOnClipboard(RegisterClipboardFormatW(u"Corvane private"), bytes, sizeof bytes);
    hosted.edit->Paste();
    EXPECT_EQ(hosted.Text(), u"keep me");
    // Locked by someone else.
    PutText(u"never");
    // OpenClipboard is made to fail with access denied, and the failure is cleared right after so
    // the last paste can open it.
    machine->failures().Fail("OpenClipboard", ERROR_ACCESS_DENIED);
    hosted.edit->Paste();
    machine->failures().Clear("OpenClipboard");
    EXPECT_EQ(hosted.Text(), u"keep me");
    // ANSI text is converted.
    PutOnClipboard(CF_TEXT, "caf\xe9", 5);
    hosted.edit->Paste();
    EXPECT_EQ(hosted.Text(), u"caf\u00e9");
}

TEST_F(EditTest, AReadOnlyEditRefusesReplacementsButTheOwnerStillSetsItsText) {
    HostedEdit hosted(Edit::Create(), {{u"ReadOnly", u"true"}});
    // The owner's SetText works while read-only. ReplaceSelection through the element and
    // EM_REPLACESEL sent to the native control are both refused, one beep each.
    hosted.edit->SetText(u"fixed");
    EXPECT_EQ(hosted.Text(), u"fixed");
    hosted.edit->SelectAll();
    hosted.edit->ReplaceSelection(u"changed");
    SendMessageW(hosted.Native(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"changed"));
    EXPECT_EQ(hosted.Text(), u"fixed");
    EXPECT_EQ(TakeEditBeeps().size(), 2u);
    // With read-only off, the earlier select-all still holds, so the replacement takes the whole
    // text.
    EXPECT_EQ(hosted.edit->SetProperty(u"ReadOnly", u"false"), 0);
    hosted.edit->ReplaceSelection(u"changed");
    EXPECT_EQ(hosted.Text(), u"changed");
}

TEST_F(EditTest, MultiLineEnterFollowsAllowLineBreaks) {
    // With line breaks off the native control lacks ES_WANTRETURN. The Enter key beeps once, and
    // the '\r' character that follows is dropped without a beep.
    HostedEdit hosted(MultiLineEdit::Create(), {{u"AllowLineBreaks", u"false"}});
    EXPECT_EQ(GetWindowLongW(hosted.Native(), GWL_STYLE) & ES_WANTRETURN, 0);
    hosted.Type(u"a");
    SendMessageW(hosted.Native(), WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(hosted.Native(), WM_CHAR, u'\r', 0);
    hosted.Type(u"b");
    EXPECT_EQ(hosted.Text(), u"ab");
    EXPECT_EQ(TakeEditBeeps().size(), 1u) << "one beep for the key, none for its character";

    // Changing the property at run time adds ES_WANTRETURN to the existing control, and a '\r'
    // then inserts "\r\n".
    EXPECT_EQ(hosted.edit->SetProperty(u"AllowLineBreaks", u"true"), 0);
    EXPECT_NE(GetWindowLongW(hosted.Native(), GWL_STYLE) & ES_WANTRETURN, 0);
    SendMessageW(hosted.Native(), WM_CHAR, u'\r', 0);
    EXPECT_EQ(hosted.Text(), u"ab\r\n");
    EXPECT_EQ(SendMessageW(hosted.Native(), WM_GETDLGCODE, 0, 0), 0) << "the element answers for the control";
}

TEST_F(EditTest, PropertiesRefuseBadValuesAndANewFilterClearsTheText) {
    HostedEdit hosted(MultiLineEdit::Create(), {});
    struct Case {
        const WCHAR* name;
        const WCHAR* value;
        int result;
    };
    // The refused values return 4 and the accepted ones 0. Of the two alignment values tried
    // besides Right, both are refused.
    const Case cases[] = {
        {u"HorizontalAlignment", u"Center", 4}, {u"HorizontalAlignment", u"Middle", 4}, {u"MaxCharacters", u"-1", 4},
        {u"Lines", u"0", 4},  {u"ScrollBars", u"Diagonal", 4},  {u"ReadOnly", u"maybe", 4},
        {u"HorizontalAlignment", u"Right", 0}, {u"Lines", u"3", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(hosted.edit->SetProperty(c.name, c.value), c.result) << suitest::Utf8(c.name);
    SuiString value;
    EXPECT_TRUE(hosted.edit->GetProperty(u"HorizontalAlignment", value));
    EXPECT_EQ(suitest::U16Text(value), u"Right");
    // Right alignment appears as WS_EX_RIGHT on the native control.
    EXPECT_NE(GetWindowLongW(hosted.Native(), GWL_EXSTYLE) & WS_EX_RIGHT, 0);

    hosted.edit->SetText(u"abc");
    // A set different from the current one clears the text. Setting the same set again keeps it.
    EXPECT_EQ(hosted.edit->SetProperty(u"AllowedCharacters", u"xyz"), 0);
    EXPECT_EQ(hosted.Text(), u"");
    hosted.edit->SetText(u"xyz");
    EXPECT_EQ(hosted.edit->SetProperty(u"AllowedCharacters", u"xyz"), 0);
    EXPECT_EQ(hosted.Text(), u"xyz") << "the same set keeps the text";
}

TEST_F(EditTest, TheMaskHidesThePasswordUntilTurnedOff) {
    HostedEdit hosted(PasswordEdit::Create(), {});
    auto* password = static_cast<PasswordEdit*>(hosted.edit);
    // The mask character is '*' by default. Turning the mask off clears both the character and
    // ES_PASSWORD, and turning it back on restores '*'.
    EXPECT_EQ(SendMessageW(hosted.Native(), EM_GETPASSWORDCHAR, 0, 0), u'*');
    EXPECT_EQ(password->GetMaskCharacter(), u'*');
    EXPECT_EQ(password->SetProperty(u"MaskCharacters", u"false"), 0);
    EXPECT_EQ(SendMessageW(hosted.Native(), EM_GETPASSWORDCHAR, 0, 0), 0);
    EXPECT_EQ(GetWindowLongW(hosted.Native(), GWL_STYLE) & ES_PASSWORD, 0);
    EXPECT_EQ(password->SetProperty(u"MaskCharacters", u"true"), 0);
    EXPECT_EQ(SendMessageW(hosted.Native(), EM_GETPASSWORDCHAR, 0, 0), u'*') << "the character first reported";

    // The text is the element's to read, never the clipboard's or a screen reader's.
    hosted.Type(u"s3cret");
    SuiString text;
    EXPECT_TRUE(password->GetText(text));
    EXPECT_EQ(suitest::U16Text(text), u"s3cret");
    // The clipboard is seeded with "before", so finding it unchanged shows that Copy and Cut put
    // nothing there. The text still being intact shows that Cut removed nothing.
    PutText(u"before");
    password->SelectAll();
    password->Copy();
    password->Cut();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)))), u"before");
    GlobalUnlock(GetClipboardData(CF_UNICODETEXT));
    CloseClipboard();
    EXPECT_EQ(hosted.Text(), u"s3cret");
}

TEST_F(EditTest, EveryChangeRaisesTheTextEventsOnceAndFocusSelectsAllInOneLine) {
    HostedEdit hosted(Edit::Create(), {});
    // Two typed characters and one SetText make three of each event. A caret move adds none.
    hosted.Type(u"ab");
    hosted.edit->SetText(u"set");
    EXPECT_EQ(hosted.window.updates, 3);
    EXPECT_EQ(hosted.window.changes, 3);
    SendMessageW(hosted.Native(), EM_SETSEL, 1, 1);
    EXPECT_EQ(hosted.window.updates, 3) << "moving the caret is no change";

    // Focus on a single-line edit selects all three characters of "set".
    hosted.edit->SetFocus();
    EXPECT_EQ(hosted.edit->GetSelectionStart(), 0);
    EXPECT_EQ(hosted.edit->GetSelectionEnd(), 3);

    HostedEdit multi(MultiLineEdit::Create(), {});
    multi.edit->SetText(u"one\r\ntwo");
    // With the caret at 2, focus on a multi-line edit leaves the selection empty.
    multi.edit->SetCaret(2);
    multi.edit->SetFocus();
    EXPECT_FALSE(multi.edit->HasSelection()) << "a multi-line edit keeps its selection";
    auto* lines = static_cast<MultiLineEdit*>(multi.edit);
    EXPECT_EQ(lines->LineFromChar(6), 1);
    EXPECT_EQ(lines->LineIndex(1), 5);
    SuiString line;
    EXPECT_TRUE(lines->GetLine(1, line));
    EXPECT_EQ(suitest::U16Text(line), u"two");
    lines->SelectLines(1, 0);
    EXPECT_EQ(lines->GetSelectionStart(), 0);
    EXPECT_EQ(lines->GetSelectionEnd(), 8);
}

TEST_F(EditTest, TheTextByIdAndWithoutAControl) {
    EditEventWindow window;
    ASSERT_TRUE(window.LoadContentFromText(
        uR"(<VerticalPanel><Edit Id="Name"/><PasswordEdit Id="Key"/><Text Id="Label" Text="x"/></VerticalPanel>)"));
    // The by-Id setter reaches a PasswordEdit as well.
    window.SetEditTextById(u"Name", u"Corvane");
    window.SetEditTextById(u"Key", u"hunter2");
    SuiString text;
    EXPECT_TRUE(window.GetEditTextById(u"Name", text));
    EXPECT_EQ(suitest::U16Text(text), u"Corvane");
    EXPECT_TRUE(window.GetEditTextById(u"Key", text)) << "a PasswordEdit is an Edit";
    EXPECT_EQ(suitest::U16Text(text), u"hunter2");
    // The failed lookups leave the output empty.
    EXPECT_FALSE(window.GetEditTextById(u"Label", text)) << "not an Edit";
    EXPECT_FALSE(window.GetEditTextById(u"Missing", text));
    EXPECT_TRUE(text.IsEmpty());

    // An Edit with no window: GetText succeeds with empty text, SetText leaves it empty, and the
    // selection start reads -1.
    Edit loose;
    EXPECT_TRUE(loose.GetText(text));
    EXPECT_TRUE(text.IsEmpty());
    loose.SetText(u"nowhere");
    EXPECT_EQ(loose.GetSelectionStart(), -1);
    EXPECT_TRUE(loose.IsEmpty());
}

TEST_F(EditTest, MeasuresFollowTheControlsFontAndTheLines) {
    // The height follows the element's font (the fixed font: 12 pixels a line at 9 points); the
    // width sixteen average characters of the control's own default font.
    struct Case {
        const char* what;
        Element* (*make)();
        std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> properties;
        int border, lines;
    };
    const Case cases[] = {
        {"one line with the border", &Edit::Create, {}, 2, 1},
        {"no border", &Edit::Create, {{u"BorderColor", u"Transparent"}}, 0, 1},
        {"five lines", &MultiLineEdit::Create, {}, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostedEdit hosted(c.make(), c.properties);
        HDC dc = GetDC(hosted.Native());
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        ReleaseDC(hosted.Native(), dc);
        // Expected width is 6 plus 16 average characters of the control's font plus the border.
        // Expected height is 3 plus 12 per line plus the border. For example, one line with a
        // border is 3 + 12 + 2 = 17 high, and five lines are 3 + 60 + 2 = 65.
        hosted.edit->Measure(Size{1000, 1000});
        EXPECT_EQ(hosted.edit->GetDesiredSize(),
                  (Size{6 + 16 * metrics.tmAveCharWidth + c.border, 3 + c.lines * 12 + c.border}));
    }
    // A collapsed edit measures 0 by 0.
    HostedEdit collapsed(Edit::Create(), {{u"Collapsed", u"true"}});
    collapsed.edit->Measure(Size{1000, 1000});
    EXPECT_EQ(collapsed.edit->GetDesiredSize(), (Size{0, 0}));
}

// The pixels of a client rectangle of a top-level window, as one string.
std::string EditClientPixels(HWND window, const Rect& rect) {
    // The pixels are offset from client to window coordinates as in the gripper test. The low
    // three bytes of each pixel are appended, so two rectangles compare equal only if every pixel
    // matches.
    std::shared_ptr<raster::Surface> pixels = hostwin::WindowPixels(window);
    RECT frame{};
    GetWindowRect(window, &frame);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::string all;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            uint32_t p = pixels->PixelAt(x + origin.x - frame.left, y + origin.y - frame.top) & 0xFFFFFF;
            all.append(reinterpret_cast<const char*>(&p), 3);
        }
    return all;
}

TEST_F(EditTest, TheWindowShowsTheMaskNotThePassword) {
    // A proportional font, where different letters draw differently.
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::DejaVu; });
    Window window;
    ASSERT_TRUE(window.LoadContentFromText(uR"(<VerticalPanel><Button Id="Start" Text="Start"/>
        <PasswordEdit Id="A"/><PasswordEdit Id="B"/>
        <PasswordEdit Id="C" MaskCharacters="false"/><PasswordEdit Id="D" MaskCharacters="false"/></VerticalPanel>)"));
    ASSERT_EQ(window.SetProperty(u"PreferredWidth", u"@200"), 0);
    window.Create(nullptr, false, true);
    hostwin::PumpInput();
    // A and B are masked with four characters each, so they draw alike even though "mail" and
    // "iiii" differ in a proportional font. C and D show the clear text.
    window.SetEditTextById(u"A", u"mail");
    window.SetEditTextById(u"B", u"iiii");
    window.SetEditTextById(u"C", u"mail");
    window.SetEditTextById(u"D", u"iiii");
    // All children are painted now, before the pixels are read.
    RedrawWindow(window.GetHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    auto shown = [&](const WCHAR* id) { return EditClientPixels(window.GetHwnd(), window.FindEdit(id)->GetBorderRect()); };
    EXPECT_EQ(shown(u"A"), shown(u"B")) << "four mask characters either way";
    EXPECT_NE(shown(u"C"), shown(u"D")) << "the clear texts differ";
    EXPECT_NE(shown(u"A"), shown(u"C"));
    window.EndWithResult(2);
}

TEST_F(EditTest, AScriptedUserTypesIntoBothButReadsOnlyTheEdit) {
    Window window;
    ASSERT_TRUE(window.LoadContentFromText(uR"(<VerticalPanel>
        <Text Text="Network name"/><Edit Id="Name"/>
        <Text Text="Password"/><PasswordEdit Id="Password"/></VerticalPanel>)"));
    window.Create(nullptr, false, true);
    hostwin::PumpInput();
    // The scripted user works through the accessibility objects of the machine's windows.
    scripted::ScriptedUser user(*machine);
    std::optional<scripted::Accessible> root = user.WindowObject(window.GetHwnd());
    ASSERT_TRUE(root);
    // The edit is found by the name its preceding label gives it, together with the text role.
    std::optional<scripted::Accessible> name = user.Find(*root, u"Network name", ROLE_SYSTEM_TEXT);
    ASSERT_TRUE(name) << user.LastError();
    ASSERT_TRUE(user.Click(*name)) << user.LastError() << "\n" << user.Dump(*root);
    user.Type(u"Corvane-5G");
    ASSERT_TRUE(user.WaitIdle());
    EXPECT_EQ(name->Value(), u"Corvane-5G");

    std::optional<scripted::Accessible> password = user.Find(*root, u"Password", ROLE_SYSTEM_TEXT);
    ASSERT_TRUE(password) << user.LastError();
    // The password field is marked protected, and its accessible value reads empty even though the
    // element holds the typed text.
    EXPECT_NE(password->State() & STATE_SYSTEM_PROTECTED, 0);
    ASSERT_TRUE(user.Click(*password)) << user.LastError();
    user.Type(u"s3cret-key");
    ASSERT_TRUE(user.WaitIdle());
    EXPECT_EQ(password->Value(), u"") << "the value is refused";
    SuiString typed;
    EXPECT_TRUE(window.GetEditTextById(u"Password", typed));
    EXPECT_EQ(suitest::U16Text(typed), u"s3cret-key");

    // The secret is in no trace and no dump.
    std::string dump = user.Dump(*root);
    EXPECT_EQ(dump.find("s3cret"), std::string::npos) << dump;
    EXPECT_EQ(hostwin::DebugOutputText().find("s3cret"), std::string::npos);
    window.EndWithResult(2);
}

}  // namespace
