// A date-time picker object makes its window without the caller having
// registered the common controls first, as the framework registers the
// class of every common control it wraps on first use.
#include "platform/mfc/CDateTimeCtrl.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

namespace {

TEST(CDateTimeCtrlTest, CreateRegistersThePickerClassWhenNeeded)
{
    CWnd parent;
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    ASSERT_TRUE(parent.CreateEx(0, cls, u"Parent", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr));
    CDateTimeCtrl date;
    ASSERT_TRUE(date.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 20), &parent, 1603));
    WCHAR name[64] = {};
    ::GetClassName(date.m_hWnd, name, 64);
    EXPECT_EQ(std::u16string(name), DATETIMEPICK_CLASS);
    SYSTEMTIME day{2027, 3, 0, 14, 0, 0, 0, 0};
    EXPECT_TRUE(date.SetTime(&day));
    CString shown;
    date.GetWindowText(shown);
    EXPECT_FALSE(shown.IsEmpty());
    parent.DestroyWindow();
}

} // namespace
