#include "scriptobjects/ui/CInfoPanel.h"

#include "platform/mfc/afxres.h"

IMPLEMENT_DYNAMIC(CInfoPanel, COXSizeControlBar)

CInfoPanel* g_pShowingInfoPanel = nullptr;

CInfoPanel::CInfoPanel(LPCTSTR key) : COXSizeControlBar(SIZEBAR_CONTEXTMENU), m_strName(key ? key : u"") {}

CInfoPanel::~CInfoPanel() = default;

BOOL CInfoPanel::CreateBar(CWnd* parent, const CRect& rect, UINT id)
{
    if (!parent || !parent->m_hWnd) return FALSE;
    // One window class for every information panel, registered at first use.
    static const CString windowClass = AfxRegisterWndClass(CS_DBLCLKS);
    // The rectangle gives the panel its floating and docked sizes.
    const CRect r = rect.Width() > 0 && rect.Height() > 0 ? CRect(rect) : CRect(0, 0, 200, 150);
    return COXSizeControlBar::Create(windowClass, m_strName,
                                     WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | CBRS_BOTTOM, r, parent, id);
}

