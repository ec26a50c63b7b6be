// The private messages that open, find, activate, save and close documents
// and views for scripts, workers and other windows.
#include "mainframe/CMainFrame.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "app/documents/CExpressDocManager.h"
#include "app/documents/FileFormatChoice.h"
#include "app/shell/GlobalObjects.h"
#include "editor/view/CSourceEdit.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CView.h"

LRESULT CMainFrame::OnActivateEditor(WPARAM, LPARAM lParam)
{
    // The view may have gone since the request was made: only a view still
    // in the application's list of editor views is touched.
    void* wanted = reinterpret_cast<void*>(lParam);
    if (!wanted || !EditorViewList().Find(wanted)) return 0;
    auto* view = static_cast<CView*>(wanted);
    if (!::IsWindow(view->m_hWnd)) return 0;
    CFrameWnd* frame = view->GetParentFrame();
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) {
        if (child->IsIconic()) child->MDIRestore();
        child->MDIActivate();
    }
    if (frame) frame->SetActiveView(view);
    view->SetFocus();
    return 1;
}

LRESULT CMainFrame::OnGetFindTarget(WPARAM, LPARAM)
{
    // The output area is no editor yet: find acts on the active child's view.
    return reinterpret_cast<LRESULT>(static_cast<CWnd*>(GetActiveSourceEdit()));
}

LRESULT CMainFrame::OnNewDocument(WPARAM, LPARAM lParam)
{
    if (!lParam) return 0;
    return reinterpret_cast<LRESULT>(OpenNewDocumentRequest(*reinterpret_cast<const FileFormatChoice*>(lParam)));
}

LRESULT CMainFrame::OnReloadDocument(WPARAM wParam, LPARAM lParam) { return Unserved(UM_RELOAD_DOCUMENT, wParam, lParam); }
LRESULT CMainFrame::OnOpenDocument(WPARAM wParam, LPARAM lParam) { return Unserved(UM_OPEN_DOCUMENT, wParam, lParam); }
LRESULT CMainFrame::OnCloseView(WPARAM wParam, LPARAM lParam) { return Unserved(UM_CLOSE_VIEW, wParam, lParam); }
LRESULT CMainFrame::OnGetEditor(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_EDITOR, wParam, lParam); }
LRESULT CMainFrame::OnGetFocusWindow(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_FOCUS_WINDOW, wParam, lParam); }
LRESULT CMainFrame::OnAutoSave(WPARAM wParam, LPARAM lParam) { return Unserved(UM_AUTO_SAVE, wParam, lParam); }
LRESULT CMainFrame::OnGetDocumentPathAt(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_DOCUMENT_PATH_AT, wParam, lParam); }
LRESULT CMainFrame::OnSaveDocument(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SAVE_DOCUMENT, wParam, lParam); }
LRESULT CMainFrame::OnGetFirstView(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_FIRST_VIEW, wParam, lParam); }
LRESULT CMainFrame::OnUpdateAllViews(WPARAM wParam, LPARAM lParam) { return Unserved(UM_UPDATE_ALL_VIEWS, wParam, lParam); }
LRESULT CMainFrame::OnBackupAll(WPARAM wParam, LPARAM lParam) { return Unserved(UM_BACKUP_ALL, wParam, lParam); }
LRESULT CMainFrame::OnBackupEditor(WPARAM wParam, LPARAM lParam) { return Unserved(UM_BACKUP_EDITOR, wParam, lParam); }
LRESULT CMainFrame::OnGetActiveViewOfKind(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_ACTIVE_VIEW_OF_KIND, wParam, lParam); }
LRESULT CMainFrame::OnRenameDocument(WPARAM wParam, LPARAM lParam) { return Unserved(UM_RENAME_DOCUMENT, wParam, lParam); }
LRESULT CMainFrame::OnOpenFileIn(WPARAM wParam, LPARAM lParam) { return Unserved(UM_OPEN_FILE_IN, wParam, lParam); }
LRESULT CMainFrame::OnFindOpenDocument(WPARAM wParam, LPARAM lParam) { return Unserved(UM_FIND_OPEN_DOCUMENT, wParam, lParam); }
LRESULT CMainFrame::OnOpenDocumentAtLine(WPARAM wParam, LPARAM lParam) { return Unserved(UM_OPEN_DOCUMENT_AT_LINE, wParam, lParam); }
LRESULT CMainFrame::OnOpenUrl(WPARAM wParam, LPARAM lParam) { return Unserved(UM_OPEN_URL, wParam, lParam); }
LRESULT CMainFrame::OnGetActiveDocument(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_ACTIVE_DOCUMENT, wParam, lParam); }
LRESULT CMainFrame::OnShowHtmlHelp(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SHOW_HTML_HELP, wParam, lParam); }
LRESULT CMainFrame::OnOpenEditor(WPARAM wParam, LPARAM lParam) { return Unserved(UM_OPEN_EDITOR, wParam, lParam); }
LRESULT CMainFrame::OnOpenDocumentAlt(WPARAM wParam, LPARAM lParam) { return Unserved(UM_OPEN_DOCUMENT_ALT, wParam, lParam); }
LRESULT CMainFrame::OnGetSourceView(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_SOURCE_VIEW, wParam, lParam); }
LRESULT CMainFrame::OnGetWebView(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_WEB_VIEW, wParam, lParam); }
LRESULT CMainFrame::OnRefreshView(WPARAM wParam, LPARAM lParam) { return Unserved(UM_REFRESH_VIEW, wParam, lParam); }
LRESULT CMainFrame::OnGetOpenDocument(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_OPEN_DOCUMENT, wParam, lParam); }
LRESULT CMainFrame::OnListOpenDocuments(WPARAM wParam, LPARAM lParam) { return Unserved(UM_LIST_OPEN_DOCUMENTS, wParam, lParam); }
LRESULT CMainFrame::OnSetDocumentTitle(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SET_DOCUMENT_TITLE, wParam, lParam); }
LRESULT CMainFrame::OnReleaseFileLocks(WPARAM wParam, LPARAM lParam) { return Unserved(UM_RELEASE_FILE_LOCKS, wParam, lParam); }
LRESULT CMainFrame::OnAcquireFileLocks(WPARAM wParam, LPARAM lParam) { return Unserved(UM_ACQUIRE_FILE_LOCKS, wParam, lParam); }
