#include "mainframe/frames/CPadFrame.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "platform/mfc/CCreateContext.h"

IMPLEMENT_DYNCREATE(CPadFrame, CMDIChildWnd)

CPadFrame::CPadFrame() = default;
CPadFrame::~CPadFrame() = default;

BOOL CPadFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CMDIChildWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
    auto* tpl = pContext ? dynamic_cast<CUserMultiDocTemplate*>(pContext->m_pNewDocTemplate) : nullptr;
    if (HICON icon = tpl ? tpl->GetTypeIcon() : nullptr)
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    return TRUE;
}

BOOL CPadFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    // A frame made without a view class (by run-time class alone) has no splitter.
    if (!pContext || !pContext->m_pNewViewClass) return CMDIChildWnd::OnCreateClient(lpcs, pContext);
    return m_wndSplitter.Create(this, 2, 2, CSize(10, 10), pContext);
}

void RegisterPadFrameClass() { RegisterEditorTemplateClass(RUNTIME_CLASS(CPadFrame)); }
