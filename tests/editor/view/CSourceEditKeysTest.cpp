// The editing keys of the source editor view on the headless display:
// typing, Backspace, Delete and their Ctrl forms, Tab, overwrite, keys over
// a selection, the undo steps they make, Alt+keypad codes, deferred
// characters, the macro lines of keys and the refusal in a read-only file.
#include "tests/editor/view/SourceEditFixture.h"
#include "tests/editor/DocManagerFixture.h"
#include "tests/languages/TagFixture.h"

#include "app/shared/AppServices.h"
#include "app/shared/CodePages.h"
#include "app/shared/MacroLines.h"
#include "app/shell/AppSettings.h"
#include "app/templates/SmartKeys.h"
#include "editor/commands/CDeleteCommand.h"
#include "editor/commands/CInsertFileCommand.h"
#include "editor/commands/CReplaceCommand.h"
#include "editor/commands/CTypingCommand.h"
#include "editor/document/DocumentHooks.h"
#include "editor/seams/OverwriteMode.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/KeyboardOptions.h"
#include "app/shell/GlobalObjects.h"
#include "editor/view/LanguageEditViews.h"
#include "editor/view/ScriptEditRequest.h"

#include "platform/base/globalmem.h"
#include "platform/display/HeadlessTest.h"
#include "scripting/CRecordMacro.h"
#include "platform/win/winuser.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace test = vesk::display::test;

namespace {

// Gives positions as "line:character", so a caret expected at "0:2-0:2" reads the same in the
// tables and in a failure message.
std::string Pos(TextPosition p) { return std::to_string(p.line) + ":" + std::to_string(p.character); }

std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// One input: a character (WM_CHAR) or a key with its modifiers.
struct Input {
    // Send() looks at the modifiers for a Key only; a Char goes out as a bare WM_CHAR, whatever
    // shift and ctrl say.
    enum Kind { Char, Key } kind;
    UINT code;
    bool shift = false;
    bool ctrl = false;
};
Input Ch(UINT c) { return {Input::Char, c}; }
Input Vk(UINT vk, bool shift = false, bool ctrl = false) { return {Input::Key, vk, shift, ctrl}; }

// Records where the keyboard asks for the context menu.
class CMenuRecordingEdit : public CSourceEdit {
    DECLARE_DYNCREATE(CMenuRecordingEdit)
public:
    // Does not call the base class, so no real menu opens and a test can press the key again at
    // once. The points are in screen coordinates.
    afx_msg void OnContextMenu(CWnd*, CPoint point) { menuPoints.push_back(point); }
    std::vector<CPoint> menuPoints;
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CMenuRecordingEdit, CSourceEdit)
BEGIN_MESSAGE_MAP(CMenuRecordingEdit, CSourceEdit)
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

class SourceEditKeysTest : public SourceEditFixture {
protected:
    // Saves the global switches before it changes them, so that TearDown can put back what it
    // found. Smart keys are off by default here, which keeps bound scripts from taking typed
    // characters, and the filter for control characters is on. A test that needs it otherwise sets
    // the global itself.
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        savedSmartKeys_ = g_bSmartKeys;
        g_bSmartKeys = 0;
        savedCheckControl_ = g_bCheckControlCharacters;
        g_bCheckControlCharacters = true;
        // Stands in for the message box: it counts the call and answers OK at once, so a refused
        // edit cannot stop the test waiting for a click.
        AppServices::SetMessageBoxHandler([this](const CString&, UINT) {
            ++boxes_;
            return IDOK;
        });
    }
    // The frame closes first, while the box handler and the changed globals are still in place.
    // The handler captures this fixture, so it has to be taken out before the object goes. EndAll
    // also covers a recording left open by an ASSERT that returned before its Pop. Overwrite mode
    // and keypad input are not saved but set to 0.
    void TearDown() override
    {
        CloseFrame();
        AppServices::SetMessageBoxHandler({});
        SetMacroRecorder({});
        CRecordMacro::EndAll();
        g_bOverwriteMode = 0;
        g_bUnicodeNumPadInput = 0;
        g_bSmartKeys = savedSmartKeys_;
        g_bCheckControlCharacters = savedCheckControl_;
        SourceEditFixture::TearDown();
    }
    // Opens the text as Keys.java and sets the tab width and the kind of indentation on the view.
    // Returns null when the file could not be shown, so callers assert on the result before they
    // touch view_ or doc_. A test that shows several texts calls CloseFrame() between them.
    CSourceEdit* Show(const std::string& text, int tabSize = 4, bool indentSpaces = false,
                      CRuntimeClass* viewClass = RUNTIME_CLASS(CSourceEdit))
    {
        if (!ShowFile("Keys.java", text, viewClass)) return nullptr;
        // Reads the whole set and changes two entries, so that the other tab settings stay as the
        // view had them.
        EditorTabSettings tabs = view_->GetTabSettings();
        tabs[EditorTabSettings::tabWidth] = tabSize;
        tabs[EditorTabSettings::useSpacesForIndent] = indentSpaces ? 1 : 0;
        view_->SetTabSettings(tabs);
        test::PumpUntilIdle();
        return view_;
    }
    // Line ends as line feeds, whatever the lines keep.
    std::string Text() const
    {
        // Non-ASCII characters are already question marks here. Tests that need the exact
        // characters compare GetSaveText() directly.
        std::string text = Narrow(doc_->GetSaveText());
        std::erase(text, '\r');
        return text;
    }
    // The start is the earlier end even when the selection was extended backwards: Shift+Ctrl+Home
    // from 0:7 gives "0:0-0:7". A plain caret shows as two equal positions.
    std::string Sel() const { return Pos(view_->GetSelectionStart()) + "-" + Pos(view_->GetSelectionEnd()); }
    // A character is sent straight to the view's window, while a key goes through the simulated
    // keyboard with its modifiers. The pump afterwards lets posted messages and painting finish
    // before the next input. Tests that look at the state before that, such as those for deferred
    // characters and repainting, must use SendMessage instead.
    void Send(const Input& in)
    {
        if (in.kind == Input::Char) view_->SendMessage(WM_CHAR, in.code, 1);
        else test::Press(in.code, in.shift, in.ctrl);
        test::PumpUntilIdle();
    }
    void Type(const std::u16string& text)
    {
        for (char16_t c : text) Send(Ch(c));
    }
    void Command(UINT id)
    {
        view_->SendMessage(WM_COMMAND, id);
        test::PumpUntilIdle();
    }
    // Builds a message that is only handed to PreTranslateMessage, which lets a test feed
    // Alt+keypad keys without a real Alt key being held.
    MSG Message(UINT message, UINT vk) const
    {
        MSG msg{};
        msg.hwnd = view_->m_hWnd;
        msg.message = message;
        msg.wParam = vk;
        return msg;
    }
    // Walks the undo list from its newest step down. A run of typing merged into one command
    // counts once, so the result is the number of undo steps, not of keys.
    int UndoDepth() const
    {
        int n = 0;
        for (CSourceEditCommand* c = view_->GetUndoTop(); c; c = c->m_pNext) ++n;
        return n;
    }

