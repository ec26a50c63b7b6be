// The completion popup over a source editor view: the typing state machine
// driven by injected keys (entries, nesting, closing), every character
// reaching the editor, the stack of popups, its placement near the view's
// edges, clicks, and a snapshot of how it looks.
#include "tests/controls/ModalStep.h"
#include "tests/editor/view/SourceEditFixture.h"

#include "editor/document/CSourceDoc.h"
#include "editor/view/CAutoCompletePopup.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"

#include "platform/display/HeadlessTest.h"

#include <gtest/gtest.h>

#include <string>

namespace test = vesk::display::test;

namespace {

class AutoCompletePopupTest : public SourceEditFixture {
protected:
    void TearDown() override
    {
        // A test that failed half-way leaves its popups: they go with it.
        while (!CAutoCompletePopup::OpenPopups().empty())
            CAutoCompletePopup::OpenPopups().back()->ClosePopup();
        SourceEditFixture::TearDown();
    }
    // A plain document with the caret at the end of `text`'s last line.
    bool Open(const std::string& text, CSize size = CSize(600, 400))
    {
        if (!ShowFile("call.txt", text, RUNTIME_CLASS(CSourceEdit), size)) return false;
        const int last = doc_->m_lines.GetLastLineNumber();
        view_->GoToPosition(last, doc_->GetLine(last)->m_nLength, true);
        test::PumpUntilIdle();
        return true;
    }
    CAutoCompletePopup* Show(const char16_t* entries, const char16_t* caption = u"")
    {
        view_->SendMessage(UM_EDITOR_SHOW_COMPLETION_POPUP, reinterpret_cast<WPARAM>(caption),
                           reinterpret_cast<LPARAM>(entries));
        test::PumpUntilIdle();
        const auto& open = CAutoCompletePopup::OpenPopups();
        return open.empty() ? nullptr : open.back();
    }
    static int OpenCount() { return static_cast<int>(CAutoCompletePopup::OpenPopups().size()); }
    CRect ScreenRect(CWnd* w) const
    {
        CRect r;
        w->GetWindowRect(&r);
        return r;
    }
};

} // namespace

