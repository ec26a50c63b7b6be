// What the tree paints: buttons and their sizes, lines at the root or not,
// right-aligned text wider than its cell, the sort arrow; and PNG snapshots
// of the looks for a look by eye.
#include "TreeSample.h"

#include "platform/gdi/wingdi.h"

#include <filesystem>

namespace ht = vesk::display::test;
using namespace treetest;

namespace {

// Saving would fail on a fresh checkout if the folder were missing, so it is made first;
// create_directories does nothing when it is already there. The name "rows16" ends as
// build/test/snapshots/tree_rows16.png under the source directory.
std::string SnapshotPath(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    return (dir / ("tree_" + name + ".png")).string();
}

// The order in a test is MakeTree, Fill, then Paint or Snap. A test that goes through several
// trees deletes one and nulls the pointer before making the next.
class TreeDraw : public TreeFixture {
protected:
    // A small tree with three columns, a disabled item, own colours and
    // fonts, and a right-aligned text wider than its cell.
    void Fill()
    {
        AddColumn(1, u"Size", 70, LVCFMT_RIGHT);
        AddColumn(2, u"Kind", 80, LVCFMT_CENTER);
        HTREEITEM src = tree->Add(u"src");
        HTREEITEM main = tree->Add(u"main.cpp", src);
        Sub(main, 1, u"1200");
        Sub(main, 2, u"C++");
        HTREEITEM util = tree->Add(u"util", src);
        HTREEITEM deep = tree->Add(u"strings.cpp", util);
        Sub(deep, 1, u"88");
        tree->Add(u"paths.cpp", util);
        HTREEITEM off = tree->Add(u"disabled.txt", src);
        CSampleTree::Item(off)->flags |= COXTreeItem::kDisabled;
        Sub(off, 1, u"12");
        HTREEITEM docs = tree->Add(u"docs");
        HTREEITEM big = tree->Add(u"coloured", docs);
        Sub(big, 1, u"123456789012345");
        // Sub has to come before this: GetSubItem(1) is dereferenced unchecked, so the record for
        // column 1 must already exist.
        CSampleTree::Item(big)->GetSubItem(1)->textFormat = 0;
        CSampleTree::Item(big)->SetSubItem(1, COXTreeSubItem::kColor, nullptr, 0);
        CSampleTree::Item(big)->GetSubItem(1)->textColor = RGB(200, 0, 0);
        CSampleTree::Item(big)->flags |= COXTreeItem::kOwnColor;
        // The green label and the red cell text must stay apart: the right-alignment test looks
        // for a red part above 120, which this colour, with a red part of 0, cannot give.
        CSampleTree::Item(big)->textColor = RGB(0, 120, 0);
        // Starts from the stock GUI font and changes just weight and slant, so the face and size
        // stay those of the other rows.
        LOGFONT lf{};
        ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
        lf.lfWeight = FW_BOLD;
        lf.lfItalic = TRUE;
        CSampleTree::Item(big)->font.CreateFontIndirect(&lf);
        CSampleTree::Item(big)->flags |= COXTreeItem::kOwnFont;
        Sub(big, 2, u"mixed");
        tree->Add(u"readme", docs);
        tree->Add(u"collapsed");
        // "collapsed" was added right after docs, so it is the next sibling of docs. A top-level
        // item added between the two would receive the child instead. It is left unexpanded, so a
        // parent with a plus is among the rows.
        tree->Add(u"child", CSampleTree::Item(docs)->next->Handle());
        // With these three open the tree shows ten rows: src, main.cpp, util, strings.cpp,
        // paths.cpp, disabled.txt, docs, coloured, readme and collapsed.
        tree->Expand(src, TVE_EXPAND);
        tree->Expand(util, TVE_EXPAND);
        tree->Expand(docs, TVE_EXPAND);
        bigItem = big;
    }
    void Sub(HTREEITEM h, int col, const char16_t* text)
    {
        CSampleTree::Item(h)->SetSubItem(col, COXTreeSubItem::kText, text, 0);
    }
    // RDW_UPDATENOW paints before the call returns and RDW_ALLCHILDREN takes the header along.
    // Fill changes flags and colours directly on the items, so a full redraw is needed before
    // pixels are read.
    void Paint()
    {
        tree->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ht::PumpUntilIdle();
    }
    // The picture is of the frame, not just the tree. The check is that the file could be written;
    // nothing compares the picture with an earlier one.
    void Snap(const std::string& name)
    {
        Paint();
        EXPECT_TRUE(ht::SaveWindowPng(frame->m_hWnd, SnapshotPath(name)));
    }
    // Columns of the button-shadow colour on the line y between x0 and x1.
    std::vector<int> ShadowColumns(int y, int x0, int x1)
    {
        std::vector<int> xs;
        // x1 itself is left out, so 0 and GetIndent() cover exactly the first indentation step.
        // The colour has to match exactly; a blended pixel does not count.
        for (int x = x0; x < x1; ++x)
            if (ht::PixelAt(tree->m_hWnd, x, y) == ::GetSysColor(COLOR_BTNSHADOW)) xs.push_back(x);
        return xs;
    }
    HTREEITEM bigItem = nullptr;
};

TEST_F(TreeDraw, ButtonsGrowWithTheRowAndShowPlusOrMinus)
{
    struct Case {
        int height;
        int side;
    };
    for (const Case c : {Case{16, 9}, Case{24, 12}}) {
        SCOPED_TRACE(c.height);
        MakeTree();
        tree->SetItemHeight(c.height);
        HTREEITEM open = tree->Add(u"open");
        tree->Add(u"kid", open);
        HTREEITEM shut = tree->Add(u"shut");
        tree->Add(u"kid", shut);
        // The two parents differ in this call alone: "open" must then draw a minus, while "shut"
        // keeps its child folded away and draws a plus.
        tree->Expand(open, TVE_EXPAND);
        Paint();
        for (HTREEITEM h : {open, shut}) {
            CRect row;
            tree->GetItemRect(h, &row, FALSE);
            // Both items are at the top level, so their button lies in the first indentation step,
            // from x 0 to GetIndent().
            const CRect square = tree->GetButtonRect(CRect(0, row.top, tree->GetIndent(), row.bottom));
            EXPECT_EQ(square.Width(), c.side);
            // Between the top edge and the middle: the two sides, plus the
            // vertical stroke of a plus.
            const int y = square.top + 2 + (square.Height() / 2 - 2) / 2;
            // For a square 9 high y is top + 3 with the middle at top + 4; for one 12 high it is
            // top + 4 with the middle at top + 6. The line so misses the horizontal stroke, which
            // would add columns.
            const std::vector<int> xs = ShadowColumns(y, 0, tree->GetIndent());
            const size_t expected = h == open ? 2u : 3u;
            // This must stop the test on a mismatch, since front() and back() below are undefined
            // on an empty vector.
            ASSERT_EQ(xs.size(), expected) << (h == open ? "minus" : "plus");
            EXPECT_EQ(xs.back() - xs.front() + 1, c.side);
        }
        delete tree;
        tree = nullptr;
    }
}

TEST_F(TreeDraw, LinesAtRootGiveTopItemsAButton)
{
    for (bool atRoot : {true, false}) {
        SCOPED_TRACE(atRoot);
        MakeTree(TVS_HASBUTTONS | TVS_HASLINES | (atRoot ? TVS_LINESATROOT : 0));
        Fill();
        Snap(atRoot ? "lines_at_root" : "lines_not_at_root");
        CRect row;
        tree->GetItemRect(tree->GetRoot()->firstChild->Handle(), &row, FALSE);
        // The line runs through the middle of the src row. Without TVS_LINESATROOT neither button
        // nor line may leave a shadow-coloured pixel in the first step, so empty() has to be the
        // opposite of atRoot.
        EXPECT_EQ(ShadowColumns(row.top + row.Height() / 2, 0, tree->GetIndent()).empty(), !atRoot);
        delete tree;
        tree = nullptr;
    }
}

TEST_F(TreeDraw, RightAlignedTextWiderThanItsCellKeepsItsEnd)
{
    MakeTree();
    Fill();
    Paint();
    CRect row;
    tree->GetItemRect(bigItem, &row, FALSE);
    const int cellRight = row.left + tree->GetColumnWidth(0) + tree->GetColumnWidth(1);
    // The last digit is drawn in the column's own red near the cell's right edge.
    bool redNearEnd = false;
    // A hit anywhere in the last 9 pixels counts, as the exact pixel depends on the shape of the
    // digit. The limits take (200, 0, 0) and close blends of it; a white background fails on its
    // green and blue parts.
    for (int x = cellRight - 9; x < cellRight; ++x)
        for (int y = row.top; y < row.bottom; ++y)
            if (const COLORREF c = ht::PixelAt(tree->m_hWnd, x, y); GetRValue(c) > 120 && GetGValue(c) < 90 && GetBValue(c) < 90)
                redNearEnd = true;
    EXPECT_TRUE(redNearEnd);
}

TEST_F(TreeDraw, SnapshotsOfTheLooks)
{
    // A height of 0 keeps the height the tree came with; focus chooses whether the tree or the
    // frame holds the keyboard focus in the picture.
    struct Look {
        const char* name;
        DWORD style;
        DWORD ex;
        int height;
        bool focus;
    };
    const DWORD lines = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
    // The look without focus adds TVS_SHOWSELALWAYS, because a list lacking the matching style
    // hides its selection once the focus is elsewhere.
    const Look looks[] = {
        {"rows16", lines, TVOXS_COLUMNHDR, 16, true},
        {"rows24", lines, TVOXS_COLUMNHDR, 24, true},
        {"fullrow_focus", lines, TVOXS_COLUMNHDR | TVOXS_ROWSEL, 0, true},
        {"fullrow_nofocus", lines | TVS_SHOWSELALWAYS, TVOXS_COLUMNHDR | TVOXS_ROWSEL, 0, false},
        {"grid", lines, TVOXS_COLUMNHDR | TVOXS_HGRID | TVOXS_VGRID, 0, true},
        {"grid_fullleft", lines, TVOXS_COLUMNHDR | TVOXS_HGRID | TVOXS_FLGRID, 0, true},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.name);
        MakeTree(l.style, l.ex);
        Fill();
        if (l.height) tree->SetItemHeight(l.height);
        // Selects main.cpp, the first child of src, so the selection is seen on an indented row
        // with text in all three columns. It has a row because Fill expanded src.
        tree->SelectItem(CSampleTree::Item(tree->GetRoot()->firstChild->Handle())->firstChild->Handle(), TVGN_CARET);
        if (l.focus) tree->SetFocus();
        else frame->SetFocus();
        Snap(l.name);
        delete tree;
        tree = nullptr;
    }
    // The sort arrow both ways.
    MakeTree(lines, TVOXS_COLUMNHDR);
    Fill();
    // A null item sorts from the root down, here by the Size column.
    tree->SortChildren(nullptr, 1, TRUE);
    Snap("sort_ascending");
    tree->SortChildren(nullptr, 1, FALSE);
    Snap("sort_descending");
    // The edit box open over a cell.
    tree->ModifyTreeStyle(TVS_EDITLABELS);
    CRect label;
    tree->GetItemRect(tree->GetRoot()->firstChild->Handle(), &label, TRUE);
    // The click comes before the edit message because the column to edit is taken from the last
    // click; 3 pixels into the label means column 0.
    ht::Click(tree->m_hWnd, CPoint(label.left + 3, label.CenterPoint().y));
    ht::PumpUntilIdle();
    HWND edit = reinterpret_cast<HWND>(tree->SendMessage(LVM_EDITLABEL, 0));
    ASSERT_NE(edit, nullptr);
    Snap("editor_editbox");
    ::SendMessage(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    // Escape has closed the editor without storing; what it posted is handled here, before the
    // fixture takes the tree down.
    ht::PumpUntilIdle();
}

} // namespace