    int boxes_ = 0;
    int savedSmartKeys_ = 0;
    bool savedCheckControl_ = false;
};

// Each row states a text, a selection, the inputs and the text and selection they must leave. The
// overwrite row shows the steps: from column 2 of "abcd", X and Y replace c and d, Z finds no
// character left and is appended, and after the second Insert key W is inserted, giving "abXYZW"
// with the caret at 6.
TEST_F(SourceEditKeysTest, EditingKeysChangeTheTextAndPlaceTheCaret)
{
    struct Case {
        const char* name;
        std::string text;
        TextPosition from, to; // the selection before the keys (rows)
        // Sent one by one, each pumped. In the row for Backspace and Delete on pairs, two pairs
        // typed at column 1 put the caret at 5, Backspace takes it to 3, two Left keys take it to
        // 1, and Delete then removes both units of the remaining pair.
        std::vector<Input> inputs;
        std::string expected;
        std::string sel;
        // With spaces for indentation and tabs of four, Backspace in leading spaces takes more
        // than one column: at column 4 of eight spaces it removes four and leaves the caret at 0.
        bool indentSpaces = false;
    } cases[] = {
        {"Backspace after a letter", "abc", {0, 2}, {0, 2}, {Ch(8)}, "ac", "0:1-0:1"},
        {"Backspace at a row start joins the rows", "ab\ncd", {1, 0}, {1, 0}, {Ch(8)}, "abcd", "0:2-0:2"},
        {"Backspace at the start of the text", "ab", {0, 0}, {0, 0}, {Ch(8)}, "ab", "0:0-0:0"},
        {"Backspace at a stop inside leading spaces", "        x", {0, 4}, {0, 4}, {Ch(8)}, "    x", "0:0-0:0", true},
        {"Backspace between stops takes the run to the next stop", "        x", {0, 6}, {0, 6}, {Ch(8)}, "    x",
         "0:4-0:4", true},
        {"Backspace one after a stop", "        x", {0, 5}, {0, 5}, {Ch(8)}, "  x", "0:2-0:2", true},
        {"Backspace after the leading spaces", "  ab", {0, 3}, {0, 3}, {Ch(8)}, "  b", "0:2-0:2", true},
        {"Backspace over a selection", "hello", {0, 1}, {0, 4}, {Ch(8)}, "ho", "0:1-0:1"},
        {"Delete inside a row", "abc", {0, 1}, {0, 1}, {Vk(VK_DELETE)}, "ac", "0:1-0:1"},
        {"Delete at a row end joins the rows", "ab\ncd", {0, 2}, {0, 2}, {Vk(VK_DELETE)}, "abcd", "0:2-0:2"},
        {"Delete at the end of the last row", "ab\ncd", {1, 2}, {1, 2}, {Vk(VK_DELETE)}, "ab\ncd", "1:2-1:2"},
        {"Delete over a selection", "hello", {0, 1}, {0, 4}, {Vk(VK_DELETE)}, "ho", "0:1-0:1"},
        {"Ctrl+Backspace takes the word before", "foo bar", {0, 7}, {0, 7}, {Vk(VK_BACK, false, true)}, "foo ",
         "0:4-0:4"},
        {"Ctrl+Delete takes the word after", "foo bar", {0, 0}, {0, 0}, {Vk(VK_DELETE, false, true)}, " bar",
         "0:0-0:0"},
        {"Tab on one row", "ab", {0, 1}, {0, 1}, {Ch(9)}, "a\tb", "0:2-0:2"},
        {"Tab in leading spaces fills to the stop", "  x", {0, 2}, {0, 2}, {Ch(9)}, "    x", "0:4-0:4", true},
        {"Tab over a selection in one row", "hello", {0, 1}, {0, 4}, {Ch(9)}, "h\to", "0:2-0:2"},
        {"Tab over two rows shifts the lines", "ab\ncd", {0, 1}, {1, 1}, {Vk(VK_TAB)}, "\tab\n\tcd", "0:0-1:3"},
        {"Shift+Tab over two rows shifts them back", "\tab\n\tcd", {0, 1}, {1, 1}, {Vk(VK_TAB, true)}, "ab\ncd",
         "0:0-1:2"},
        {"A letter over a selection", "hello", {0, 1}, {0, 4}, {Ch('X')}, "hXo", "0:2-0:2"},
        {"Typing over rows", "ab\ncd", {0, 1}, {1, 1}, {Ch('X'), Ch('Y')}, "aXYd", "0:3-0:3"},
        {"Enter over a selection", "hello", {0, 1}, {0, 4}, {Ch(13)}, "h\no", "1:0-1:0"},
        {"Ctrl+Enter is no new line", "ab", {0, 1}, {0, 1}, {Vk(VK_RETURN, false, true)}, "ab", "0:1-0:1"},
        {"Overwrite replaces, and appends at the row end", "abcd\nz", {0, 2}, {0, 2},
         {Vk(VK_INSERT), Ch('X'), Ch('Y'), Ch('Z'), Vk(VK_INSERT), Ch('W')}, "abXYZW\nz", "0:6-0:6"},
        {"Control characters are dropped, also over a selection", "abc", {0, 0}, {0, 2}, {Ch(1), Ch(127)}, "abc",
         "0:0-0:2"},
        {"A surrogate pair is one character", "ab", {0, 1}, {0, 1}, {Ch(0xD83D), Ch(0xDE00)}, "a??b", "0:3-0:3"},
        {"Backspace and Delete take a surrogate pair whole", "ab", {0, 1}, {0, 1},
         {Ch(0xD83D), Ch(0xDE00), Ch(0xD83D), Ch(0xDE00), Ch(8), Vk(VK_LEFT), Vk(VK_LEFT), Vk(VK_DELETE)}, "ab",
         "0:1-0:1"},
    };
    // A fresh file for each row keeps undo steps and the caret of one case out of the next.
    for (const Case& c : cases) {
        ASSERT_NE(Show(c.text, 4, c.indentSpaces), nullptr) << c.name;
        view_->SetSelectionRows(c.from, c.to);
        for (const Input& in : c.inputs) Send(in);
        EXPECT_EQ(Text(), c.expected) << c.name;
        EXPECT_EQ(Sel(), c.sel) << c.name;
        // Overwrite mode is global, so a row that switches it on must switch it off again or the
        // following rows would overwrite instead of insert.
        EXPECT_EQ(g_bOverwriteMode, 0) << c.name;
        CloseFrame();
    }
}

