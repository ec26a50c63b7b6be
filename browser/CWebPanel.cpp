#include "browser/CWebPanel.h"

#include "browser/CWebPanelDoc.h"
#include "projects/CProjectPanel.h"

#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNCREATE(CWebPanel, CWebEdit)

BEGIN_MESSAGE_MAP(CWebPanel, CWebEdit)
    ON_WM_DESTROY()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CWebPanel* CWebPanel::Make(CWnd* container, LPCTSTR path, LPCTSTR page)
{
    if (!container || !container->GetSafeHwnd()) return nullptr;
    auto* doc = new CWebPanelDoc;
    if (path && *path) doc->SetPathName(path, FALSE);
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    auto* view = new CWebPanel;
    CRect area;
    container->GetClientRect(&area);
    if (!view->Create(nullptr, nullptr, WS_CHILD, area, container, kWindowId, &context)) {
        // A view that never had its window took no document and is no window
        // to delete itself.
        if (!view->m_hWnd) delete view;
        if (!doc->GetFirstViewPosition()) delete doc;
        return nullptr;
    }
    view->NavigateTo(page);
    return view;
}

CWebPanel::~CWebPanel()
{
    if (g_pProjectPanel) g_pProjectPanel->ForgetWebPanel(this);
}

void CWebPanel::OnDestroy()
{
    ShowWindow(SW_HIDE);
    CWebEdit::OnDestroy();
}

// A panel page has no file type whose menu it would show.
void CWebPanel::OnContextMenu(CWnd*, CPoint) {}
