// An owner-drawn combo box drawn by its own object: the parent's
// WM_DRAWITEM for the box reaches the CComboBox's DrawItem, as a list box's
// reaches its object.
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace dt = vesk::display::test;

class DrawnCombo : public CComboBox {
public:
    std::vector<int> drawn;
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        drawn.push_back(static_cast<int>(item->itemID));
        ::FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
};

TEST(CComboBoxOwnerDrawTest, TheParentsDrawItemForTheBoxReachesTheComboObject)
{
    CWnd parent;
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    ASSERT_TRUE(parent.CreateEx(0, cls, u"Parent", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 20, 20, 300, 200, nullptr,
                                nullptr));
    DrawnCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                             CRect(10, 10, 200, 200), &parent, 154));
    combo.AddString(u"Alpha");
    combo.AddString(u"Beta");
    combo.SetCurSel(1);
    combo.Invalidate();
    combo.UpdateWindow();
    dt::PumpUntilIdle();
    ASSERT_FALSE(combo.drawn.empty());
    EXPECT_EQ(combo.drawn.back(), 1);
    // The box shows what the object drew.
    EXPECT_EQ(dt::PixelAt(combo.m_hWnd, 10, 8), RGB(0, 0, 0));
    parent.DestroyWindow();
}

} // namespace
