/*
 * Opens a text editor in a small frame of its own and runs that frame until it closes. OpenFor
 * checks a script's request, gets the document template from the main window and calls Open, which
 * builds the frame, the document and the view in that order, then initialises and shows them. The
 * frame looks its view up by child id for sizing, activation, closing and destruction. On closing,
 * the view gets its commit and closed messages before the base class acts. One file-wide pointer
 * holds the active popup's view.
 */
#include "languages/views/popup/CPopupFrameWnd.h"

#include "languages/views/popup/CMiniGenericEdit.h"
#include "languages/views/popup/CMiniHtmlEdit.h"
#include "languages/views/popup/CMiniJavaEdit.h"
#include "languages/views/popup/CMiniJavascriptEdit.h"
#include "languages/views/popup/CPopupTextDocument.h"
#include "languages/views/popup/MiniEditMessages.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "editor/view/ScriptEditRequest.h"
#include "browser/webedit/CWebEdit.h"

#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

#include <cstring>

namespace {

// Not owned. OnActivate sets and clears it, and OnDestroy clears it so that it does not outlive
// the view.
CWnd* g_activePopupEditor = nullptr;

// Views are made with new because their constructors take the owner and callbacks, which creation
// by runtime class cannot pass. The match is exact: "CJScriptEdit" gives CMiniJavascriptEdit,
// while null or an unlisted name gives CMiniGenericEdit.
CSourceEdit* MakeMiniView(const char* viewClassName, CWebEdit* owner, const VARIANT& load, const VARIANT& save,
                          const VARIANT& data)
{
    const char* name = viewClassName ? viewClassName : "";
    if (std::strcmp(name, "CHtmlEdit") == 0) return new CMiniHtmlEdit(owner, load, save, data);
    if (std::strcmp(name, "CJavaSourceEdit") == 0) return new CMiniJavaEdit(owner, load, save, data);
    if (std::strcmp(name, "CJScriptEdit") == 0) return new CMiniJavascriptEdit(owner, load, save, data);
    return new CMiniGenericEdit(owner, load, save, data);
}

} // namespace

IMPLEMENT_DYNCREATE(CPopupFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CPopupFrameWnd, CFrameWnd)
    ON_WM_SIZE()
    ON_WM_ACTIVATE()
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CWnd* CPopupFrameWnd::ActivePopupEditor() { return g_activePopupEditor; }

// Must choose the same classes as MakeMiniView, since Open puts this result in the create context
// of the view made there.
CRuntimeClass* CPopupFrameWnd::MiniViewClassFor(const char* viewClassName)
{
    const char* name = viewClassName ? viewClassName : "";
    if (std::strcmp(name, "CHtmlEdit") == 0) return RUNTIME_CLASS(CMiniHtmlEdit);
    if (std::strcmp(name, "CJavaSourceEdit") == 0) return RUNTIME_CLASS(CMiniJavaEdit);
    if (std::strcmp(name, "CJScriptEdit") == 0) return RUNTIME_CLASS(CMiniJavascriptEdit);
    return RUNTIME_CLASS(CMiniGenericEdit);
}

CSourceEdit* CPopupFrameWnd::Open(CDocTemplate* docTemplate, LPCTSTR title, BOOL readOnly, const CRect& screenRect,
                                  CWebEdit* owner, const VARIANT& load, const VARIANT& save, const VARIANT& data)
{
    if (!docTemplate) return nullptr;
    auto* frame = new CPopupFrameWnd;
    LPCTSTR cls = AfxRegisterWndClass(CS_CLASSDC, ::LoadCursor(nullptr, IDC_ARROW));
    CWnd* main = g_pMainFrame && ::IsWindow(g_pMainFrame->GetSafeHwnd()) ? g_pMainFrame : nullptr;
    if (!frame->Create(cls, title ? title : u"", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, screenRect, main)) {
        if (!frame->GetSafeHwnd()) delete frame;
        return nullptr;
    }
    auto* document = new CPopupTextDocument(docTemplate, readOnly, owner);
    document->OnNewDocument();
    const char* viewClassName = docTemplate->m_pViewClass ? docTemplate->m_pViewClass->m_lpszClassName : "";
    CSourceEdit* view = MakeMiniView(viewClassName, owner, load, save, data);
    CCreateContext context;
    context.m_pCurrentDoc = document;
    context.m_pNewDocTemplate = docTemplate;
    context.m_pNewViewClass = MiniViewClassFor(viewClassName);
    CRect client;
    frame->GetClientRect(&client);
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, frame, kPopupEditorViewId, &context)) {
        if (!view->GetSafeHwnd()) delete view;
        frame->DestroyWindow();
        document->OnCloseDocument();
        return nullptr;
    }
    frame->SetActiveView(view, FALSE);
    // Sent by hand because the view is created directly here; it must come before the commit
    // message below and before the frame is shown.
    view->SendMessage(WM_INITIALUPDATE); // the language's tags
    if (owner) owner->AddPopupFrame(frame);
    view->SendMessage(UM_MINIEDIT_COMMIT);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return view;
}

