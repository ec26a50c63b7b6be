/*
 * Opens pages for the browser templates so that a page already open is shown again instead of
 * opened twice. OpenFileDocument has the path turned into a comparable name and matched against
 * the template's open documents; on a match the frame is brought up, otherwise a document and
 * frame are built and the path is loaded. The find and open steps are static and take the template
 * as an argument, so they work on other editor templates too. CreateBuiltInBrowserTemplates
 * registers fallback document strings before it builds the built-in templates.
 */
#include "app/templates/CWebBrowserMultiDocTemplate.h"

#include "app/shell/AppFolders.h"
#include "app/shell/GlobalObjects.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"

#include "browser/CKernoDoc.h"
#include "browser/CKernoView.h"
#include "browser/webedit/CWebDoc.h"
#include "browser/webedit/CWebEdit.h"
#include "browser/designer/CXHtmlDoc.h"
#include "browser/designer/CXHtmlEditor.h"

#include "platform/base/stringtable.h"
#include "platform/base/synch.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"

#include <mutex>

IMPLEMENT_DYNAMIC(CWebBrowserMultiDocTemplate, CEditorMultiDocTemplate)

namespace {

// The longest name a path may have. A longer one is refused rather than
// cut, since the cut name could be another file.
constexpr int kMaxNameLength = MAX_PATH - 1;

const CString kFailedToOpen = u"Failed to open document.";
const CString kFailedToCreate = u"Failed to create empty document.";

// The browser resources have no document strings of their own.
const vesk::StringTableEntry kBrowserDocStrings[] = {
    {9, u"\n\n\n\n\n\n\n\n"},
    {213, u"\n\n\n\n\n\n\n\n"},
};

// The body runs once per process. A string the resources already hold wins; the blank entry is
// added just for an id that has none.
void RegisterBrowserDocStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const vesk::StringTableEntry& entry : kBrowserDocStrings) {
            int length = 0;
            if (!vesk::FindStringResource(entry.id, &length)) vesk::RegisterStringTable(&entry, 1);
        }
    });
}

void SignalStartupDone()
{
    if (g_startupDoneEvent) ::SetEvent(g_startupDoneEvent);
}

// Shows the frame of an open document: a frame a hidden open made is
// enabled, given the ordinary frame style and shown where it is.
void BringUp(CDocument* document, BOOL bActivate)
{
    // The first view leads to the frame. Without a view, or before the frame has a window, nothing
    // is shown and the startup event is not set.
    POSITION pos = document->GetFirstViewPosition();
    CView* view = pos ? document->GetNextView(pos) : nullptr;
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    if (!frame || !frame->m_hWnd) return;
    // Redrawing stays frozen until EndMdiRedrawFreeze gets this client window back, so an early
    // return added in between would have to end the freeze itself.
    const HWND client = BeginMdiRedrawFreeze(frame);
    if (!frame->IsWindowVisible()) {
        frame->EnableWindow(TRUE);
        // Windows caches frame data, so the changed style needs the SWP_FRAMECHANGED call that
        // follows before the new border takes effect.
        const LONG style = ::GetWindowLong(frame->m_hWnd, GWL_STYLE);
        ::SetWindowLong(frame->m_hWnd, GWL_STYLE,
                        (style & ~static_cast<LONG>(WS_DISABLED)) | static_cast<LONG>(WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        ::SetWindowPos(frame->m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    }
    if (bActivate) {
        frame->ActivateFrame();
        CWnd* main = AfxGetMainWnd();
        if (main && main != frame && main->m_hWnd) ::SetActiveWindow(main->m_hWnd);
    }
    const CString path = document->GetPathName();
    document->SetPathName(path, TRUE);
    SignalStartupDone();
    EndMdiRedrawFreeze(frame, client, TRUE);
}

} // namespace

CWebBrowserMultiDocTemplate::CWebBrowserMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                                         CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass,
                                                         LPCTSTR filterExt, BOOL showInFileNew)
    : CEditorMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass, showInFileNew)
{
    m_bOwnDocStrings = TRUE;
    m_strFilterExt = filterExt ? filterExt : u"";
    m_bNoDefaultDocument = TRUE;
    m_quoteColoring[0] = 1;
    m_quoteColoring[1] = 1;
    m_chStringEscape = u'\\';
    m_bLockOpenFiles = TRUE;
    SetAcceleratorsDirty(TRUE);
    // Built from g_installPath at this moment, so that path must be set before a template is
    // constructed.
    m_strHandlerFolder = g_installPath + u"/Tools/EventHandlers/Browser";
    m_strCreateScript.Empty();
}

