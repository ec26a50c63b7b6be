// Opening a file of an editor type: the type's own open script, the
// document with its frame and view, the Dash hooks, and the close scripts.
#include "app/templates/CEditorMultiDocTemplate.h"

#include "app/documents/OpenDocRegistry.h"

#include "app/shared/EventScripts.h"
#include "app/shared/EventScriptsCall.h"
#include "app/documents/FileChecks.h"
#include "app/shell/GlobalObjects.h"
#include "app/shared/MacroLines.h"
#include "app/shared/MainWndMessaging.h"
#include "app/layout/COleLayoutDoc.h"
#include "app/layout/COleLayoutEdit.h"

#include "platform/base/synch.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"

namespace {

// Null comes back when the main window is no MDI frame or has no client window, so callers must
// test the result.
HWND MainMdiClient()
{
    auto* mdi = dynamic_cast<CMDIFrameWnd*>(g_pMainFrame ? g_pMainFrame : AfxGetMainWnd());
    return mdi && ::IsWindow(mdi->m_hWndMDIClient) ? mdi->m_hWndMDIClient : nullptr;
}

} // namespace

// May be unset; RunDashHook then gives its script no template object. A function put here must
// return a reference the caller owns, as RunDashHook releases it.
std::function<IDispatch*(CEditorMultiDocTemplate*)> g_makeDocumentTemplateObject;

// Owns the event from the call on and deletes it on each way out, so a caller must not touch it
// afterwards. The script's OnEvent gets its arguments in fixed order: text, flag, second text,
// second flag.
bool RunPostedScriptEvent(PostedScriptEvent* event)
{
    if (!event) return false;
    std::unique_ptr<PostedScriptEvent> owned(event);
    const CString script = ResolveEventScriptPath(event->scriptPath);
    if (script.IsEmpty()) return false;
    eventscripts::Arg text(event->text.GetString());
    eventscripts::Arg flag;
    // Flags travel as the integers 1 and 0, not as VT_BOOL, whose true value is -1, so a script
    // can compare them with 1.
    V_VT(&flag.v) = VT_I4;
    V_I4(&flag.v) = event->flag ? 1 : 0;
    eventscripts::Arg secondText(event->secondText.GetString());
    eventscripts::Arg secondFlag;
    V_VT(&secondFlag.v) = VT_I4;
    V_I4(&secondFlag.v) = event->secondFlag ? 1 : 0;
    const VARIANT* args[4] = {&text.v, &flag.v, &secondText.v, &secondFlag.v};
    return eventscripts::Invoke(script, u"OnEvent", args, 4, nullptr);
}

CString CEditorMultiDocTemplate::OpenFileScript() const
{
    if (m_strHandlerFolder.IsEmpty()) return CString();
    const CString script = m_strHandlerFolder + u"/onOpenFile.script";
    return IsExistingFile(script) ? script : CString();
}

// The single flag serves for both showing and activating. Null does not prove a failure: it also
// comes back when the type's script has taken the request.
CDocument* CEditorMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    if (PostOpenRequest(lpszPathName, bMakeVisible)) return nullptr;
    return OpenFileDocument(lpszPathName, bMakeVisible, bMakeVisible, 0);
}

// TRUE tells the caller to stop, as the script now decides what to open. The event is on the heap
// because it outlives this call; RunPostedScriptEvent takes ownership of such an event.
BOOL CEditorMultiDocTemplate::PostOpenRequest(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    const CString script = OpenFileScript();
    if (script.IsEmpty()) return FALSE;
    auto* event = new PostedScriptEvent;
    event->scriptPath = script;
    event->text = lpszPathName ? lpszPathName : u"";
    event->flag = bMakeVisible ? 1 : 0;
    PostToMainFrame(UM_RUN_SCRIPT_EVENT, 0, reinterpret_cast<LPARAM>(event));
    // The script has the request now, whether or not the post went through.
    return TRUE;
}

CDocument* CEditorMultiDocTemplate::OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate,
                                                     int nViewState)
{
    if (PostOpenRequest(lpszPathName, bMakeVisible)) return nullptr;
    return OpenFileDocumentImpl(lpszPathName, bMakeVisible, bActivate, nViewState, false, nullptr, FALSE);
}

// Goes past PostOpenRequest, so it opens the document even when the type has an onOpenFile.script.
// The true passed for ex also skips SetActiveView, labels an editor document and keeps the open
// out of the file records.
CDocument* CEditorMultiDocTemplate::OpenFileDocumentEx(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate,
                                                       int nViewState, LPCTSTR name, BOOL noFile)
{
    return OpenFileDocumentImpl(lpszPathName, bMakeVisible, bActivate, nViewState, true, name, noFile);
}

