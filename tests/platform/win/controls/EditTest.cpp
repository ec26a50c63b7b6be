// Edit controls driven by their messages and by typed keys: selection,
// replacement, undo that redoes, the clipboard, limits and line queries.
#include "tests/platform/win/controls/StdControlsFixture.h"

using namespace stdctl;

namespace {

// Checks edit controls at two levels: messages that act at once, and typed keys or mouse input
// that need the focus and a pump first. Most tests set up a text, change it, then compare the
// whole text, the selection and the EN_ notifications. Positions are character offsets, and a line
// break counts as two of them. Several tests carry the clipboard, the undo buffer or the caret
// from one step to the next, so the steps cannot be reordered freely.
class Edit : public ControlTest {
protected:
    // Reads both ends through pointers, giving full 32-bit values; the packed return value of
    // EM_GETSEL has only 16 bits for each.
    static std::pair<DWORD, DWORD> Sel(HWND e)
    {
        DWORD a = 0, b = 0;
        SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
};

TEST_F(Edit, SelectionReplaceAndUndoRedoByMessages)
{
    HWND e = Ctl(u"Edit", u"hello world", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 200, 34}, 5);
    // Selects "world", characters 6 up to but not including 11.
    SendMessage(e, EM_SETSEL, 6, 11);
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELONG(6, 11));
    notes.clear();
    SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"there"));
    EXPECT_EQ(Text(e), u"hello there");
    // The caret ends behind the inserted text: 6 + 5 = 11, with nothing selected.
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{11}, DWORD{11}));
    EXPECT_EQ(Count(5, EN_CHANGE), 1);
    EXPECT_EQ(Count(5, EN_UPDATE), 1);
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
    ASSERT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
    EXPECT_TRUE(SendMessage(e, EM_UNDO, 0, 0));
    EXPECT_EQ(Text(e), u"hello world");
    // A second undo restores what the first took back.
    SendMessage(e, WM_UNDO, 0, 0);
    // Undo swaps the text with what it replaced, so there is one level that works in both
    // directions.
    EXPECT_EQ(Text(e), u"hello there");
    // Emptied here so that later steps can tell whether something was put into the buffer.
    SendMessage(e, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(SendMessage(e, EM_UNDO, 0, 0));

    // Start -1 removes the selection; end -1 means the end of the text.
    SendMessage(e, EM_SETSEL, 0, -1);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{11}));
    SendMessage(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    // Only the fact that both ends are equal is checked, not where the caret lands.
    EXPECT_EQ(Sel(e).first, Sel(e).second);
    // Reversed and out-of-range ends are ordered and clamped.
    SendMessage(e, EM_SETSEL, 50, 3);
    // 50 is cut to the text length of 11 and the ends are swapped, giving 3 to 11.
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{3}, DWORD{11}));
    // A replacement without undo leaves the undo buffer alone.
    SendMessage(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"y"));
    // The buffer was emptied above and the replacement was sent with FALSE, so there is still
    // nothing to undo.
    EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
    // WM_SETTEXT resets modification and selection.
    SetWindowText(e, u"abc");
    EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{0}));
}

