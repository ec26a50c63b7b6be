#include "projects/CProjectPanel.h"

#include "platform/mfc/afxres.h"

IMPLEMENT_DYNAMIC(CProjectPanel, CControlBar)

CProjectPanel::CProjectPanel() = default;
CProjectPanel::~CProjectPanel() = default;

BOOL CProjectPanel::Create(CWnd* parent, UINT id)
{
    m_dwStyle = CBRS_LEFT;
    return CWnd::Create(nullptr, u"Workspace Panel", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                        CRect(0, 0, m_sizeDocked.cx, m_sizeDocked.cy), parent, id);
}

CSize CProjectPanel::CalcFixedLayout(BOOL, BOOL bHorz)
{
    return bHorz ? CSize(32767, m_sizeDocked.cy) : CSize(m_sizeDocked.cx, 32767);
}

void CProjectPanel::OnUpdateCmdUI(CFrameWnd*, BOOL) {}