// Turning the filter off lets character 2 into the text, but Ctrl+Enter, character 0 and character
// 10 still add nothing.
TEST_F(SourceEditKeysTest, UncheckedControlCharactersAreTypedButNeverAZeroOrALineFeed)
{
    g_bCheckControlCharacters = false;
    ASSERT_NE(Show("ab\ncd"), nullptr);
    view_->SetCaretLineChar(0, 1, false);
    Send(Vk(VK_RETURN, false, true));
    Send(Ch(0));
    Send(Ch(10));
    EXPECT_EQ(Text(), "ab\ncd");
    // The count shows that no line was split or added, apart from what the joined text says.
    EXPECT_EQ(doc_->m_lines.GetLineCount(), 2);
    Send(Ch(2));
    // The literal is in two pieces because b is a hexadecimal digit: written together, \x02b would
    // be read as one escape.
    EXPECT_EQ(Text(), "a\x02" "b\ncd");
}

// The end of a folded parent is followed by rows that are hidden. Delete there must not join the
// first child to it, as it would join two plain rows.
TEST_F(SourceEditKeysTest, DeleteAtTheEndOfAFoldedParentDoesNothing)
{
    ASSERT_NE(Show("parent\n\tchild\n\tchild\nafter"), nullptr);
    doc_->m_lines.DemoteLines(0, 2);
    doc_->m_lines.FoldRow(0);
    doc_->UpdateAllViews(nullptr);
    test::PumpUntilIdle();
    view_->SetCaretLineChar(0, 6, false);
    Send(Vk(VK_DELETE));
    EXPECT_EQ(Text(), "parent\n\tchild\n\tchild\nafter");
    // Not only is the text unchanged, no empty undo step is left behind either.
    EXPECT_EQ(view_->GetUndoTop(), nullptr);
}

// The blank belongs to the step it starts: "ab cd" gives the steps "ab" and " cd".
TEST_F(SourceEditKeysTest, AWordTypedIsOneUndoStepAndABlankStartsTheNext)
{
    ASSERT_NE(Show("x"), nullptr);
    view_->SetCaretLineChar(0, 0, false);
    Type(u"ab cd");
    EXPECT_EQ(Text(), "ab cdx");
    ASSERT_EQ(UndoDepth(), 2);
    EXPECT_EQ(std::u16string(view_->GetUndoTop()->GetUndoText()), u"&Undo Typing");
    EXPECT_EQ(view_->GetOpenTyping()->GetText(), u" cd");
    // Moving away and back keeps the run open; typing elsewhere starts another.
    Send(Vk(VK_HOME));
    Send(Vk(VK_END));
    // End went behind the x, to column 6. The run ended at 5, so the caret is put back there, and
    // the next letter joins the run as " cde".
    view_->SetCaretLineChar(0, 5, false);
    Type(u"e");
    EXPECT_EQ(UndoDepth(), 2);
    view_->SetCaretLineChar(0, 0, false);
    Type(u"f");
    EXPECT_EQ(UndoDepth(), 3);
    EXPECT_TRUE(doc_->IsModified());

    // The first undo removes the f and the second the whole run " cde", leaving "abx". The caret
    // returns to where the undone run began, 0:2.
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Text(), "abx");
    EXPECT_EQ(Sel(), "0:2-0:2");
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Text(), "x");
    EXPECT_EQ(Sel(), "0:0-0:0");
    // Redo leaves the caret behind the text it put back, so after "ab" it stands at 2.
    Command(ID_EDIT_REDO);
    EXPECT_EQ(Text(), "abx");
    EXPECT_EQ(Sel(), "0:2-0:2");
}

// Unlike typed letters, two Backspaces in a row do not merge. From column 3 of "abcd" they take c
// and then b, and one undo brings back only the b, with the caret behind it at 2.
TEST_F(SourceEditKeysTest, EachDeletionIsItsOwnStepAndUndoPutsTheCaretBehindIt)
{
    ASSERT_NE(Show("abcd\nef"), nullptr);
    view_->SetCaretLineChar(0, 3, false);
    Send(Ch(8));
    Send(Ch(8));
    EXPECT_EQ(Text(), "ad\nef");
    EXPECT_EQ(UndoDepth(), 2);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Text(), "abd\nef");
    EXPECT_EQ(Sel(), "0:2-0:2");
    // A joined line comes back as a line of its own.
    view_->SetCaretLineChar(1, 0, false);
    Send(Ch(8));
    EXPECT_EQ(Text(), "abdef");
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Text(), "abd\nef");
    EXPECT_EQ(Sel(), "1:0-1:0");
}

// What undo selects depends on whether the command replaced something. Inserting at 0:5 leaves a
// caret there again, while replacing "hello" selects 0:0-0:5.
TEST_F(SourceEditKeysTest, AReplacementUndoneSelectsTheOldTextAndAnInsertionLeavesACaret)
{
    ASSERT_NE(Show("hello world"), nullptr);
    struct Case {
        TextPosition start, end;
        const char16_t* text;
        std::string replaced, sel, undoneSel;
    } cases[] = {
        {{0, 5}, {0, 5}, u",\r\nnew", "hello,\nnew world", "1:3-1:3", "0:5-0:5"},
        {{0, 0}, {0, 5}, u"bye", "bye world", "0:3-0:3", "0:0-0:5"},
    };
    for (const Case& c : cases) {
        // The command is handed to the view and not deleted here, because the undo that follows
        // still works on it.
        auto* replace = new CReplaceCommand(c.start, c.end, c.text, 1);
        view_->RunEditCommand(replace);
        EXPECT_EQ(Text(), c.replaced);
        EXPECT_EQ(Sel(), c.sel);
        // Undo also brings back "hello world" for the next row, which runs in the same view.
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(Text(), "hello world");
        EXPECT_EQ(Sel(), c.undoneSel);
    }
}

