/*
 * Gives editor views their shared behaviour: membership of the application's view list, a script
 * object, a drop target and common commands. OnCmdMsg is the centre of the routing: it tries the
 * document type's template, then the script commands, then the auxiliary panel, and last the
 * normal view routing. The view list also serves FromAutomation, which asks the listed views
 * whether a script object is theirs. Services of the main program are reached through a table of
 * functions that may be empty, so they are tested before use.
 */
#include "editor/view/CEditorsView.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/seams/EditorAppHooks.h"
#include "platform/base/collections.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/wstring.h"
#include "platform/com/DispatchObject.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/COleDropTarget.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNCREATE(CEditorsView, CView)

BEGIN_MESSAGE_MAP(CEditorsView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_COMMAND(ID_EDITOR_FILE_CLOSE, OnCloseView)
    ON_COMMAND(ID_EDITOR_CLOSE_VIEW, OnCloseView)
    ON_COMMAND_RANGE(ID_TAB_MOVE_FIRST, ID_TAB_SORT, OnWindowTabCommand)
    ON_COMMAND(ID_SYNCHRONIZE_CLASS_VIEW, OnSynchronize)
    ON_UPDATE_COMMAND_UI(ID_SYNCHRONIZE_CLASS_VIEW, OnUpdateSynchronize)
    ON_COMMAND(ID_EDIT_SHOW_WHITESPACE, OnShowWhitespace)
    ON_UPDATE_COMMAND_UI(ID_EDIT_SHOW_WHITESPACE, OnUpdateShowWhitespace)
END_MESSAGE_MAP()

bool g_bEnableDragAndDrop = true;
CWnd* g_pAuxiliaryCommandTarget = nullptr;

// One table shared by the whole program, built at the first call; start-up code fills it through
// the returned reference.
EditorsViewServices& GetEditorsViewServices()
{
    static EditorsViewServices services;
    return services;
}

// The script object of a view. It outlives the view when a script keeps
// it, so it holds the view only until the view lets go.
class CEditorAutomation : public DispatchObject {
public:
    explicit CEditorAutomation(CEditorsView* view) : m_pView(view) {}
    CEditorsView* m_pView;
};

namespace {

// Command ids from 25000 to 28999, both included, are offered to the document type's template
// first.
constexpr UINT kFirstTypeCommand = 25000;
constexpr UINT kLastTypeCommand = 28999;

} // namespace

CEditorsView::CEditorsView() { EditorViewList().AddTail(this); }

CEditorsView::~CEditorsView()
{
    // The constructor put the view in this list; it has to leave before its memory goes, since
    // FromAutomation walks the list and calls into the views.
    CPtrList& views = EditorViewList();
    if (POSITION pos = views.Find(this)) views.RemoveAt(pos);
    if (m_pAutomation) {
        // A script may still hold a reference, so the object can outlive this Release. Clearing
        // the pointer first makes FromAutomation return null for it from then on.
        m_pAutomation->m_pView = nullptr;
        m_pAutomation->Release();
    }
    delete m_pDropTarget;
}

int CEditorsView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1) return -1;
    if (g_bEnableDragAndDrop) {
        m_pDropTarget = new COleDropTarget;
        // A failed registration only costs the view its drop support: the target is deleted, the
        // pointer is null again and creation goes on.
        if (!m_pDropTarget->Register(this)) {
            delete m_pDropTarget;
            m_pDropTarget = nullptr;
        }
    }
    return 0;
}

void CEditorsView::OnDestroy()
{
    // The target is revoked while the window still exists; the object itself is deleted in the
    // destructor.
    if (m_pDropTarget) m_pDropTarget->Revoke();
    CView::OnDestroy();
}

CEditorAutomation* CEditorsView::GetAutomationObject()
{
    // The view keeps the reference that comes with creation and gives it up in its destructor.
    // Callers that store the object need their own, see bAddRef below.
    if (!m_pAutomation) m_pAutomation = new CEditorAutomation(this);
    // An object that lost its view (it never does while the view keeps it) is bound again.
    if (!m_pAutomation->m_pView) m_pAutomation->m_pView = this;
    return m_pAutomation;
}

IDispatch* CEditorsView::GetAutomationDispatch(BOOL bAddRef)
{
    CEditorAutomation* automation = GetAutomationObject();
    if (bAddRef) automation->AddRef();
    return automation;
}

// The null test matters: a view whose object was not yet made has a null m_pAutomation and would
// otherwise claim a null object.
bool CEditorsView::IsOwnAutomation(IDispatch* object) const { return object && object == m_pAutomation; }

CEditorsView* CEditorsView::FromAutomation(IDispatch* object)
{
    // May be null even for a matching object, when its view is gone.
    if (auto* automation = dynamic_cast<CEditorAutomation*>(object)) return automation->m_pView;
    if (!object) return nullptr;
    // A view may hand out an object of another kind (a source editor its
    // Editor object): the live views know their own.
    CPtrList& views = EditorViewList();
    for (POSITION pos = views.GetHeadPosition(); pos;) {
        auto* view = static_cast<CEditorsView*>(views.GetNext(pos));
        if (view && view->IsOwnAutomation(object)) return view;
    }
    return nullptr;
}