TEST_F(Edit, ClipboardCutCopyPasteClear)
{
    HWND e = Ctl(u"Edit", u"one two three", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 200, 34}, 5);
    SendMessage(e, EM_SETSEL, 4, 7);
    SendMessage(e, WM_CUT, 0, 0);
    // The spaces on both sides of "two" stay, so there are two in a row.
    EXPECT_EQ(Text(e), u"one  three");
    SendMessage(e, EM_SETSEL, 0, 0);
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), u"twoone  three");
    SendMessage(e, EM_SETSEL, 0, 3);
    SendMessage(e, WM_COPY, 0, 0);
    // WM_CLEAR deletes without touching the clipboard, which is why the word copied just before
    // can be pasted back below.
    SendMessage(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(e), u"one  three");
    SendMessage(e, EM_SETSEL, 4, 4);
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), u"one two three");
    // A password field never gives its text away.
    HWND p = Ctl(u"Edit", u"secret", WS_BORDER | ES_PASSWORD, {10, 40, 200, 64}, 6);
    EXPECT_EQ(SendMessage(p, EM_GETPASSWORDCHAR, 0, 0), u'*');
    SendMessage(p, EM_SETSEL, 0, -1);
    SendMessage(p, WM_COPY, 0, 0);
    SendMessage(e, EM_SETSEL, 0, -1);
    SendMessage(e, WM_PASTE, 0, 0);
    // The copy from the password field was refused, so the clipboard still held "two", and that
    // replaced the whole text.
    EXPECT_EQ(Text(e), u"two");
    // Read-only refuses changes but copies.
    SendMessage(e, EM_SETREADONLY, TRUE, 0);
    SendMessage(e, EM_SETSEL, 0, -1);
    SendMessage(e, WM_CUT, 0, 0);
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), u"two");
}

TEST_F(Edit, TypingWithKeysWordMovesShiftSelectionAndClipboardKeys)
{
    HWND e = Ctl(u"Edit", u"", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 300, 34}, 5);
    SetFocus(e);
    dt::Type(u"hello big world");
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(e), u"hello big world");
    // Ctrl+Shift+Left selects the last word, Ctrl+C copies it.
    dt::Press(VK_LEFT, true, true);
    dt::PumpUntilIdle();
    // "world" starts at 10, after "hello " and "big ", and ends at 15.
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELONG(10, 15));
    dt::Press('C', false, true);
    // Home drops the selection, so the paste inserts at the front instead of replacing the copied
    // word.
    dt::Press(VK_HOME);
    dt::Press('V', false, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(e), u"worldhello big world");
    // Ctrl+Z takes back the paste; typing again is one undo step per run.
    dt::Press('Z', false, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(e), u"hello big world");
    dt::Press(VK_END);
    dt::Type(u"!!");
    dt::Press('Z', false, true);
    dt::PumpUntilIdle();
    // Both exclamation marks go with one Ctrl+Z, because they were typed in one run.
    EXPECT_EQ(Text(e), u"hello big world");
    // Ctrl+Right jumps word starts; Shift+End selects to the end; Backspace deletes it.
    dt::Press(VK_HOME);
    // From 0 the caret jumps to 6, the start of "big". Shift+End then selects 6 to 15, and
    // Backspace leaves "hello " with its space.
    dt::Press(VK_RIGHT, false, true);
    dt::Press(VK_END, true);
    dt::Press(VK_BACK);
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(e), u"hello ");
    dt::Press('A', false, true);
    dt::Press(VK_DELETE);
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(e), u"");
    // Only a lower bound, since every typed character and every later change adds to the count.
    EXPECT_GT(Count(5, EN_CHANGE), 5);
    EXPECT_EQ(Count(5, EN_SETFOCUS), 1);
}

TEST_F(Edit, StylesFilterWhatIsTyped)
{
    HWND num = Ctl(u"Edit", u"", WS_BORDER | ES_NUMBER, {10, 10, 200, 34}, 1);
    HWND up = Ctl(u"Edit", u"", WS_BORDER | ES_UPPERCASE, {10, 40, 200, 64}, 2);
    HWND ro = Ctl(u"Edit", u"fixed", WS_BORDER | ES_READONLY, {10, 70, 200, 94}, 3);
    // Keys go to the focus of the moment they are read.
    SetFocus(num);
    dt::Type(u"a1b2");
    // Pumped before the focus moves on; keys still waiting would otherwise arrive in the next
    // edit.
    dt::PumpUntilIdle();
    SetFocus(up);
    dt::Type(u"Mixed");
    dt::PumpUntilIdle();
    SetFocus(ro);
    dt::Type(u"x");
    dt::PumpUntilIdle();
    // The letters of "a1b2" are dropped and its digits kept.
    EXPECT_EQ(Text(num), u"12");
    EXPECT_EQ(Text(up), u"MIXED");
    EXPECT_EQ(Text(ro), u"fixed");
}

