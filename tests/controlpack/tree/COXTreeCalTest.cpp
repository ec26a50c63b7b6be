// Editing a date cell with the in-place date field, driven by keys through
// the framework's loop: its range from the cell's strings, Enter keeping the
// date, Esc dropping it with one end only, and the drop-down month calendar
// leaving the edit open.
#include "TreeSample.h"

#include "platform/win/keyboard.h"

#include <filesystem>

namespace ht = vesk::display::test;
using namespace treetest;

namespace {

HWND g_popup = nullptr;

// The month calendar runs its own loop; should nothing end it, this ends it
// as cancelled after a few seconds so that the test fails instead of waiting.
void CALLBACK EndStuckPick(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    ADD_FAILURE() << "the month calendar did not close by itself";
    if (g_popup) ::PostMessage(g_popup, UM_CALENDARPOPUP_END, FALSE, 0);
}

class TreeCal : public TreeFixture {
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS);
        AddColumn(1, u"When", 150);
        item = tree->Add(u"row");
        tree->Add(u"other");
        start = COleDateTime(2024, 3, 5, 0, 0, 0).Format();
        CSampleTree::Item(item)->SetSubItem(1, COXTreeSubItem::kText, start, 0);
        ht::PumpUntilIdle();
    }
    void Strings(std::initializer_list<COleDateTime> dates)
    {
        CStringArray strings;
        for (const COleDateTime& d : dates) strings.Add(d.Format());
        CSampleTree::Item(item)->SetComboStrings(1, strings, 2);
    }
    void Pump()
    {
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (app->PreTranslateMessage(&m)) continue;
            ::TranslateMessage(&m);
            ::DispatchMessage(&m);
        }
    }
    COXTreeCal* Open()
    {
        CRect row;
        tree->GetItemRect(item, &row, FALSE);
        ht::Click(tree->m_hWnd, CPoint(row.left + tree->GetColumnWidth(0) + 5, row.CenterPoint().y));
        Pump();
        tree->SendMessage(LVM_EDITLABEL, static_cast<WPARAM>(tree->GetItemIndexFromHandle(item)));
        Pump();
        COXTreeCal& cal = tree->GetDateEditor();
        return cal.m_hWnd ? &cal : nullptr;
    }
    CString Cell() { return tree->GetItemText(item, 1); }
    HTREEITEM item = nullptr;
    CString start;
};

TEST_F(TreeCal, TheRangeComesFromTheCellsStrings)
{
    struct Case {
        const char* name;
        std::vector<COleDateTime> strings;
        COleDateTime earliest, latest;
    };
    const COleDateTime first(2020, 1, 1, 0, 0, 0), last(2030, 6, 30, 0, 0, 0), end(9999, 12, 31, 0, 0, 0);
    const std::vector<Case> cases = {
        {"two strings", {first, last}, first, last},
        {"one string", {first}, first, end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStringArray strings;
        for (const COleDateTime& d : c.strings) strings.Add(d.Format());
        CSampleTree::Item(item)->SetComboStrings(1, strings, 2);
        COXTreeCal* cal = Open();
        ASSERT_NE(cal, nullptr);
        EXPECT_EQ(cal->GetDlgCtrlID(), 7);
        COleDateTime earliest, latest;
        cal->GetRange(earliest, latest);
        EXPECT_EQ(earliest, c.earliest);
        EXPECT_EQ(latest, c.latest);
        CString text;
        cal->GetEdit().GetWindowText(text);
        EXPECT_EQ(text, start);
        ht::Press(VK_ESCAPE);
        Pump();
    }
}

TEST_F(TreeCal, EnterKeepsEscDropsWithOneEndEach)
{
    Strings({COleDateTime(2000, 1, 1, 0, 0, 0)});
    // Escape: the cell keeps its text, and the focus the field's closing
    // moves ends nothing more.
    frame->endEdits = 0;
    COXTreeCal* cal = Open();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(::GetFocus(), cal->GetEdit().m_hWnd);
    EXPECT_TRUE(cal->IsDropButtonShown());
    ::SendMessage(cal->GetEdit().m_hWnd, EM_SETSEL, 0, -1);
    ht::Type(u"7/8/2021");
    ht::Press(VK_ESCAPE);
    Pump();
    EXPECT_EQ(cal->m_hWnd, nullptr);
    EXPECT_EQ(Cell(), start);
    EXPECT_EQ(frame->endEdits, 1);
    EXPECT_EQ(frame->lastEndItem, -1);
    // Enter: the typed date is kept, written as the field writes dates.
    frame->endEdits = 0;
    cal = Open();
    ASSERT_NE(cal, nullptr);
    const COleDateTime typed(2021, 7, 8, 0, 0, 0);
    ::SendMessage(cal->GetEdit().m_hWnd, EM_SETSEL, 0, -1);
    ht::Type(std::u16string(typed.Format()));
    ht::Press(VK_RETURN);
    Pump();
    EXPECT_EQ(cal->m_hWnd, nullptr);
    EXPECT_EQ(frame->endEdits, 1);
    EXPECT_EQ(frame->lastEndItem, 0);
    EXPECT_NE(Cell().Find(typed.Format()), -1) << "the cell shows the date typed";
    COleDateTime back;
    CString cell = Cell();
    int digit = 0;
    while (digit < cell.GetLength() && !(cell[digit] >= u'0' && cell[digit] <= u'9')) ++digit;
    ASSERT_TRUE(back.ParseDateTime(cell.Mid(digit)));
    EXPECT_EQ(back, typed);
}

TEST_F(TreeCal, TheDropButtonDoesNotEndTheEdit)
{
    Strings({COleDateTime(2000, 1, 1, 0, 0, 0)});
    frame->endEdits = 0;
    COXTreeCal* cal = Open();
    ASSERT_NE(cal, nullptr);
    ASSERT_TRUE(cal->IsDropButtonShown());
    const CPoint drop = cal->GetDropButtonRect().CenterPoint();
    // The month calendar opens modally; Esc closes it again.
    g_popup = cal->GetPopup().m_hWnd;
    const UINT_PTR guard = ::SetTimer(nullptr, 0, 3000, EndStuckPick);
    ht::Click(cal->m_hWnd, drop);
    ht::Press(VK_ESCAPE);
    Pump();
    ::KillTimer(nullptr, guard);
    EXPECT_FALSE(cal->GetPopup().IsWindowVisible());
    ASSERT_NE(cal->m_hWnd, nullptr);
    EXPECT_EQ(frame->endEdits, 0);
    EXPECT_EQ(::GetFocus(), cal->GetEdit().m_hWnd);
    const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(ht::SaveWindowPng(frame->m_hWnd, (dir / "tree_editor_date.png").string()));
    // Leaving the field ends it, keeping the date.
    tree->SetFocus();
    Pump();
    EXPECT_EQ(cal->m_hWnd, nullptr);
    EXPECT_EQ(frame->endEdits, 1);
    EXPECT_EQ(frame->lastEndItem, 0);
}

} // namespace
