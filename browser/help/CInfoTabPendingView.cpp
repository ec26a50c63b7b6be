/*
 * Paints a window with one line of text that names a tab as not available, in the font that
 * CreateView stores before it creates the window.
 */
#include "browser/help/CInfoTabPendingView.h"

#include "platform/gdi/text.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/win/sysparams.h"

BEGIN_MESSAGE_MAP(CInfoTabPendingView, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CInfoTabPendingView::CreateView(CWnd* parent, UINT id, HFONT font)
{
    m_font = font;
    static LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                                     reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CWnd::CreateEx(0, windowClass, m_windowName, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                          CRect(0, 0, 10, 10), parent, id);
}

void CInfoTabPendingView::OnPaint()
{
    CPaintDC dc(this);
    // The font replaced here goes back into the DC at the end; with no m_font the DC keeps its own
    // font and old stays null.
    HGDIOBJ old = m_font ? ::SelectObject(dc.m_hDC, m_font) : nullptr;
    ::SetBkMode(dc.m_hDC, TRANSPARENT);
    ::SetTextColor(dc.m_hDC, ::GetSysColor(COLOR_BTNTEXT));
    const CString text = u"The " + m_label + u" tab is not available in this version.";
    ::TextOut(dc.m_hDC, 8, 8, text, text.GetLength());
    if (old) ::SelectObject(dc.m_hDC, old);
}
