/*
 * Creates the system's "Static" control by handing that window class name to CWnd::Create.
 */
#include "platform/mfc/CStatic.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(u"Static", lpszText, dwStyle, rect, pParentWnd, nID);
}
