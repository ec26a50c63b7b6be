// Editing a cell with the in-place drop-down list, driven by keys through
// the framework's message loop: the choice kept or dropped, one end per edit,
// the list scrolled into view, and the edited item deleted under it.
#include "TreeSample.h"

#include "platform/win/keyboard.h"

#include <filesystem>

namespace ht = vesk::display::test;
using namespace treetest;

namespace {

class TreeCombo : public TreeFixture {
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS);
        AddColumn(1, u"Colour", 100);
        item = tree->Add(u"row");
        other = tree->Add(u"other");
        CSampleTree::Item(item)->SetSubItem(1, COXTreeSubItem::kText, u"GREEN", 0);
        CStringArray choices;
        for (const char16_t* c : {u"red", u"green", u"blue"}) choices.Add(CString(c));
        CSampleTree::Item(item)->SetComboStrings(1, choices, 1);
        ht::PumpUntilIdle();
    }
    // The framework's own loop: windows see their keys in PreTranslateMessage.
    void Pump()
    {
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (app->PreTranslateMessage(&m)) continue;
            ::TranslateMessage(&m);
            ::DispatchMessage(&m);
        }
    }
    COXTreeCombo* Open(int column = 1)
    {
        CRect row;
        tree->GetItemRect(item, &row, FALSE);
        int x = row.left + 5;
        for (int c = 0; c < column; ++c) x += tree->GetColumnWidth(c);
        if (column == 0) x = row.left + tree->GetItemIndent(CSampleTree::Item(item)) + 5;
        ht::Click(tree->m_hWnd, CPoint(x, row.CenterPoint().y));
        Pump();
        tree->SendMessage(LVM_EDITLABEL, static_cast<WPARAM>(tree->GetItemIndexFromHandle(item)));
        Pump();
        COXTreeCombo& combo = tree->GetComboEditor();
        return combo.m_hWnd ? &combo : nullptr;
    }
    CString Cell() { return tree->GetItemText(item, 1); }
    HTREEITEM item = nullptr;
    HTREEITEM other = nullptr;
};

TEST_F(TreeCombo, OpensOnTheCellWithTheMatchingChoice)
{
    COXTreeCombo* combo = Open();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetDlgCtrlID(), 100);
    EXPECT_EQ(static_cast<DWORD>(combo->GetStyle()) & 0x50000003u, 0x50000003u); // a visible drop-down list
    EXPECT_EQ(::GetFocus(), combo->m_hWnd);
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetCurSel(), 1); // "green" begins with "GREEN" whatever the case
    CRect r, row;
    combo->GetWindowRect(&r);
    tree->ScreenToClient(&r);
    tree->GetItemRect(item, &row, FALSE);
    EXPECT_EQ(r.left, tree->GetColumnWidth(0));
    EXPECT_EQ(r.top, row.top);
    EXPECT_EQ(r.Width(), tree->GetColumnWidth(1));
    // Kept for a look by eye.
    const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(ht::SaveWindowPng(frame->m_hWnd, (dir / "tree_editor_dropdown.png").string()));
}

TEST_F(TreeCombo, EnterKeepsEscDropsAndEachEndsOnce)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        const char16_t* expected;
        int endItem;
    };
    const std::vector<Case> cases = {
        {"enter keeps", [] { ht::Press(VK_DOWN); ht::Press(VK_RETURN); }, u"blue", 0},
        {"escape drops", [] { ht::Press(VK_UP); ht::Press(VK_ESCAPE); }, u"blue", -1},
        {"leaving keeps", [this] { ht::Press(VK_UP); Pump(); tree->SetFocus(); }, u"green", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->endEdits = 0;
        COXTreeCombo* combo = Open();
        ASSERT_NE(combo, nullptr);
        c.act();
        Pump();
        EXPECT_EQ(combo->m_hWnd, nullptr);
        EXPECT_EQ(Cell(), CString(c.expected));
        EXPECT_EQ(frame->endEdits, 1); // the focus its closing moves ends nothing more
        EXPECT_EQ(frame->lastEndItem, c.endItem);
        // Focus elsewhere afterwards sends nothing either.
        frame->SetFocus();
        Pump();
        EXPECT_EQ(frame->endEdits, 1);
    }
}

TEST_F(TreeCombo, ScrollsAListPartlyOffTheRightEdgeIntoView)
{
    tree->SetColumnWidth(0, 330); // the second column runs past the 400-pixel tree
    COXTreeCombo* combo = Open();
    ASSERT_NE(combo, nullptr);
    CRect r, client;
    combo->GetWindowRect(&r);
    tree->ScreenToClient(&r);
    tree->GetClientRect(&client);
    EXPECT_LE(r.right, client.right);
    CRect row;
    tree->GetItemRect(item, &row, FALSE);
    EXPECT_LT(row.left, 0); // the rows moved left with the scroll
    EXPECT_GE(r.left, 0);
    ht::Press(VK_ESCAPE);
    Pump();
}

TEST_F(TreeCombo, TheEditedItemDeletedOrTheTreeGoneMidEdit)
{
    COXTreeCombo* combo = Open();
    ASSERT_NE(combo, nullptr);
    frame->endEdits = 0;
    EXPECT_TRUE(tree->DeleteItem(item));
    Pump();
    EXPECT_EQ(combo->m_hWnd, nullptr);
    EXPECT_EQ(frame->endEdits, 1);
    EXPECT_EQ(frame->lastEndItem, -1);
    EXPECT_EQ(tree->Rows(), (std::vector<std::u16string>{u"other"}));
    // The window destroyed while a list is open.
    item = tree->Add(u"again");
    CSampleTree::Item(item)->SetSubItem(1, COXTreeSubItem::kText, u"red", 0);
    CStringArray choices;
    choices.Add(CString(u"red"));
    CSampleTree::Item(item)->SetComboStrings(1, choices, 1);
    ASSERT_NE(Open(), nullptr);
    tree->DestroyWindow();
    Pump();
    EXPECT_EQ(tree->GetComboEditor().m_hWnd, nullptr);
}

} // namespace