// Builds the document, its frame and its view first, then fills the document and updates the frame
// last, so a file that fails to load is neither recorded nor announced. Once the frame exists, a
// failure is undone by destroying the frame.
CDocument* CEditorMultiDocTemplate::OpenFileDocumentImpl(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate,
                                                         int nViewState, bool ex, LPCTSTR name, BOOL noFile)
{
    const EditorDocumentServices& editor = GetEditorDocumentServices();
    CDocument* pDocument = CreateNewDocument();
    if (!pDocument) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    const bool isEditorDocument = editor.isEditorDocument && editor.isEditorDocument(pDocument);

    // Kept alive while its frame is made, even if the frame fails.
    const BOOL bAutoDelete = pDocument->m_bAutoDelete;
    pDocument->m_bAutoDelete = FALSE;
    CFrameWnd* pFrame = CreateFrameForDocument(pDocument, nullptr, lpszPathName, bMakeVisible, bActivate, nViewState);
    // Restored before a load can fail: with the flag set, destroying the frame closes the last
    // view and the document deletes itself, which is why the load failures further down need no
    // delete.
    pDocument->m_bAutoDelete = bAutoDelete;
    if (!pFrame) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        // With auto-delete off, the document outlived the failed frame and has to be deleted by
        // hand.
        delete pDocument;
        return nullptr;
    }

    if (isEditorDocument && editor.firstEditorView) {
        if (CView* view = editor.firstEditorView(pDocument)) {
            if (bActivate && !ex) pFrame->SetActiveView(view, FALSE);
            if (editor.setUpView) editor.setUpView(view);
        }
    } else if (pDocument->IsKindOf(RUNTIME_CLASS(COleEditorsDoc))) {
        // The layout view is the editor view of an OLE editor document.
        POSITION pos = pDocument->GetFirstViewPosition();
        if (auto* view = dynamic_cast<COleLayoutEdit*>(pos ? pDocument->GetNextView(pos) : nullptr)) {
            if (bActivate && !ex) pFrame->SetActiveView(view, FALSE);
            view->SetUpView();
        }
    }

    const CString path = lpszPathName ? lpszPathName : u"";
    // An empty path or one such as ".cpp" starts a new document, while "C:\a.cpp" is loaded. The
    // first character alone decides, so a file must be passed by a path that does not begin with a
    // dot.
    if (path.IsEmpty() || path[0] == u'.') {
        SetDefaultTitle(pDocument);
        // For an OLE document this mark keeps the framework from making a temporary compound file
        // for a new document that is not shown.
        if (!bMakeVisible) pDocument->m_bEmbedded = TRUE;
        // A bare extension only chose the type: the document starts with one empty line.
        BOOL created = FALSE;
        if (!path.IsEmpty() && isEditorDocument && editor.newEmptyDocument)
            created = editor.newEmptyDocument(pDocument);
        else
            created = pDocument->OnNewDocument();
        if (!created) {
            pFrame->DestroyWindow();
            return nullptr;
        }
        // Counted only after success, so a failed attempt uses up no number.
        ++m_nUntitledCount;
    } else {
        // A layout document reads its items with the framework's open; other
        // documents that are not editor documents read nothing here.
        BOOL opened = TRUE;
        if (isEditorDocument && editor.openFile)
            opened = editor.openFile(pDocument, path, bMakeVisible, bActivate, nViewState);
        else if (pDocument->IsKindOf(RUNTIME_CLASS(COleLayoutDoc)))
            opened = pDocument->OnOpenDocument(path);
        if (!opened) {
            pFrame->DestroyWindow();
            return nullptr;
        }
        // Set only after a successful load; the second argument keeps files opened hidden out of
        // the recent file list.
        pDocument->SetPathName(path, bMakeVisible);
    }

    if (ex && isEditorDocument && editor.setLabel) {
        const CString given = name ? name : u"";
        // Mid(1) drops the first character of the name: "*Dash" gives "[Dash]", and a null, empty
        // or one-character name gives "[]".
        const CString label = u"[" + (given.GetLength() > 0 ? given.Mid(1) : CString()) + u"]";
        editor.setLabel(pDocument, label, !noFile);
    }
    if (bMakeVisible && g_startupDoneEvent) ::SetEvent(g_startupDoneEvent);
    InitialUpdateFrameEx(pFrame, pDocument, bMakeVisible, bActivate, nViewState);
    // Its window is up now: the lists of open files look again.
    SignalDocumentsChanged();
    // The handlers hear of the layouts the user opens, once they are shown.
    if (auto* ole = dynamic_cast<COleEditorsDoc*>(pDocument); ole && bMakeVisible && !path.IsEmpty() && path[0] != u'.')
        ole->RunOpenedScript();

    // A new document is recorded under the type's filter extension, not the one asked for: ".h"
    // passed to a type whose filter is ".cpp" records ".cpp".
    if (!ex) {
        if (!path.IsEmpty() && path[0] != u'.') RecordFileOpen(path);
        else RecordFileNew(GetDocStringOrEmpty(filterExt));
    }
    return pDocument;
}

CString CEditorMultiDocTemplate::GetDocStringOrEmpty(DocStringIndex index) const
{
    CString s;
    GetDocString(s, index);
    return s;
}

