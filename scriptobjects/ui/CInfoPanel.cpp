#include "scriptobjects/ui/CInfoPanel.h"

#include "platform/mfc/afxres.h"

IMPLEMENT_DYNAMIC(CInfoPanel, CControlBar)

CInfoPanel* g_pShowingInfoPanel = nullptr;

CInfoPanel::CInfoPanel(LPCTSTR key) : m_strName(key ? key : u"") {}

CInfoPanel::~CInfoPanel() = default;

BOOL CInfoPanel::CreateBar(CWnd* parent, const CRect& rect, UINT id)
{
    if (!parent || !parent->m_hWnd) return FALSE;
    // One window class for every information panel, registered at first use.
    static const CString windowClass = AfxRegisterWndClass(CS_DBLCLKS);
    m_dwStyle = CBRS_BOTTOM;
    if (!CWnd::Create(windowClass, m_strName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect, parent,
                      id))
        return FALSE;
    if (rect.Width() > 0 && rect.Height() > 0) m_sizeDocked = rect.Size();
    return TRUE;
}

CSize CInfoPanel::CalcFixedLayout(BOOL, BOOL bHorz)
{
    return bHorz ? CSize(32767, m_sizeDocked.cy) : CSize(m_sizeDocked.cx, 32767);
}

void CInfoPanel::OnUpdateCmdUI(CFrameWnd*, BOOL) {}
