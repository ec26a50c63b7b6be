#include "java/CMSJDebugPanel.h"

#include "platform/com/oaidl.h"

IMPLEMENT_DYNAMIC(CMSJDebugPanel, CControlBar)

CMSJDebugPanel::CMSJDebugPanel(IDispatch* process) : m_pProcess(process)
{
    if (m_pProcess) m_pProcess->AddRef();
}

CMSJDebugPanel::~CMSJDebugPanel()
{
    if (m_pProcess) m_pProcess->Release();
}

CSize CMSJDebugPanel::CalcFixedLayout(BOOL, BOOL bHorz) { return bHorz ? CSize(32767, 150) : CSize(200, 32767); }

void CMSJDebugPanel::OnUpdateCmdUI(CFrameWnd*, BOOL) {}
