// The application's file and window commands: Save All, Close All and the
// editor's Print Setup.
#include "app/shell/CTheApp.h"

#include "app/documents/CEditorPrintDialog.h"
#include "app/documents/CExpressDocManager.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMDIFrameWnd.h"

namespace {

CExpressDocManager* Manager(CWinApp* app) { return dynamic_cast<CExpressDocManager*>(app->m_pDocManager); }

} // namespace

void CTheApp::OnFileSaveAll()
{
    if (CExpressDocManager* manager = Manager(this)) manager->SaveAllDocuments(false, true);
}

void CTheApp::OnUpdateFileSaveAll(CCmdUI* pCmdUI)
{
    auto* frame = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd);
    CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    pCmdUI->Enable(child && ::IsWindow(child->GetSafeHwnd()));
}

void CTheApp::OnWindowCloseAll()
{
    CExpressDocManager* manager = Manager(this);
    if (!manager) return;
    if (!manager->AreEditorDocumentsSaved()) {
        if (AfxMessageBox(u"Save all files?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
            manager->SaveAllDocuments(false, true);
            // A document whose save failed or was cancelled stays open with
            // its changes: the user asked for them to be kept.
            manager->CloseEditorDocuments(false);
            return;
        }
        if (AfxMessageBox(u"Warning: If you continue you will loose your\nchanges. Do you want to continue?",
                          MB_YESNO) != IDYES)
            return;
    }
    manager->CloseEditorDocuments(true);
}

void CTheApp::OnFilePrintSetupEditor()
{
    CEditorPrintDialog setup(TRUE, CEditorPrintDialog::kSetupFlags);
    DoPrintDialog(&setup);
}
