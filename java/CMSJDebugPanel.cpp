#include "java/CMSJDebugPanel.h"

#include "platform/com/oaidl.h"

IMPLEMENT_DYNAMIC(CMSJDebugPanel, COXSizeControlBar)

CMSJDebugPanel::CMSJDebugPanel(IDispatch* process) : COXSizeControlBar(SIZEBAR_CONTEXTMENU), m_pProcess(process)
{
    m_sizeHorz = CSize(200, 150);
    m_sizeVert = CSize(200, 150);
    m_sizeFloat = CSize(200, 150);
    if (m_pProcess) m_pProcess->AddRef();
}

CMSJDebugPanel::~CMSJDebugPanel()
{
    if (m_pProcess) m_pProcess->Release();
}