TEST_F(AutoCompletePopupTest, TypingMovesThroughTheEntriesAndEveryCharacterReachesTheEditor)
{
    struct Case {
        const char* name;
        const char16_t* entries;
        const char16_t* typed;
        int entryAfter;   // -1: closed
        const char* text; // the line afterwards
    } const cases[] = {
        {"a digit keeps the first entry", u"int a,int b", u"1", 0, "f(1"},
        {"an outer comma shows the second", u"int a,int b", u"1,", 1, "f(1,"},
        {"the outer closing parenthesis closes", u"int a,int b", u"1,2)", -1, "f(1,2)"},
        {"a comma inside a nested call stays", u"int a,int b", u"g(1,2", 0, "f(g(1,2"},
        {"after the nested call a comma moves on", u"int a,int b", u"g(1,2),", 1, "f(g(1,2),"},
        {"one entry closes at the first comma", u"x", u"7,", -1, "f(7,"},
        {"a comma after the last entry closes", u"a,b", u"1,2,", -1, "f(1,2,"},
        {"spaces stay part of the entries", u" a , b ", u"1,", 1, "f(1,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open("f("));
        CAutoCompletePopup* popup = Show(c.entries);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(::GetFocus(), popup->GetSafeHwnd());
        EXPECT_EQ(::GetCapture(), popup->GetSafeHwnd());
        test::Type(c.typed);
        test::PumpUntilIdle();
        if (c.entryAfter < 0) {
            EXPECT_EQ(OpenCount(), 0);
        } else {
            ASSERT_EQ(OpenCount(), 1);
            EXPECT_EQ(CAutoCompletePopup::OpenPopups().back()->GetCurrentEntry(), c.entryAfter);
        }
        EXPECT_EQ(DocumentText(), c.text);
        while (OpenCount()) CAutoCompletePopup::OpenPopups().back()->ClosePopup();
        CloseFrame();
    }
}

TEST_F(AutoCompletePopupTest, EndAndEscapeCloseOtherKeysGoToTheEditor)
{
    for (UINT key : {UINT(VK_ESCAPE), UINT(VK_END)}) {
        ASSERT_TRUE(Open("abc"));
        view_->GoToPosition(0, 1, true);
        ASSERT_NE(Show(u"p,q"), nullptr);
        // Arrows move the view's caret under the popup.
        test::Press(VK_RIGHT);
        test::PumpUntilIdle();
        EXPECT_EQ(view_->GetSelectionStart().character, 2);
        EXPECT_EQ(OpenCount(), 1);
        test::Press(key);
        test::PumpUntilIdle();
        EXPECT_EQ(OpenCount(), 0);
        EXPECT_NE(::GetCapture(), view_->GetSafeHwnd());
        EXPECT_EQ(DocumentText(), "abc");
        CloseFrame();
    }
}

TEST_F(AutoCompletePopupTest, ASecondPopupHidesTheFirstUntilItCloses)
{
    ASSERT_TRUE(Open("f(g("));
    CAutoCompletePopup* first = Show(u"int a,int b");
    ASSERT_NE(first, nullptr);
    CAutoCompletePopup* second = Show(u"char c");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(OpenCount(), 2);
    EXPECT_FALSE(first->IsWindowVisible());
    EXPECT_TRUE(second->IsWindowVisible());
    EXPECT_EQ(::GetFocus(), second->GetSafeHwnd());
    // Typing reaches the newest; its closing parenthesis brings the first back.
    test::Type(u"x)");
    test::PumpUntilIdle();
    ASSERT_EQ(OpenCount(), 1);
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(::GetFocus(), first->GetSafeHwnd());
    test::Type(u",");
    test::PumpUntilIdle();
    EXPECT_EQ(first->GetCurrentEntry(), 1);
    EXPECT_EQ(DocumentText(), "f(g(x),");
}

TEST_F(AutoCompletePopupTest, ThePopupStaysInsideTheViewNearItsEdges)
{
    // A caret near the right edge: moved left in 10-pixel steps until it fits.
    ASSERT_TRUE(Open(std::string(60, 'w') + "(", CSize(400, 300)));
    CAutoCompletePopup* popup = Show(u"long parameter name one,two");
    ASSERT_NE(popup, nullptr);
    CRect client;
    view_->GetClientRect(&client);
    view_->ClientToScreen(&client);
    const CRect placed = ScreenRect(popup);
    EXPECT_LE(placed.right, client.right);
    EXPECT_GT(placed.right, client.right - 10);
    popup->ClosePopup();
    CloseFrame();

    // A caret on the last visible line: the popup goes above the line.
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "f(\n";
    ASSERT_TRUE(Open(lines, CSize(400, 300)));
    // The first row whose popup would reach below the view: the caret's
    // line is visible, the popup's place under it is not.
    popup = Show(u"a,b");
    ASSERT_NE(popup, nullptr);
    const int popupHeight = popup->GetPopupSize().cy;
    popup->ClosePopup();
    view_->GoToPosition(0, 0, true);
    test::PumpUntilIdle();
    ASSERT_EQ(view_->GetTopRow(), 0);
    view_->GetClientRect(&client);
    const int lineHeight = view_->GetLineHeight();
    int row = 0;
    while (row < view_->GetLastRow() &&
           view_->PositionToPoint(TextPosition{row, 2}).y + lineHeight + popupHeight <= client.bottom)
        ++row;
    ASSERT_LT(view_->PositionToPoint(TextPosition{row, 2}).y, client.bottom);
    view_->SetCaretLineChar(row, 2, false);
    test::PumpUntilIdle();
    popup = Show(u"a,b");
    ASSERT_NE(popup, nullptr);
    CPoint caret = view_->PositionToPoint(view_->GetSelectionStart());
    view_->ClientToScreen(&caret);
    const CRect above = ScreenRect(popup);
    EXPECT_LE(above.bottom, caret.y);
    EXPECT_EQ(above.top, caret.y - view_->GetLineHeight() / 2 - above.Height());
}

TEST_F(AutoCompletePopupTest, AClickOnTheTextKeepsItAClickElsewhereClosesIt)
{
    ASSERT_TRUE(Open("f(\nsecond line\nthird line"));
    view_->GoToPosition(0, 2, true);
    CAutoCompletePopup* popup = Show(u"a,b");
    ASSERT_NE(popup, nullptr);
    // The popup covers the line under the caret: a click on the line after.
    const CPoint onText = view_->PositionToPoint(TextPosition{2, 3});
    test::Click(view_->m_hWnd, CPoint(onText.x + 2, onText.y + 2));
    test::PumpUntilIdle();
    EXPECT_EQ(OpenCount(), 1);

    // Another window: the click ends the popup.
    CFrameWnd* other = new CFrameWnd;
    ASSERT_TRUE(other->Create(nullptr, u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(700, 0, 900, 200)));
    test::PumpUntilIdle();
    test::Click(other->m_hWnd, CPoint(50, 50));
    test::PumpUntilIdle();
    EXPECT_EQ(OpenCount(), 0);
    other->DestroyWindow();
    test::PumpUntilIdle();
}

TEST_F(AutoCompletePopupTest, AViewThatGoesTakesItsPopupsWithIt)
{
    ASSERT_TRUE(Open("f("));
    ASSERT_NE(Show(u"a,b"), nullptr);
    ASSERT_NE(Show(u"c"), nullptr);
    CloseFrame();
    EXPECT_EQ(OpenCount(), 0);
}

TEST_F(AutoCompletePopupTest, SnapshotShowsNumberEntryAndMore)
{
    ASSERT_TRUE(Open("draw("));
    CAutoCompletePopup* popup = Show(u"int x,int y,int colour", u"draw");
    ASSERT_NE(popup, nullptr);
    test::Type(u"3,");
    test::PumpUntilIdle();
    ::UpdateWindow(popup->m_hWnd);
    // Light yellow inside a black frame.
    EXPECT_EQ(test::PixelAt(popup->m_hWnd, 0, 0), RGB(0, 0, 0));
    const CSize size = popup->GetPopupSize();
    EXPECT_EQ(test::PixelAt(popup->m_hWnd, size.cx - 2, size.cy / 2), RGB(255, 255, 128));
    EXPECT_TRUE(test::SaveWindowPng(popup->m_hWnd, modal_step::SnapshotPath("completion-popup.png")));
}
