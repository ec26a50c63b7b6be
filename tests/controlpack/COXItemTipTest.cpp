// Item tips over the tree's cells: which request gets which answer, and the
// tip window showing the whole text at the cell and going when the pointer
// leaves it.
#include "tree/TreeSample.h"

namespace ht = vesk::display::test;
using namespace treetest;

namespace {

class ItemTips : public TreeFixture {
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, TVOXS_COLUMNHDR | TVOXS_ITEMTIPS);
        AddColumn(1, u"Value", 60);
        AddColumn(2, u"Note", 80);
        parent = tree->Add(u"parent");
        clipped = tree->Add(u"child", parent);
        CSampleTree::Item(clipped)->SetSubItem(1, COXTreeSubItem::kText, u"a value far wider than its column", 0);
        CSampleTree::Item(clipped)->SetSubItem(2, COXTreeSubItem::kText, u"", 0);
        CSampleTree::Item(parent)->SetSubItem(1, COXTreeSubItem::kText, u"fits", 0);
        tree->Expand(parent, TVE_EXPAND);
        ht::PumpUntilIdle();
    }
    CPoint InColumn(HTREEITEM item, int column, int dx = 10)
    {
        CRect row;
        tree->GetItemRect(item, &row, FALSE);
        int left = row.left;
        for (int c = 0; c < column; ++c) left += tree->GetColumnWidth(c);
        return CPoint(left + dx, row.CenterPoint().y);
    }
    OXITEMTIPDATA Ask(CPoint point, bool throughHook = true)
    {
        OXITEMTIPDATA data{};
        data.point = point;
        data.item = data.subitem = -1;
        data.maxTextLength = 300;
        data.offset = 6;
        data.textColor = CLR_INVALID;
        data.backgroundColor = CLR_INVALID;
        data.result = 1;
        if (throughHook) tree->GetItemTip().GetItemTipData(&data);
        tree->SendMessage(WM_ITEMTIP_REQUEST, 0, reinterpret_cast<LPARAM>(&data));
        return data;
    }
    HTREEITEM parent = nullptr;
    HTREEITEM clipped = nullptr;
};

TEST_F(ItemTips, EachRequestGetsItsAnswer)
{
    ASSERT_EQ(tree->GetItemTip().GetControl(), tree);
    CRect label;
    tree->GetItemRect(parent, &label, TRUE);
    struct Case {
        const char* name;
        CPoint point;
        int result;
    };
    const Case cases[] = {
        {"clipped text", InColumn(clipped, 1), 1},
        {"below every row", CPoint(10, 250), 3},
        {"on the tree lines", InColumn(clipped, 0, 5), 4},
        {"fully visible text", CPoint(label.left + 2, label.CenterPoint().y), 5},
        {"empty text", InColumn(clipped, 2), 5},
        {"column without a record", InColumn(parent, 2), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ask(c.point).result, c.result);
    }
    // The control's own answer for a list that cannot have tips stands.
    OXITEMTIPDATA none{};
    none.result = 2;
    none.point = InColumn(clipped, 1);
    tree->SendMessage(WM_ITEMTIP_REQUEST, 0, reinterpret_cast<LPARAM>(&none));
    EXPECT_EQ(none.result, 2);
    // A shown tip carries the whole text, starts at the cell and is wider
    // than the cell.
    OXITEMTIPDATA shown = Ask(InColumn(clipped, 1));
    EXPECT_EQ(std::u16string(shown.text), u"a value far wider than its column");
    EXPECT_EQ(shown.rect.left, InColumn(clipped, 1, 0).x);
    EXPECT_GT(shown.rect.right - shown.rect.left, tree->GetColumnWidth(1));
    // A disabled item's tip is in the button-shadow colour.
    CSampleTree::Item(clipped)->flags |= COXTreeItem::kDisabled;
    EXPECT_EQ(Ask(InColumn(clipped, 1)).textColor, ::GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(ItemTips, TheTipShowsAtTheCellAndGoesWhenThePointerLeaves)
{
    COXItemTipWnd& tip = tree->GetItemTip().GetTipWnd();
    ASSERT_NE(tip.m_hWnd, nullptr);
    ht::MouseMove(tree->m_hWnd, InColumn(clipped, 1));
    ht::PumpUntilIdle();
    ASSERT_TRUE(tip.IsWindowVisible());
    CRect shown;
    tip.GetWindowRect(&shown);
    CPoint cell = InColumn(clipped, 1, 0);
    tree->ClientToScreen(&cell);
    EXPECT_EQ(shown.left, cell.x);
    // The pointer leaves: gone at the tip's next timer tick.
    ht::MouseMove(tree->m_hWnd, CPoint(5, 250));
    EXPECT_TRUE(ht::PumpUntil([&] { return !tip.IsWindowVisible(); }, 2000));
    // A click on the tip reaches the row beneath it, and the tip goes.
    ht::MouseMove(tree->m_hWnd, InColumn(clipped, 1));
    ht::PumpUntilIdle();
    ASSERT_TRUE(tip.IsWindowVisible());
    CRect tipRect;
    tip.GetWindowRect(&tipRect);
    CPoint onTip(tipRect.left + 4, tipRect.CenterPoint().y);
    tip.ScreenToClient(&onTip);
    ht::Click(tip.m_hWnd, onTip);
    ht::PumpUntilIdle();
    EXPECT_FALSE(tip.IsWindowVisible());
    EXPECT_EQ(tree->GetNextItem(-1, LVNI_SELECTED), tree->GetItemIndex(CSampleTree::Item(clipped)));
    // A key hides it at once.
    ht::MouseMove(tree->m_hWnd, InColumn(clipped, 1));
    ht::PumpUntilIdle();
    ASSERT_TRUE(tip.IsWindowVisible());
    tree->SetFocus();
    ht::Press(VK_SHIFT);
    ht::PumpUntilIdle();
    EXPECT_FALSE(tip.IsWindowVisible());
}

} // namespace
