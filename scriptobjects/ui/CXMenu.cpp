#include "scriptobjects/ui/CXMenu.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "framework/menus/COXMenuBarHost.h"
#include "platform/base/thread.h"
#include "platform/win/menus/menus.h"

#include <vector>

IMPLEMENT_DYNAMIC(CXMenu, CCmdTarget)

BEGIN_DISPATCH_MAP(CXMenu, CCmdTarget)
    DISP_PROPERTY_EX(CXMenu, "count", GetCount, SetNotSupported, VT_I4)
    DISP_PROPERTY_EX(CXMenu, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXMenu, "valid", GetValid, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXMenu, "fileType", GetFileType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXMenu, "appendSeparator", AppendSeparator, VT_I4, VTS_NONE)
    DISP_FUNCTION(CXMenu, "insertSeparator", InsertSeparator, VT_I4, VTS_I4)
    DISP_FUNCTION(CXMenu, "drawMenuBar", DrawMenuBarMember, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CXMenu, "getItemLabel", GetItemLabel, VT_BSTR, VTS_I4)
    DISP_FUNCTION(CXMenu, "getItemIndex", GetItemIndex, VT_I4, VTS_BSTR)
END_DISPATCH_MAP()

CXMenu::CXMenu() { EnableAutomation(); }

CXMenu::CXMenu(LPCTSTR label, LPCTSTR fileType, HMENU menu)
    : m_hMenu(menu), m_strLabel(label ? label : u""), m_strFileType(fileType ? fileType : u"")
{
    EnableAutomation();
}

CString StripMenuItemText(const CString& text)
{
    if (text.GetLength() >= 260) return text;
    CString result = text;
    const int tab = result.Find(u'\t');
    if (tab >= 0) result = result.Left(tab);
    const int amp = result.Find(u'&');
    if (amp >= 0) result.Delete(amp, 1);
    return result;
}

CString MenuItemText(HMENU menu, int position)
{
    const int length = ::GetMenuString(menu, UINT(position), nullptr, 0, MF_BYPOSITION);
    if (length <= 0) return CString();
    std::vector<char16_t> buffer(size_t(length) + 1);
    ::GetMenuString(menu, UINT(position), buffer.data(), length + 1, MF_BYPOSITION);
    return CString(buffer.data());
}

long CXMenu::GetCount() { return ::IsMenu(m_hMenu) ? ::GetMenuItemCount(m_hMenu) : -1; }

BSTR CXMenu::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Menu");
}

BOOL CXMenu::GetValid() { return ::IsMenu(m_hMenu); }

BSTR CXMenu::GetFileType() { return AllocBstr(m_strFileType.View()); }

long CXMenu::AppendSeparator()
{
    if (!::IsMenu(m_hMenu)) return -1;
    ::AppendMenu(m_hMenu, MF_SEPARATOR, 0, nullptr);
    return ::GetMenuItemCount(m_hMenu);
}

long CXMenu::InsertSeparator(long position)
{
    if (!::IsMenu(m_hMenu)) return -1;
    const int count = ::GetMenuItemCount(m_hMenu);
    // At or past the end: before the last item.
    if (position >= count) position = count - 1;
    if (position < 0) position = 0;
    ::InsertMenu(m_hMenu, UINT(position), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    return ::GetMenuItemCount(m_hMenu);
}

// The program's menu bar is a bar of buttons its frame rebuilds from the
// menu; that is done on the frame's own thread (elsewhere only the system
// bar is told).
void CXMenu::DrawMenuBarMember()
{
    HWND main = GetMainFrameWindow();
    if (!main) return;
    auto* host = dynamic_cast<COXMenuBarHost<COXMDIFrameWndSizeDock>*>(g_pMainFrame);
    if (host && ::GetWindowThreadProcessId(main, nullptr) == ::GetCurrentThreadId()) host->DrawMenuBar();
    else ::DrawMenuBar(main);
}

BSTR CXMenu::GetItemLabel(long position)
{
    if (!::IsMenu(m_hMenu) || position < 0) return AllocBstr(u"");
    return AllocBstr(MenuItemText(m_hMenu, int(position)).View());
}

long CXMenu::GetItemIndex(LPCTSTR text)
{
    if (!::IsMenu(m_hMenu)) return 0;
    const CString wanted = text ? text : u"";
    const int count = ::GetMenuItemCount(m_hMenu);
    for (int i = 0; i < count; ++i) {
        const CString item = MenuItemText(m_hMenu, i);
        if (item.CompareNoCase(wanted) == 0 || StripMenuItemText(item).CompareNoCase(wanted) == 0) return i;
    }
    return 0;
}