BOOL CEditorsView::IsReadOnly() const
{
    auto* doc = dynamic_cast<CEditorsDoc*>(GetDocument());
    return doc ? doc->IsReadOnly() : FALSE;
}

BOOL CEditorsView::IsReadOnlyForEdit() const
{
    auto* doc = dynamic_cast<CEditorsDoc*>(GetDocument());
    return doc ? doc->IsReadOnly() : FALSE;
}

void CEditorsView::OnInitialUpdate()
{
    CDocument* doc = GetDocument();
    // The flags are set before the base call, so that code run by the first update can already
    // read them. Without a template they stay FALSE.
    if (CDocTemplate* tpl = doc ? doc->GetDocTemplate() : nullptr) {
        CString ext;
        tpl->GetDocString(ext, CDocTemplate::filterExt);
        m_bScriptView = ::lstrcmpi(ext, u".script") == 0;
        // Find accepts the part anywhere in the extension, so ".x-template" counts as well as
        // "-template" alone.
        m_bTemplateView = ext.Find(u"-template") >= 0 || ext.Find(u"-document") >= 0;
    }
    CView::OnInitialUpdate();
}

BOOL CEditorsView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID >= kFirstTypeCommand && nID <= kLastTypeCommand) {
        CDocument* doc = GetDocument();
        auto* tpl = doc ? dynamic_cast<CUserMultiDocTemplate*>(doc->GetDocTemplate()) : nullptr;
        if (tpl && tpl->ExecuteCommand(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    }
    // A non-null pHandlerInfo only asks who would handle the command; such a query must not run
    // the script, so it goes on to the normal routing.
    if (m_bScriptView && !pHandlerInfo && (nID == ID_RUN_SCRIPT || nID == ID_RUN_SCRIPT_ASYNC)) {
        if (nCode == CN_UPDATE_COMMAND_UI) {
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
            return TRUE;
        }
        // Notification codes other than 0, the command itself, are swallowed without running
        // anything.
        if (nCode != 0) return TRUE;
        CDocument* doc = GetDocument();
        if (!doc) return TRUE;
        // The script runs as the user sees it: a modified file is saved first.
        if (doc->IsModified())
            if (auto* editorDoc = dynamic_cast<CEditorsDoc*>(doc)) editorDoc->AfterSave(FALSE, TRUE);
        const CString path = doc->GetPathName();
        if (nID == ID_RUN_SCRIPT) g_pfnEditorRunRecordedCommand(path);
        else if (GetEditorsViewServices().runScriptAsync) GetEditorsViewServices().runScriptAsync(path);
        return TRUE;
    }
    // The test against this view prevents endless recursion when it is the auxiliary target
    // itself. The close command skips the panel, so that it acts on this view.
    if (nID != ID_EDITOR_FILE_CLOSE && g_pAuxiliaryCommandTarget && g_pAuxiliaryCommandTarget != this &&
        ::IsWindow(g_pAuxiliaryCommandTarget->m_hWnd) &&
        g_pAuxiliaryCommandTarget->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CEditorsView::OnCloseView()
{
    // Posted, not sent: the handler returns before the main window begins to close the view.
    PostToMainFrame(UM_CLOSE_VIEW, 0x10001, reinterpret_cast<LPARAM>(this));
}

void CEditorsView::OnWindowTabCommand(UINT nID)
{
    // The window tabs are the main window's: a tab's menu is owned by the
    // tab's view, so its commands come here and go on to the main window's
    // own handlers (not its routing, which would bring them back here).
    CWnd* main = AfxGetMainWnd();
    if (main && main != this && ::IsWindow(main->m_hWnd)) main->CWnd::OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
}

void CEditorsView::OnUpdateSynchronize(CCmdUI* pCmdUI)
{
    CDocument* doc = GetDocument();
    const EditorsViewServices& services = GetEditorsViewServices();
    // An empty projectContains means the service is absent, and calling it would throw; the test
    // before the call leaves the command disabled.
    pCmdUI->Enable(doc && !doc->GetPathName().IsEmpty() && services.projectContains &&
                   services.projectContains(doc->GetPathName()));
}

void CEditorsView::OnSynchronize()
{
    SendToMainFrame(UM_ACTIVATE_WORKSPACE_TAB, reinterpret_cast<WPARAM>(u"Class"), -1);
    CDocument* doc = GetDocument();
    if (doc && !doc->GetPathName().IsEmpty()) {
        const CString path = doc->GetPathName();
        // The message carries bare pointers to the text, so it must be sent synchronously while
        // the local path is alive; a posted one would arrive after the string is gone.
        SendToMainFrame(UM_SELECT_WORKSPACE_ITEM, reinterpret_cast<WPARAM>(u"Class"),
                        reinterpret_cast<LPARAM>(LPCTSTR(path)));
    }
}

void CEditorsView::OnShowWhitespace()
{
    m_bShowWhitespace = !m_bShowWhitespace;
    Invalidate();
}

void CEditorsView::OnUpdateShowWhitespace(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bShowWhitespace ? 1 : 0); }