// The text to repeat is what the run came to, not the keys pressed: a, b, c, Backspace, d gives
// "abd".
TEST_F(SourceEditKeysTest, RepeatTypingCollectsTheLastRunWithItsBackspaces)
{
    ASSERT_NE(Show("\nz"), nullptr);
    view_->SetCaretLineChar(0, 0, false);
    Type(u"abc");
    Send(Ch(8));
    Type(u"d");
    EXPECT_EQ(Text(), "abd\nz");
    view_->SetCaretLineChar(1, 0, false);
    ASSERT_NE(view_->GetUndoTop(), nullptr);
    // CreateRepeat returns a new command that this test owns and only inspects. It is not run; the
    // insertion below comes from the menu command.
    std::unique_ptr<CSourceEditCommand> repeat(view_->GetUndoTop()->CreateRepeat(view_));
    ASSERT_NE(repeat, nullptr);
    auto* typing = dynamic_cast<CTypingCommand*>(repeat.get());
    ASSERT_NE(typing, nullptr);
    EXPECT_EQ(typing->GetText(), u"abd");
    // A repeated run is closed, so letters typed after it do not become part of it.
    EXPECT_FALSE(typing->CanMergeTyping());
    // The start is the caret's present place, 1:0, not 0:0 where the run was typed.
    EXPECT_EQ(Pos(typing->GetStart()), "1:0");
    // Edit/Repeat inserts it at the caret.
    Command(ID_EDIT_REPEAT);
    EXPECT_EQ(Text(), "abd\nabdz");
    EXPECT_EQ(Sel(), "1:3-1:3");
}

// Repeating typed text follows the caret, but a tab remembers its own position. With the caret
// moved to 1:1, the second tab still goes in at 0:1 and gives "a" with two tabs, and the caret
// follows it to 0:2.
TEST_F(SourceEditKeysTest, RepeatOfATabInsertsAtTheTabsPlaceNotAtTheCaret)
{
    ASSERT_NE(Show("ab\ncd"), nullptr);
    view_->SetCaretLineChar(0, 1, false);
    Send(Ch(9));
    view_->SetCaretLineChar(1, 1, false);
    EXPECT_EQ(std::u16string(view_->GetUndoTop()->GetRepeatText()), u"&Repeat Insert Tabs");
    Command(ID_EDIT_REPEAT);
    EXPECT_EQ(Text(), "a\t\tb\ncd");
    EXPECT_EQ(Sel(), "0:2-0:2");
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Text(), "a\tb\ncd");
    EXPECT_EQ(Sel(), "0:1-0:1");
}