bool CPopupFrameWnd::OpenFor(OpenRequest& request)
{
    // Cleared first, so every early return leaves the sender with null.
    request.editor = nullptr;
    if (g_bShuttingDown || !g_pMainFrame || !::IsWindow(g_pMainFrame->GetSafeHwnd())) return false;
    auto* docTemplate = reinterpret_cast<CDocTemplate*>(
        SendToMainFrame(UM_GET_DOCUMENT_TEMPLATE, 0, reinterpret_cast<LPARAM>(request.fileType.GetString())));
    // The page's view may have closed while the request was on its way.
    CWebEdit* owner = request.owner;
    // A window handle can be reused, so a live handle is not enough: it must still map to the same
    // owner object. The pointer is only compared until then, and first used after this test.
    if (!docTemplate || !owner || !request.ownerWindow || !::IsWindow(request.ownerWindow) ||
        CWnd::FromHandlePermanent(request.ownerWindow) != owner)
        return false;
    CRect rect = request.rect;
    // With the view's client area at (100, 50) on the screen, a rectangle from (10, 20) to (210,
    // 120) becomes (110, 70) to (310, 170).
    owner->ClientToScreen(&rect);
    // An empty VARIANT stands for a callback or data the request leaves out.
    VARIANT none;
    VariantInit(&none);
    CSourceEdit* view = Open(docTemplate, request.title.GetString(), request.readOnly, rect, owner,
                             request.load ? *request.load : none, request.save ? *request.save : none,
                             request.data ? *request.data : none);
    if (!view || !view->GetSafeHwnd()) return false;
    ::SendMessage(view->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&request.editor));
    return true;
}

void CPopupFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    // WM_SIZE can arrive while the frame is being created, before it has a view.
    if (CWnd* view = GetEditorView(); view && view->GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        view->MoveWindow(client);
    }
}

void CPopupFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CFrameWnd::OnActivate(nState, pWndOther, bMinimized);
    CWnd* view = GetEditorView();
    // A frame losing activation clears the pointer only if it still names its own view, so it
    // cannot wipe out another popup's entry.
    if (nState != WA_INACTIVE)
        g_activePopupEditor = view;
    else if (g_activePopupEditor == view)
        g_activePopupEditor = nullptr;
}

void CPopupFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    if (CView* view = GetActiveView(); view && view->GetSafeHwnd())
        view->SetFocus();
    else
        CFrameWnd::OnSetFocus(pOldWnd);
}

void CPopupFrameWnd::OnClose()
{
    CWnd* view = GetEditorView();
    // The handle is kept so that it can be tested again after the commit, without touching the
    // view object.
    const HWND viewWindow = view ? view->GetSafeHwnd() : nullptr;
    if (viewWindow) ::SendMessage(viewWindow, UM_MINIEDIT_COMMIT_IF_CHANGED, 0, 0);
    ShowWindow(SW_HIDE);
    if (viewWindow && ::IsWindow(viewWindow)) ::SendMessage(viewWindow, UM_MINIEDIT_CLOSED, 0, 0);
    CFrameWnd::OnClose();
}

void CPopupFrameWnd::OnDestroy()
{
    // A parent gets WM_DESTROY before its children are destroyed, so the view can still be found
    // by id here.
    if (CWnd* view = GetEditorView(); view && g_activePopupEditor == view) g_activePopupEditor = nullptr;
    CFrameWnd::OnDestroy();
}
