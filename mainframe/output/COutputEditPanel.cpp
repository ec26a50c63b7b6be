#include "mainframe/output/COutputEditPanel.h"

#include "app/shared/MainWndMessaging.h"
#include "editor/document/CSourceDoc.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/afxres.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNCREATE(COutputEditPanel, COutputEdit)

BEGIN_MESSAGE_MAP(COutputEditPanel, COutputEdit)
    ON_WM_CREATE()
    ON_WM_SHOWWINDOW()
    ON_WM_GETDLGCODE()
    ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(COutputEdit::kCmdOutputCopy, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(COutputEdit::kCmdOutputDefault, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(COutputEdit::kCmdOutputMirror, OnUpdateDisabled)
END_MESSAGE_MAP()

COutputEditPanel* g_pOutputEditPanel = nullptr;

COutputEditPanel::COutputEditPanel()
{
    CPtrList& views = EditorViewList();
    if (POSITION pos = views.Find(this)) views.RemoveAt(pos);
    g_pOutputEditPanel = this;
}

COutputEditPanel::~COutputEditPanel() { g_pOutputEditPanel = nullptr; }

int COutputEditPanel::OnCreate(LPCREATESTRUCT lpcs)
{
    if (COutputEdit::OnCreate(lpcs) == -1) return -1;
    if (CDocument* doc = GetDocument()) doc->SetTitle(u"Output Panel");
    UpdateScrollBars(TRUE);
    return 0;
}

void COutputEditPanel::UpdateScrollBars(BOOL) { UpdateLayout(); }

void COutputEditPanel::OnShowWindow(BOOL bShow, UINT nStatus)
{
    COutputEdit::OnShowWindow(bShow, nStatus);
    if (bShow) UpdateScrollBars(TRUE);
}

UINT COutputEditPanel::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

void COutputEditPanel::OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