TEST_F(SourceEditKeysTest, CutPutsTheTextOnTheClipboardAndUndoSelectsItAgain)
{
    ASSERT_NE(Show("one\ntwo\nthree\n"), nullptr);
    // "two" is a child of "one", shown.
    doc_->m_lines.DemoteLines(0, 1);
    // Unfolded so that both lines have rows. Row 2 is then "three", and a selection from 0:0 to
    // 2:0 covers exactly the two lines with their breaks.
    doc_->m_lines.UnfoldRow(0);
    doc_->UpdateAllViews(nullptr);
    test::PumpUntilIdle();
    view_->SetSelectionRows({0, 0}, {2, 0});
    Command(ID_EDIT_CUT);
    EXPECT_EQ(Text(), "three\n");
    ASSERT_TRUE(::OpenClipboard(view_->m_hWnd));
    HANDLE mem = ::GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(mem, nullptr);
    // Copied into a string at once, since the pointer is good only while the memory is locked and
    // the clipboard open.
    const std::u16string clip(static_cast<const char16_t*>(::GlobalLock(mem)));
    ::GlobalUnlock(mem);
    // The shape of the two lines: (children shown, depth change) of each.
    HANDLE shape = ::GetClipboardData(::RegisterClipboardFormat(u"ZV_LineState"));
    ASSERT_NE(shape, nullptr);
    const auto* bytes = static_cast<const BYTE*>(::GlobalLock(shape));
    // The twelve bytes are copied out for the same reason, and compared only after the clipboard
    // has been closed.
    const std::vector<BYTE> block(bytes, bytes + 12);
    ::GlobalUnlock(shape);
    ::CloseClipboard();
    // The clipboard text has carriage return and line feed at each line end, although the file was
    // written with line feeds alone.
    EXPECT_EQ(clip, u"one\r\ntwo\r\n");
    EXPECT_EQ(block, (std::vector<BYTE>{8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Text(), "one\ntwo\nthree\n");
    auto selectedLines = [&] {
        const TextRange lines = view_->GetSelectionLines();
        return Pos(lines.start) + "-" + Pos(lines.end);
    };
    // The end 2:0 is the start of "three", so the restored selection again holds both whole lines.
    EXPECT_EQ(selectedLines(), "0:0-2:0");
    // Undo restores the tree as well as the text: "two" is a child of "one" again.
    EXPECT_EQ(doc_->m_lines.GetLine(1)->m_pParent, doc_->m_lines.GetLine(0));
    // Edit/Delete removes the selection as one step.
    Command(ID_EDIT_CLEAR);
    EXPECT_EQ(Text(), "three\n");
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(selectedLines(), "0:0-2:0");
}

// An entry is collected from keypad key releases and typed when Alt is released. A Decimal key at
// the start switches to hexadecimal, and later in the entry it is the digit F, with Add as D:
// Decimal, 3, Add, Decimal gives U+03DF. A Delete key counts as Decimal, as the other navigation
// keys count as their digits.
TEST_F(SourceEditKeysTest, AltWithTheKeypadEntersACharacterByItsCode)
{
    struct Case {
        const char* name;
        std::vector<UINT> keys;
        // Empty where nothing may be typed. Hexadecimal 110000 is one past the last code point,
        // 10FFFF, and a 0 alone is no code. In the row with too many digits, the final 1 is
        // dropped and the value stays 65, the letter A.
        std::u16string expected;
    } cases[] = {
        {"decimal with a leading 0", {VK_NUMPAD0, VK_NUMPAD6, VK_NUMPAD5}, u"A"},
        {"decimal without a leading 0", {VK_NUMPAD6, VK_NUMPAD5}, u"A"},
        {"navigation keys as digits", {VK_INSERT, VK_RIGHT, VK_CLEAR}, u"A"},
        {"hexadecimal", {VK_DECIMAL, VK_NUMPAD4, VK_NUMPAD1}, u"A"},
        {"hexadecimal letters", {VK_DELETE, VK_NUMPAD3, VK_ADD, VK_DECIMAL}, u"\u03DF"},
        {"a key outside the table ends the entry", {VK_NUMPAD1, VK_DIVIDE}, u""},
        {"an eleventh digit is not taken",
         {VK_NUMPAD0, VK_NUMPAD0, VK_NUMPAD0, VK_NUMPAD0, VK_NUMPAD0, VK_NUMPAD0, VK_NUMPAD0, VK_NUMPAD0, VK_NUMPAD0,
          VK_NUMPAD6, VK_NUMPAD5, VK_NUMPAD1},
         u"A"},
        {"beyond 16 bits as a surrogate pair", {VK_DECIMAL, VK_NUMPAD1, VK_DELETE, VK_NUMPAD6, VK_NUMPAD0, VK_NUMPAD0},
         u"\U0001F600"},
        {"beyond the last code point", {VK_DECIMAL, VK_NUMPAD1, VK_NUMPAD1, VK_NUMPAD0, VK_NUMPAD0, VK_NUMPAD0, VK_NUMPAD0},
         u""},
        {"no digits", {VK_NUMPAD0}, u""},
    };
    g_bUnicodeNumPadInput = 1;
    for (const Case& c : cases) {
        ASSERT_NE(Show(""), nullptr);
        for (UINT vk : c.keys) {
            // Passed to PreTranslateMessage without being dispatched, as the message loop would do
            // just before dispatching it.
            MSG msg = Message(WM_SYSKEYUP, vk);
            view_->PreTranslateMessage(&msg);
        }
        MSG altUp = Message(WM_KEYUP, VK_MENU);
        // Alt is taken while an entry runs.
        EXPECT_EQ(view_->PreTranslateMessage(&altUp) != FALSE, c.keys.back() != VK_DIVIDE) << c.name;
        test::PumpUntilIdle();
        // Compared without Text(), which would show U+03DF and the surrogate pair as question
        // marks.
        EXPECT_EQ(doc_->GetSaveText(), c.expected) << c.name;
        CloseFrame();
    }
    // Without the preference the keys go on to the framework.
    g_bUnicodeNumPadInput = 0;
    ASSERT_NE(Show(""), nullptr);
    MSG msg = Message(WM_SYSKEYUP, VK_NUMPAD6);
    // A false result means that the message was not consumed here and goes on its normal way.
    EXPECT_FALSE(view_->PreTranslateMessage(&msg));
}

// The last parameter of UM_EDITOR_DEFER_CHARS turns deferring on with 1 and off with 0. While it
// is on, WM_CHAR leaves the text alone, and the characters come in when the message loop runs, in
// the order they were sent.
TEST_F(SourceEditKeysTest, DeferredCharactersAreTypedOneMessageLaterInOrder)
{
    ASSERT_NE(Show(""), nullptr);
    // Plain SendMessage throughout, because Send() would pump and so deliver the characters before
    // the empty text can be checked.
    view_->SendMessage(UM_EDITOR_DEFER_CHARS, 0, 1);
    view_->SendMessage(WM_CHAR, 'a', 1);
    view_->SendMessage(WM_CHAR, 'b', 1);
    EXPECT_EQ(Text(), "");
    test::PumpUntilIdle();
    EXPECT_EQ(Text(), "ab");
    EXPECT_FALSE(view_->IsDeferringChars());
    // Once cleared a character is typed at once.
    view_->SendMessage(WM_CHAR, 'c', 1);
    EXPECT_EQ(Text(), "abc");
    // Switching it on and off again with no character in between must leave nothing behind: d is
    // typed at once.
    view_->SendMessage(UM_EDITOR_DEFER_CHARS, 0, 1);
    view_->SendMessage(UM_EDITOR_DEFER_CHARS, 0, 0);
    view_->SendMessage(WM_CHAR, 'd', 1);
    EXPECT_EQ(Text(), "abcd");
}

// The rows build on each other. Shift+End selects 4 to 7, Right drops the selection at its end,
// Shift+Ctrl+Home selects back to 0, Left drops it at its start, and Ctrl+Delete then removes
// "one".
TEST_F(SourceEditKeysTest, TheKeyDownMessageRunsAKeyWithTheModifiersItNames)
{
    ASSERT_NE(Show("one two\nthree"), nullptr);
    view_->SetCaretLineChar(0, 4, false);
    struct Case {
        UINT vk;
        bool shift, ctrl;
        std::string sel, text;
    } cases[] = {
        {VK_END, true, false, "0:4-0:7", "one two\nthree"},
        {VK_RIGHT, false, false, "0:7-0:7", "one two\nthree"},
        {VK_HOME, true, true, "0:0-0:7", "one two\nthree"},
        {VK_LEFT, false, false, "0:0-0:0", "one two\nthree"},
        {VK_DELETE, false, true, "0:0-0:0", " two\nthree"},
    };
    for (const Case& c : cases) {
        // The key is in wParam, with Shift in the low word and Ctrl in the high word of lParam.
        // The modifiers therefore do not depend on what the keyboard holds down.
        EXPECT_EQ(view_->SendMessage(UM_EDITOR_KEY_DOWN, c.vk, MAKELPARAM(c.shift ? 1 : 0, c.ctrl ? 1 : 0)), 0);
        EXPECT_EQ(Sel(), c.sel) << c.vk;
        EXPECT_EQ(Text(), c.text) << c.vk;
    }
}

// The expected lines are compared exactly, with the leading tab, the line feed and a blank such as
// the one after "INSERT". That key has no description, so the blank before it is all that follows
// its name.
TEST_F(SourceEditKeysTest, RecordedKeysWriteKeyPressLinesWithTheirDescriptions)
{
    ASSERT_NE(Show("one two\nthree\nfour"), nullptr);
    std::vector<std::u16string> lines;
    MacroRecorder recorder;
    // Says that a recording is running, so the view hands over its lines; addLine collects them
    // here instead of in a real macro.
    recorder.recording = [] { return true; };
    recorder.addLine = [&](const CString& line) { lines.emplace_back(line.GetString()); };
    SetMacroRecorder(recorder);
    struct Case {
        UINT vk;
        bool shift, ctrl;
        const char16_t* line; // null: nothing recorded
    } cases[] = {
        {VK_LEFT, false, false, u"\tKeyPress(0x25,false,false); // LEFT Move the caret one character to the left\n"},
        {VK_DOWN, true, false, u"\tKeyPress(0x28,true,false); // Shift + DOWN Extend selection down one line\n"},
        {VK_UP, false, true, u"\tKeyPress(0x26,false,true); // Ctrl + UP Scroll text up one line \n"},
        {VK_HOME, true, true,
         u"\tKeyPress(0x24,true,true); // Shift + Ctrl + HOME Extend selection to beginning of the document\n"},
        {VK_PRIOR, false, true, nullptr},
        {VK_NEXT, true, false, u"\tKeyPress(0x22,true,false); // Shift + PAGE DOWN Extend selection down one page\n"},
        {VK_DELETE, false, true,
         u"\tKeyPress(0x2e,false,true); // Ctrl + DELETE Delete the word to the right of the caret\n"},
        {VK_BACK, false, true, u"\tKeyPress(0x8,false,true); // Ctrl + BACKSPACE Delete the word to the left of the caret\n"},
        {VK_INSERT, false, false, u"\tKeyPress(0x2d,false,false); // INSERT \n"},
        {VK_ESCAPE, false, false, nullptr},
    };
    for (const Case& c : cases) {
        lines.clear();
        // Set anew for each key, since the one before may have moved the caret or changed the
        // text.
        view_->SetCaretLineChar(1, 2, false);
        // A key that records nothing, such as Escape, must still be reported as handled. Only its
        // macro line is missing.
        ASSERT_TRUE(view_->HandleKey(c.vk, c.shift, c.ctrl)) << c.vk;
        if (c.line) {
            ASSERT_EQ(lines.size(), 1u) << c.vk;
            EXPECT_EQ(lines[0], c.line);
        } else {
            EXPECT_TRUE(lines.empty()) << c.vk;
        }
    }
}

// The program's own recorder fed by the view: what is typed, the keys and
// an undo in the middle give the macro text byte for byte. Each undo step
// (a word, a break, a tab, a deletion) takes the macro's length before the
// step, so the lines come one per step and an undone step leaves the macro.
TEST_F(SourceEditKeysTest, TypingKeysAndUndoFeedTheMacroRecorder)
{
    // Like Input, with Undo as a further kind, so that an undo can stand anywhere among the keys.
    struct Step {
        enum Kind { Char, Key, Undo } kind;
        UINT code = 0;
        bool shift = false;
        bool ctrl = false;
    };
    auto typed = [](const std::u16string& text) {
        std::vector<Step> steps;
        // The modifiers keep their defaults, so each character becomes a plain WM_CHAR step.
        for (char16_t c : text) steps.push_back({Step::Char, c});
        return steps;
    };
    // Takes its first list by value and returns it extended, which lets the rows nest the calls.
    auto join = [](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Step enter{Step::Char, '\r'}, backspace{Step::Char, '\b'}, undo{Step::Undo};
    const struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string text;
        // Backspace typed as a character is recorded as a LEFT and a DELETE line without
        // descriptions, unlike keys that are pressed. In the row with "cd" undone, that word
        // leaves no trace: the macro goes from the line break straight to "e".
        std::u16string macro;
    } cases[] = {
        {"a line break ends its own line", join(join(typed(u"ab"), {enter}), typed(u"c")), "ab\nc",
         u"\tInsert(\"ab\");\n\tInsert(\"\\n\");\n\tInsert(\"c\");\n"},
        {"quotes, backslashes and tabs are escaped", typed(u"\"\\\tx"), "\"\\\tx",
         u"\tInsert(\"\\\"\");\n\tInsert(\"\\\\\");\n\tInsert(\"\\t\");\n\tInsert(\"x\");\n"},
        {"a backspace after typing replays as left and delete", join(typed(u"ab"), {backspace}), "a",
         u"\tInsert(\"ab\");\n\tKeyPress(0x25,false,false); // LEFT\n\tKeyPress(0x2e,false,false); // DELETE\n"},
        {"a key with Shift and one with Ctrl between typed text",
         join(join(typed(u"ab cd"), {{Step::Key, VK_LEFT, true, false}, {Step::Key, VK_HOME, false, true}}),
              typed(u"x")),
         "xab cd",
         u"\tInsert(\"ab\");\n\tInsert(\" cd\");\n"
         u"\tKeyPress(0x25,true,false); // Shift + LEFT Extend selection left one character\n"
         u"\tKeyPress(0x24,false,true); // Ctrl + HOME Move the caret to the first line of document\n"
         u"\tInsert(\"x\");\n"},
        {"an undone word leaves the macro, typed or pending",
         join(join(join(typed(u"ab"), {enter}), typed(u"cd")), join({undo}, typed(u"e"))), "ab\ne",
         u"\tInsert(\"ab\");\n\tInsert(\"\\n\");\n\tInsert(\"e\");\n"},
        {"an undone line break takes its line back", join(join(typed(u"ab"), {enter, undo, undo}), typed(u"z")),
         "z", u"\tInsert(\"z\");\n"},
        {"a dropped control character records nothing", typed(u"a\x01"), "a", u"\tInsert(\"a\");\n"},
        {"Escape completes words and is no typed character", typed(u"ab\x1b"), "ab", u"\tInsert(\"ab\");\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Show(""), nullptr);
        // Recording starts once the empty file is shown, so opening it cannot add lines.
        CRecordMacro::Push();
        for (const Step& step : c.steps) {
            if (step.kind == Step::Char) Send(Ch(step.code));
            else if (step.kind == Step::Key) Send(Vk(step.code, step.shift, step.ctrl));
            else view_->OnEditUndo();
        }
        std::u16string macro, library;
        bool outermost = false;
        // Comes while the view is still open. The last word typed has no later key to end it, yet
        // it must be in the macro that Pop returns.
        ASSERT_TRUE(CRecordMacro::Pop(macro, library, outermost));
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(Narrow(macro), Narrow(c.macro));
        CloseFrame();
    }
}

// Typing and Delete each raise a box and the refusal count. The Insert key raises neither, but
// overwrite mode must stay off.
TEST_F(SourceEditKeysTest, AReadOnlyFileRefusesKeysWithABoxButTheInsertKeyOnlyWithTheStatus)
{
    ASSERT_NE(Show("abc"), nullptr);
    doc_->SetEditable(FALSE);
    view_->SetCaretLineChar(0, 1, false);
    Send(Ch('x'));
    EXPECT_EQ(boxes_, 1);
    EXPECT_EQ(view_->GetRefusalCount(), 1);
    Send(Vk(VK_DELETE));
    EXPECT_EQ(boxes_, 2);
    EXPECT_EQ(view_->GetRefusalCount(), 2);
    Send(Vk(VK_INSERT));
    EXPECT_EQ(boxes_, 2);
    EXPECT_EQ(view_->GetRefusalCount(), 2);
    EXPECT_EQ(g_bOverwriteMode, 0);
    EXPECT_EQ(Text(), "abc");
    // The Insert key switched off in the preferences changes nothing either.
    doc_->SetEditable(TRUE);
    g_bOverwriteKeyEnabled = 0;
    Send(Vk(VK_INSERT));
    // Switched back on by hand, as TearDown does not restore this global.
    g_bOverwriteKeyEnabled = 1;
    EXPECT_EQ(g_bOverwriteMode, 0);
}

// Two checks on the repaint after a letter: the area marked for painting stays within the row, and
// the pixels it leaves equal those of a full repaint. The second would catch a word whose colour
// changed but whose first letters were not drawn again.
TEST_F(SourceEditKeysTest, ATypedCharacterRepaintsOnlyItsRowAndDrawsAsAFullRepaintWould)
{
    std::string text = "class Typed {\n";
    for (int i = 0; i < 12; ++i) text += "    value" + std::to_string(i) + " = " + std::to_string(i) + "; // note\n";
    text += "    in\n}\n";
    // Java colours with "int" a keyword in a colour of its own.
    EnsureBuiltinSyntaxColors();
    Element(u"keywords");
    RefreshTagColors();
    // Emptied first so that "class" and "int" are the only keywords, and the colour change at the
    // "t" does not depend on an earlier list.
    g_javaKeywords.RemoveAll();
    AddKeywords(g_javaKeywords, {u"class", u"int"}, u"keywords");
    CSyntaxColorItem* keywords = FindSyntaxColor(u"keywords");
    const COLORREF savedColor = keywords->m_color;
    keywords->m_color = RGB(0, 0, 200);
    // Its destructor runs even when an ASSERT leaves the test early, so the changed colour and the
    // added words do not reach other tests.
    struct Restore {
        CSyntaxColorItem* item;
        COLORREF color;
        ~Restore()
        {
            g_javaKeywords.RemoveAll();
            item->m_color = color;
        }
    } restore{keywords, savedColor};
    ASSERT_NE(Show(text, 4, false, RUNTIME_CLASS(CJavaSourceEdit)), nullptr);
    // Row 0 is the class line and rows 1 to 12 the values, so row 13 holds "    in", with column 6
    // at its end.
    const int row = 13;
    const int top = view_->GetTopMargin() + row * view_->GetLineHeight();
    const int bottom = top + view_->GetLineHeight();
    // No caret blinks between the pictures.
    ::SetFocus(nullptr);
    view_->SetCaretLineChar(row, 6, false);
    view_->Invalidate();
    // Paints everything still outstanding, so that the update area measured below comes from the
    // typed character alone.
    test::PumpUntilIdle();
    // "in" becomes the keyword "int", coloured from the word's start.
    for (char16_t ch : {u't', u' ', u'x'}) {
        view_->SendMessage(WM_CHAR, ch, 1);
        CRect update;
        // Must be read before anything paints, which is why the character was not sent through
        // Send(). Passing FALSE leaves the background unerased.
        ASSERT_TRUE(::GetUpdateRect(view_->m_hWnd, &update, FALSE));
        EXPECT_GE(update.top, top);
        EXPECT_LE(update.bottom, bottom);
        EXPECT_GE(update.left, view_->GetMargin());
        // Paints the small area now, so that the next letter starts with an empty one and the
        // picture is built up step by step.
        view_->UpdateWindow();
    }
    EXPECT_NE(Text().find("\n    int x\n}\n"), std::string::npos);
    CRect client;
    view_->GetClientRect(&client);
    auto picture = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) pixels.push_back(test::PixelAt(view_->m_hWnd, x, y));
        return pixels;
    };
    const std::vector<COLORREF> typed = picture();
    view_->Invalidate();
    view_->UpdateWindow();
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both lists of pixels on a failure.
    EXPECT_TRUE(picture() == typed);
}

// The point is halfway between the two ends of the selection, or a fixed place in the text area
// when the selection is out of sight.
TEST_F(SourceEditKeysTest, TheMenuKeysOpenTheContextMenuBetweenTheSelectionsEnds)
{
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    ASSERT_NE(Show(text, 4, false, RUNTIME_CLASS(CMenuRecordingEdit)), nullptr);
    auto* view = static_cast<CMenuRecordingEdit*>(view_);
    // PositionToPoint and GetTextRect give client coordinates, while the recorded points are
    // screen ones.
    auto screen = [&](CPoint p) {
        view->ClientToScreen(&p);
        return p;
    };
    view->SetSelectionRows({1, 0}, {3, 4});
    const CPoint a = view->PositionToPoint({1, 0});
    const CPoint b = view->PositionToPoint({3, 4});
    // The result is false although the menu was asked for, so these keys count as not handled by
    // the view.
    EXPECT_FALSE(view->HandleKey(VK_APPS, false, false));
    EXPECT_FALSE(view->HandleKey(VK_F10, true, false));
    const CPoint between = screen(CPoint((a.x + b.x) / 2, (a.y + b.y) / 2));
    EXPECT_EQ(view->menuPoints, (std::vector<CPoint>{between, between}));
    // A selection scrolled out of sight: a point inside the text instead.
    view->ScrollToPosition({150, 0});
    view->menuPoints.clear();
    view->HandleKey(VK_APPS, false, false);
    // The fallback lies a quarter of the width left of the centre and a third of the height above
    // it. In a text area of 400 by 300 that is 100 from the left and 50 from the top.
    const CRect& r = view->GetTextRect();
    ASSERT_EQ(view->menuPoints.size(), 1u);
    EXPECT_EQ(view->menuPoints[0],
              screen(CPoint(r.CenterPoint().x - r.Width() / 4, r.CenterPoint().y - r.Height() / 3)));
    // Without Shift F10 is no menu key.
    view->menuPoints.clear();
    view->HandleKey(VK_F10, false, false);
    EXPECT_TRUE(view->menuPoints.empty());
}

// A bound key is offered to its script as soon as the text before the caret ends in it. In "if "
// only the blank is swallowed, since "if" was typed before the binding was complete.
TEST_F(SourceEditKeysTest, SmartKeysOfTheTypeTakeCharactersAndTheWordsBeforeABlank)
{
    SourceTemplate type(u"Java", u"Java", u".java");
    std::vector<std::u16string> offered;
    SmartKeyHost host;
    // Returning true takes the character, so it is not typed. The exception for "(" stands for a
    // script that fails, after which the character must appear in the text as usual.
    host.callOnEvent = [&](const CString&, bool, IDispatch*, const CString&, const CString& key) {
        offered.emplace_back(key.GetString());
        if (key == u"(") throw std::runtime_error("script error");
        return true;
    };
    SetSmartKeyHost(host);
    type.AddSmartKey(u"{", u"/t/brace.script", u"", true, 0);
    type.AddSmartKey(u"if ", u"/t/if.script", u"", true, 0);
    type.AddSmartKey(u"> ", u"/t/arrow.script", u"", true, 0);
    g_bSmartKeys = 1;
    struct Case {
        const char* name;
        std::u16string typed;
        std::string expected;
        std::vector<std::u16string> offered;
    } cases[] = {
        {"a bound character", u"a{", "a", {u"{"}},
        {"a word and the blank", u"if ", "if", {u"if "}},
        {"the shortest bound end of a run of punctuation", u"a-> ", "a->", {u"> "}},
        {"nothing bound", u"x y", "x y", {}},
        {"a failing script leaves the key to typing", u"a(", "a(", {u"("}},
    };
    type.AddSmartKey(u"(", u"/t/failing.script", u"", true, 0);
    for (const Case& c : cases) {
        ASSERT_NE(Show(""), nullptr) << c.name;
        // Smart keys belong to the type, so the document is attached to it before typing and
        // detached before its frame closes.
        type.AddDocument(doc_);
        offered.clear();
        Type(c.typed);
        EXPECT_EQ(Text(), c.expected) << c.name;
        EXPECT_EQ(offered, c.offered) << c.name;
        // A key a smart key took leaves no typing run open.
        if (!c.offered.empty() && c.expected.size() < c.typed.size()) {
            EXPECT_EQ(view_->GetOpenTyping(), nullptr) << c.name;
        }
        type.RemoveDocument(doc_);
        CloseFrame();
    }
    // The host refers to the local list of offered keys, so it must not stay installed after this
    // test returns.
    SetSmartKeyHost({});
}

// Inserted lines get the indentation of the caret's line. With the caret at column 1 of two tabs,
// the tab before it counts towards the first line, so "a" and "b" both stand behind two tabs and
// the remaining tab ends up after the insertion.
TEST_F(SourceEditKeysTest, InsertFileIndentsTheLinesLikeTheCaretsLine)
{
    // One line ends with carriage return and line feed, the other with line feed alone; both must
    // come in as plain line breaks.
    WriteBytes(Path("part.txt"), "a\r\nb\n");
    struct Case {
        const char* name;
        std::string text;
        TextPosition caret;
        std::string expected;
    } cases[] = {
        {"at the start of a line indented twice", "\t\tfoo", {0, 0}, "\t\ta\n\t\tb\n\t\tfoo"},
        {"inside the indentation", "\t\t\n", {0, 1}, "\t\ta\n\t\tb\n\t\n"},
        {"in the text: on a new line below", "\tfoo\nx", {0, 2}, "\tfoo\n\ta\n\tb\n\nx"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(Show(c.text), nullptr) << c.name;
        view_->SetCaretLineChar(c.caret.line, c.caret.character, false);
        EXPECT_EQ(view_->InsertFile(WidePath("part.txt")), 1) << c.name;
        EXPECT_EQ(Text(), c.expected) << c.name;
        // A single undo must take back the text, the added indentation and any line break made for
        // it.
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(Text(), c.text) << c.name;
        CloseFrame();
    }
    // A line longer than a read is indented once and keeps its characters.
    std::string longLine;
    for (int i = 0; i < 700; ++i) longLine += "\xC3\xA9"; // U+00E9 in UTF-8
    WriteBytes(Path("long.txt"), longLine + "\n");
    ASSERT_NE(Show("\tx"), nullptr);
    view_->SetCaretLineChar(0, 0, false);
    const int savedCodePage = g_defaultCodePage;
    // The bytes are UTF-8 without a byte order mark, so the default code page is set to match for
    // this one call and put back straight after.
    g_defaultCodePage = 65001;
    view_->InsertFile(WidePath("long.txt"));
    g_defaultCodePage = savedCodePage;
    // New documents end their lines as this platform does.
    EXPECT_EQ(doc_->GetSaveText(), u"\t" + std::u16string(700, u'\u00E9') + u"\n\tx");
    CloseFrame();
    // A file that cannot be read inserts nothing.
    ASSERT_NE(Show("x"), nullptr);
    view_->InsertFile(WidePath("missing.txt"));
    EXPECT_EQ(Text(), "x");
}

// A script's find that hits is a step of the macro, forward from the
// selection's end and backward from its start, with the replacement as the
// script sent it; a find that misses records nothing.
TEST_F(SourceEditKeysTest, ScriptFindsThatHitAreRecordedWithTheirDirectionAndReplacement)
{
    ASSERT_NE(Show("one \"two\" one\nthree"), nullptr);
    // As in the test of recorded keys, the view's macro lines are collected here. The positions in
    // them are written as calls that read the selection, not as numbers, so a replay searches from
    // wherever the selection then is.
    std::vector<std::u16string> lines;
    MacroRecorder recorder;
    recorder.recording = [] { return true; };
    recorder.addLine = [&](const CString& line) { lines.emplace_back(line.GetString()); };
    SetMacroRecorder(recorder);
    struct Case {
        const char16_t* key;
        // In the first row the search starts at column 1, behind the start of the first "one", and
        // so hits the second at column 10. In the second it goes backward from 15, beyond the
        // line's 13 characters, and hits the quoted word at 4.
        int forward, matchCase, startChar;
        // Recorded with its backslash doubled, so that the macro's string literal reads back as
        // the text the script sent. Quotes in the key are escaped likewise.
        const char16_t* replacement;
        const char16_t* line; // null: nothing recorded
    } cases[] = {
        {u"one", 1, 1, 1, u"a\\b",
         u"\tFind(\"one\", GetSelectionEndLineIndex(), GetSelectionEndCharIndex(), true, true, false, false, "
         u"\"a\\\\b\");\n"},
        {u"\"two\"", 0, 0, 15, u"",
         u"\tFind(\"\\\"two\\\"\", GetSelectionStartLineIndex(), GetSelectionStartCharIndex(), false, false, false, "
         u"false, \"\");\n"},
        {u"four", 1, 0, 0, u"", nullptr},
    };
    for (const Case& c : cases) {
        lines.clear();
        // Lives on the stack, which is enough because SendMessage returns only after the view has
        // dealt with the request.
        FindRequest request;
        request.startLine = 0;
        request.startChar = c.startChar;
        request.forward = c.forward;
        request.matchCase = c.matchCase;
        request.key = reinterpret_cast<LPCTSTR>(c.key);
        request.replacement = reinterpret_cast<LPCTSTR>(c.replacement);
        const LRESULT found = view_->SendMessage(UM_EDITOR_FIND, 0, reinterpret_cast<LPARAM>(&request));
        // The message answers 1 for a hit and 0 for a miss, and a macro line must appear in the
        // first case only.
        EXPECT_EQ(found, c.line ? 1 : 0) << Narrow(std::u16string(c.key));
        if (c.line) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], c.line);
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

} // namespace