// The result counts only when true is returned: a name found too long at the end has already been
// stored in `name`.
bool CWebBrowserMultiDocTemplate::BrowserDocumentName(LPCTSTR lpszPathName, CString& name)
{
    if (!lpszPathName || !*lpszPathName) return false;
    CString given(lpszPathName);
    if (given.GetLength() >= 7 && ::lstrcmpi(given.Left(7), u"http://") == 0) {
        name = given;
        return name.GetLength() <= kMaxNameLength;
    }
    // Keeps what stands between the quotes: "C:/My Pages/a.htm" /x loses its first character, then
    // everything from the last remaining quote on, which leaves C:/My Pages/a.htm. A lone quote
    // leaves nothing and is refused.
    if (given[0] == u'"') given = given.Mid(1);
    const int quote = given.ReverseFind(u'"');
    if (quote >= 0) given = given.Left(quote);
    if (given.IsEmpty() || given.GetLength() > kMaxNameLength) return false;
    if (!GetFullLongPath(name, given)) name = given;
    // Resolving works on a copy, so a failed or empty result keeps the full name. The length is
    // tested again afterwards because the expanded path or the target can be longer than the given
    // one.
    CString target = name;
    if (ResolveShortcut(target) && !target.IsEmpty()) name = target;
    return name.GetLength() <= kMaxNameLength;
}

CDocument* CWebBrowserMultiDocTemplate::FindOpenBrowserDocumentOf(CEditorMultiDocTemplate& docTemplate,
                                                                  LPCTSTR lpszPathName, BOOL bMakeVisible,
                                                                  BOOL bActivate)
{
    CString name;
    if (!BrowserDocumentName(lpszPathName, name)) return nullptr;
    CDocument* document = nullptr;
    docTemplate.MatchDocType(name, document);
    if (!document || !bMakeVisible) return document;
    BringUp(document, bActivate);
    return document;
}

CDocument* CWebBrowserMultiDocTemplate::OpenBrowserDocument(CEditorMultiDocTemplate& docTemplate,
                                                            LPCTSTR lpszPathName, BOOL bMakeVisible,
                                                            BOOL bActivate, int nViewState)
{
    if (!lpszPathName) return nullptr;
    if (::lstrlen(lpszPathName) > kMaxNameLength) {
        AfxMessageBox(kFailedToOpen, MB_ICONEXCLAMATION);
        return nullptr;
    }
    CDocument* document = docTemplate.CreateNewDocument();
    if (!document) {
        AfxMessageBox(kFailedToCreate, MB_ICONEXCLAMATION);
        return nullptr;
    }
    // A frame that fails halfway can destroy its view, and a document with auto-delete on goes
    // with its last view. Auto-delete is off during the creation so that the document survives it
    // and the delete below happens exactly once.
    const BOOL autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = FALSE;
    CFrameWnd* frame =
        docTemplate.CreateFrameForDocument(document, nullptr, lpszPathName, bMakeVisible, bActivate, nViewState);
    document->m_bAutoDelete = autoDelete;
    if (!frame) {
        AfxMessageBox(kFailedToCreate, MB_ICONEXCLAMATION);
        delete document;
        return nullptr;
    }
    // An empty path skips loading and naming, and the frame comes up with a blank document.
    if (*lpszPathName) {
        if (!document->OnOpenDocument(lpszPathName)) {
            frame->DestroyWindow(); // the document goes with its view
            return nullptr;
        }
        // The path is set after the load has succeeded; a hidden open passes FALSE, which keeps it
        // out of the recent files.
        document->SetPathName(lpszPathName, bMakeVisible);
    }
    if (bMakeVisible) SignalStartupDone();
    // Comes last so that the views get their initial update with the page already loaded.
    docTemplate.InitialUpdateFrameEx(frame, document, bMakeVisible, bActivate, nViewState);
    return document;
}

// An empty path matches no open document, so each such call makes a new blank one.
CDocument* CWebBrowserMultiDocTemplate::OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate,
                                                         int nViewState)
{
    if (!lpszPathName) return nullptr;
    if (CDocument* open = FindOpenBrowserDocumentOf(*this, lpszPathName, bMakeVisible, bActivate)) return open;
    return OpenBrowserDocument(*this, lpszPathName, bMakeVisible, bActivate, nViewState);
}

BuiltInBrowserTemplates CreateBuiltInBrowserTemplates()
{
    // Must precede the constructors, so that ids 9 and 213 have strings when the templates are
    // built. The returned struct does not delete its pointers.
    RegisterBrowserDocStrings();
    BuiltInBrowserTemplates t;
    t.webEdit = new CWebBrowserMultiDocTemplate(9, RUNTIME_CLASS(CWebDoc), EditorTemplateClass("CLayoutFrame"),
                                                RUNTIME_CLASS(CWebEdit), u".$$html", TRUE);
    t.kerno = new CWebBrowserMultiDocTemplate(213, RUNTIME_CLASS(CKernoDoc), EditorTemplateClass("CLayoutFrame"),
                                              RUNTIME_CLASS(CKernoView), u".$html", FALSE);
    t.kerno2 = new CWebBrowserMultiDocTemplate(213, RUNTIME_CLASS(CKernoDoc), EditorTemplateClass("CLayoutFrame"),
                                               RUNTIME_CLASS(CKernoView), u".$html", FALSE);
    t.htmlDesigner = new CWebBrowserMultiDocTemplate(313, RUNTIME_CLASS(CXHtmlDoc), EditorTemplateClass("CPadFrame"),
                                                     RUNTIME_CLASS(CXHtmlEditor), u".$html", FALSE);
    return t;
}