// A hidden frame is updated while drawing of the MDI client is off, which must be switched on
// again before the return. A visible one goes through the freeze pair, whose end is called even
// when the begin gave null.
void CEditorMultiDocTemplate::InitialUpdateFrameEx(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible,
                                                   BOOL /*bActivate*/, int /*nViewState*/)
{
    if (!pFrame) return;
    if (!bMakeVisible) {
        HWND client = MainMdiClient();
        if (client) ::SendMessage(client, WM_SETREDRAW, FALSE, 0);
        pFrame->InitialUpdateFrame(pDoc, FALSE);
        if (client) ::SendMessage(client, WM_SETREDRAW, TRUE, 0);
        return;
    }
    HWND frozen = BeginMdiRedrawFreeze(pFrame);
    // The freeze shows the child itself.
    pFrame->InitialUpdateFrame(pDoc, frozen ? FALSE : TRUE);
    EndMdiRedrawFreeze(pFrame, frozen, frozen != nullptr);
}

CFrameWnd* CEditorMultiDocTemplate::CreateFrameForDocument(CDocument* pDoc, CFrameWnd* pOther, LPCTSTR /*path*/,
                                                           BOOL bMakeVisible, BOOL, int)
{
    return CreateNewFrameWithStyle(pDoc, pOther, bMakeVisible ? (WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE) : WS_DISABLED);
}

// --- Dash hooks ---------------------------------------------------------------------

CDocument* CEditorMultiDocTemplate::RunDashHook(LPCTSTR scriptName, LPCTSTR text, BOOL bMakeVisible, BOOL bActivate,
                                                int nViewState)
{
    // The type's own folder comes before the shared EventHandlers/File folder, so a type can
    // replace a shared hook by a script of the same name.
    CString script = m_strHandlerFolder.IsEmpty() ? CString() : m_strHandlerFolder + u"/" + scriptName;
    if (script.IsEmpty() || !IsExistingFile(script)) {
        script = GetToolsFolder() + u"/EventHandlers/File/" + scriptName;
        if (!IsExistingFile(script)) script.Empty();
    }
    if (!script.IsEmpty()) {
        eventscripts::Arg textArg(text ? text : u"");
        IDispatch* object = g_makeDocumentTemplateObject ? g_makeDocumentTemplateObject(this) : nullptr;
        eventscripts::Arg templateArg(object);
        if (object) object->Release();
        eventscripts::Arg result;
        if (RunEventScriptArgs(script, &result.v, &textArg.v, &templateArg.v, nullptr)) {
            const EditorDocumentServices& editor = GetEditorDocumentServices();
            if (editor.documentOfEditorObject)
                if (CDocument* doc = editor.documentOfEditorObject(result.v)) return doc;
        }
    }
    // Reached when there is no script, the script fails or its result stands for no document. The
    // text is not passed on, and the type's onOpenFile.script can still take this request, which
    // makes the result null.
    return OpenFileDocument(nullptr, bMakeVisible, bActivate, nViewState);
}

CDocument* CEditorMultiDocTemplate::OnInitDashDocument(LPCTSTR text, BOOL bMakeVisible, BOOL bActivate, int nViewState)
{
    return RunDashHook(u"onInitDashDocument.script", text, bMakeVisible, bActivate, nViewState);
}

CDocument* CEditorMultiDocTemplate::OnCreateDashTemplate(LPCTSTR text, BOOL bMakeVisible, BOOL bActivate,
                                                         int nViewState)
{
    return RunDashHook(u"onCreateDashTemplate.script", text, bMakeVisible, bActivate, nViewState);
}

// --- Settings of open documents and closing ------------------------------------------

void CEditorMultiDocTemplate::ApplyIndentSettings()
{
    const EditorDocumentServices& editor = GetEditorDocumentServices();
    if (editor.applyTabSettings) {
        for (POSITION pos = GetFirstDocPosition(); pos;) {
            CDocument* doc = GetNextDoc(pos);
            if (!editor.isEditorDocument || !editor.isEditorDocument(doc)) continue;
            for (POSITION vpos = doc->GetFirstViewPosition(); vpos;)
                editor.applyTabSettings(doc->GetNextView(vpos), m_tabSettings);
        }
    }
    // Set even when no open view took the settings.
    m_bTabSettingsChanged = TRUE;
}

// Stops at the first document whose handling refuses. With three editor documents open and the
// second refusing, the first two have run their handling, the third has not, and the caller gets
// FALSE. A missing service counts as consent.
BOOL CEditorMultiDocTemplate::RunCloseScripts()
{
    const EditorDocumentServices& editor = GetEditorDocumentServices();
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* doc = GetNextDoc(pos);
        if (editor.isEditorDocument && editor.isEditorDocument(doc) && editor.runCloseHandling &&
            !editor.runCloseHandling(doc))
            return FALSE;
    }
    return TRUE;
}
