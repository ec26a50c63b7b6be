// The tree's in-place editor paints in its tree's colours and font, and
// follows a change of the tree's colours at its next paint.
#include "TreeSample.h"

#include "platform/gdi/wingdi.h"

namespace ht = vesk::display::test;
using namespace treetest;

namespace {

class TreeItemEdit : public TreeFixture {
protected:
    // What the editor answers when it is asked for its colours through
    // its tree, as it is when it paints: text, background and the brush's
    // colour.
    struct Colours {
        COLORREF text;
        COLORREF back;
        COLORREF brush;
    };
    Colours Asked(HWND edit)
    {
        HDC dc = ::CreateCompatibleDC(nullptr);
        const auto brush = reinterpret_cast<HBRUSH>(
            ::SendMessage(tree->m_hWnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
        LOGBRUSH made{};
        if (brush) ::GetObject(brush, sizeof made, &made);
        const Colours colours{::GetTextColor(dc), ::GetBkColor(dc), brush ? made.lbColor : CLR_INVALID};
        ::DeleteDC(dc);
        return colours;
    }
};

TEST_F(TreeItemEdit, TheEditorTakesItsTreesColoursAndFont)
{
    MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS);
    constexpr COLORREF kBack = RGB(240, 224, 192);
    constexpr COLORREF kText = RGB(10, 60, 20);
    tree->SetTextBkColor(kBack);
    tree->SetTextColor(kText);
    LOGFONT lf{};
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfHeight = 22;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    tree->SetFont(&font);
    HTREEITEM item = tree->Add(u"first");
    ht::PumpUntilIdle();
    CRect label;
    tree->GetItemRect(item, &label, TRUE);
    ht::Click(tree->m_hWnd, CPoint(label.left + 3, label.CenterPoint().y));
    ht::PumpUntilIdle();
    HWND edit = reinterpret_cast<HWND>(tree->SendMessage(LVM_EDITLABEL, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(::SendMessage(edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font.m_hObject));

    Colours asked = Asked(edit);
    EXPECT_EQ(asked.text, kText);
    EXPECT_EQ(asked.back, kBack);
    EXPECT_EQ(asked.brush, kBack);

    // The tree's colours change (a new colour scheme): the next paint has them.
    tree->SetTextBkColor(RGB(20, 20, 40));
    tree->SetTextColor(RGB(250, 250, 250));
    asked = Asked(edit);
    EXPECT_EQ(asked.text, RGB(250, 250, 250));
    EXPECT_EQ(asked.back, RGB(20, 20, 40));
    EXPECT_EQ(asked.brush, RGB(20, 20, 40));

    ht::Press(VK_ESCAPE);
    ht::PumpUntilIdle();
    EXPECT_EQ(tree->GetItemText(item), CString(u"first"));
}

} // namespace