TEST_F(Edit, LimitStopsTypingAndSaysSo)
{
    HWND e = Ctl(u"Edit", u"", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 200, 34}, 5);
    SendMessage(e, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 3);
    SetFocus(e);
    dt::Type(u"abcd");
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(e), u"abc");
    // Three characters fit; the fourth is refused and reported once.
    EXPECT_EQ(Count(5, EN_MAXTEXT), 1);
    // A paste is cut to the room left.
    SendMessage(e, EM_SETSEL, 1, 2);
    SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"XYZ"));
    // Replacing "b" leaves two characters, so with a limit of 3 there is room for one: only X of
    // "XYZ" goes in.
    EXPECT_EQ(Text(e), u"aXc");
}

TEST_F(Edit, MultiLineQueriesAndWordWrap)
{
    HWND e = Ctl(u"Edit", u"first line\r\nsecond\r\n\r\nlast", WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                 {10, 10, 300, 200}, 5);
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 12);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 3, 0), 22);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 4, 0), -1);
    // EM_LINELENGTH takes a character offset, not a line number: 12 lies in "second" and 20 in the
    // empty line.
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 12, 0), 6);
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 20, 0), 0);
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 13, 0), 1);
    // An offset past the end counts as the last line.
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 99, 0), 3);
    // EM_GETLINE reads the buffer's capacity from its first word, so that must be written again
    // before each call.
    WCHAR buf[16] = {};
    *reinterpret_cast<WORD*>(buf) = 15;
    EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buf)), 6);
    // Built with an explicit length, because EM_GETLINE does not add a terminator.
    EXPECT_EQ(std::u16string(buf, 6), u"second");
    *reinterpret_cast<WORD*>(buf) = 3;
    EXPECT_EQ(SendMessage(e, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buf)), 3);
    // Down moves to the same column of the next line.
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 2, 2);
    dt::Press(VK_DOWN);
    dt::PumpUntilIdle();
    // -1 asks for the line the caret is on.
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
    // Enter in a multi-line edit breaks the line.
    SendMessage(e, EM_SETSEL, 0, 0);
    dt::Press(VK_RETURN);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 5);

    // Without a horizontal scroll, long lines wrap at the control's width.
    HWND w = Ctl(u"Edit", u"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk", WS_BORDER | ES_MULTILINE,
                 {10, 210, 110, 380}, 6);
    LRESULT lines = SendMessage(w, EM_GETLINECOUNT, 0, 0);
    // The control is 100 pixels wide, too narrow for the 54 characters on one or two lines.
    EXPECT_GT(lines, 2);
    // Wrapped lines break after the space and keep every character.
    LRESULT second = SendMessage(w, EM_LINEINDEX, 1, 0);
    WCHAR t[64];
    GetWindowText(w, t, 64);
    // The space stays at the end of the first line, directly before the offset where the second
    // begins. The buffer of 64 holds all 54 characters and the terminator.
    EXPECT_EQ(t[second - 1], u' ');
}

