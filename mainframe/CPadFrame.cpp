/*
 * Creates the child frame through the base class, then gives it the small icon of its document
 * template; a separate function registers the frame's class.
 */
#include "mainframe/CPadFrame.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "platform/mfc/CCreateContext.h"

IMPLEMENT_DYNCREATE(CPadFrame, CMDIChildWnd)

CPadFrame::CPadFrame() = default;
CPadFrame::~CPadFrame() = default;

BOOL CPadFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CMDIChildWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
    auto* tpl = pContext ? dynamic_cast<CUserMultiDocTemplate*>(pContext->m_pNewDocTemplate) : nullptr;
    // No context, another kind of template or a null icon leaves the frame's icon unchanged.
    if (HICON icon = tpl ? tpl->GetTypeIcon() : nullptr)
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    return TRUE;
}

void RegisterPadFrameClass() { RegisterEditorTemplateClass(RUNTIME_CLASS(CPadFrame)); }