TEST_F(Edit, MouseSelectsByDragAndWordsByDoubleClick)
{
    HWND e = Ctl(u"Edit", u"alpha beta gamma", ES_AUTOHSCROLL, {10, 10, 300, 34}, 5);
    LRESULT p6 = SendMessage(e, EM_POSFROMCHAR, 6, 0);   // "beta"
    LRESULT p10 = SendMessage(e, EM_POSFROMCHAR, 10, 0);
    ASSERT_NE(p6, -1);
    // The position is packed with x in the low word and y in the high word. One point lies just
    // inside the "b" of "beta", the other just before the space that follows the word.
    POINT a{LOWORD(p6) + 1, HIWORD(p6) + 4}, b{LOWORD(p10) - 1, HIWORD(p10) + 4};
    dt::DoubleClick(e, a);
    dt::PumpUntilIdle();
    // The double click takes the word alone, 6 to 10, without the space after it.
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELONG(6, 10));
    EXPECT_EQ(GetFocus(), e);
    LRESULT p0 = SendMessage(e, EM_POSFROMCHAR, 0, 0);
    POINT start{LOWORD(p0), HIWORD(p0) + 4};
    dt::MouseDown(e, start);
    dt::MouseMove(e, b);
    dt::MouseUp(e, b);
    dt::PumpUntilIdle();
    DWORD s = 0, f = 0;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&f));
    EXPECT_EQ(s, 0u);
    // The drag ends at the edge of character 9, so rounding to either side of it is accepted.
    EXPECT_GE(f, 9u);
    EXPECT_LE(f, 10u);
    // Char from a position answers the index and line.
    LRESULT cf = SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(p6) + 1, HIWORD(p6) + 2));
    // The low word is the character index and the high word the line.
    EXPECT_EQ(LOWORD(cf), 6);
    EXPECT_EQ(HIWORD(cf), 0);
}

TEST_F(Edit, BadArgumentsAnswerWithoutHarm)
{
    HWND e = Ctl(u"Edit", u"abc", WS_BORDER, {10, 10, 200, 34}, 5);
    EXPECT_EQ(SendMessage(e, EM_GETLINE, 0, 0), 0);
    // The text has characters 0 to 2, so index 3, equal to the length, already has no position.
    EXPECT_EQ(SendMessage(e, EM_POSFROMCHAR, 3, 0), -1);
    EXPECT_EQ(SendMessage(e, EM_POSFROMCHAR, static_cast<WPARAM>(-5), 0), -1);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 7, 0), -1);
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELONG(0, 0));
    // Null text is passed on purpose here and in the next call, after which the control is empty.
    SendMessage(e, EM_REPLACESEL, TRUE, 0);
    SendMessage(e, WM_SETTEXT, 0, 0);
    EXPECT_EQ(Text(e), u"");
    EXPECT_EQ(SendMessage(e, WM_GETTEXT, 10, 0), 0);
    EXPECT_EQ(SendMessage(e, EM_GETRECT, 0, 0), 0);
    SendMessage(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(5, 7));
    // The left margin is in the low word and the right one in the high word; different values
    // would show a swap.
    EXPECT_EQ(SendMessage(e, EM_GETMARGINS, 0, 0), MAKELONG(5, 7));
    EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

} // namespace

namespace {

// The rich edit class is expected to count and copy just like a plain multi-line edit, with the
// line break as two characters.
TEST_F(Edit, RichEditClassIsAPlainTextEdit)
{
    HWND r = Ctl(RICHEDIT_CLASS, u"line one\r\nline two", WS_BORDER | ES_MULTILINE | ES_READONLY, {10, 10, 300, 100}, 8);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SendMessage(r, EM_GETLINECOUNT, 0, 0), 2);
    // "line one" and its break take 10 characters, so 10 to 14 is "line" on the second line.
    SendMessage(r, EM_SETSEL, 10, 14);
    SendMessage(r, WM_COPY, 0, 0);
    SendMessage(r, WM_CLEAR, 0, 0); // read-only
    // The read-only control allowed the copy but refused the deletion.
    EXPECT_EQ(Text(r), u"line one\r\nline two");
    SendMessage(r, EM_SETREADONLY, FALSE, 0);
    SendMessage(r, EM_SETSEL, 0, 0);
    SendMessage(r, WM_PASTE, 0, 0);
    // Once read-only is lifted, the paste at 0 puts "line" in front, which also proves that the
    // earlier copy worked.
    EXPECT_EQ(Text(r), u"lineline one\r\nline two");
}

} // namespace
