// The private messages that open, find, activate, save and close documents
// and views for scripts, workers and other windows.
//
// A document or view pointer that comes with a request may name something
// that has gone since the request was made (a posted request, a script that
// kept a pointer): it is used only after it has been found among the open
// documents and their views.
#include "mainframe/CMainFrame.h"

#include "app/documents/CExpressDocManager.h"
#include "app/documents/FileChecks.h"
#include "app/documents/FileFormatChoice.h"
#include "app/documents/OpenDocRegistry.h"
#include "app/layout/COleEditorsDoc.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/SharedUtilities.h"
#include "app/shell/CTheApp.h"
#include "app/shell/GlobalObjects.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "browser/CKernoView.h"
#include "browser/webedit/CWebDoc.h"
#include "browser/webedit/CWebEdit.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/SourceDocViews.h"
#include "mainframe/IAppDocumentOperations.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "mainframe/frames/CPadFrame.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CView.h"
#include "platform/win/commdlg/commdlg.h"

#include <algorithm>
#include <vector>

// Answers the requests that other windows, scripts and workers send to the main frame about
// documents and views. Pointer arguments first pass LiveDocument or LiveView, and only the pointer
// they give back is worked on. The path-opening requests meet in OpenForRequest, which picks the
// call from the road and the shape of the path and hands it to an IAppDocumentOperations, by
// default the one that forwards to the application object. Index lookups, listing and file locks
// walk the registered documents in tab order instead. Auto-save, backup of all documents and the
// script save each hold a flag on the frame while they run, so a nested request of the same kind
// returns at once.
UINT CMainFrame::s_findReplaceMessage = ::RegisterWindowMessage(FINDMSGSTRING);

namespace {

// --- The application object's operations -------------------------------------------

class CTheAppDocumentOperations : public IAppDocumentOperations {
public:
    // A null path and an empty one are treated alike: both lead to NewDefaultDocument.
    // OpenInEditor does the same, while OpenInWebView and OpenDocumentFile pass a blank path on to
    // the application unchanged.
    CDocument* OpenDocumentFileEx(LPCTSTR path, BOOL makeVisible, BOOL activate, int viewState) override
    {
        CTheApp* app = TheApp();
        if (!app) return nullptr;
        if (IsBlank(path)) return NewDefaultDocument(makeVisible, activate, viewState);
        return app->OpenDocumentFileEx(path, makeVisible, activate, viewState);
    }
    CDocument* OpenDocumentByType(LPCTSTR type, BOOL makeVisible, BOOL activate, int viewState) override
    {
        CTheApp* app = TheApp();
        return app ? app->OpenDocumentByType(type, makeVisible, activate, viewState) : nullptr;
    }
    CDocument* OpenInEditor(LPCTSTR path, BOOL makeVisible, BOOL activate, int viewState) override
    {
        CTheApp* app = TheApp();
        if (!app) return nullptr;
        if (IsBlank(path)) return NewDefaultDocument(makeVisible, activate, viewState);
        return app->OpenInEditor(path, makeVisible, activate, viewState);
    }
    CDocument* OpenInEditorByType(LPCTSTR type, BOOL makeVisible, BOOL activate, int viewState) override
    {
        CTheApp* app = TheApp();
        return app ? app->OpenInEditorByType(type, makeVisible, activate, viewState) : nullptr;
    }
    CDocument* OpenInWebView(LPCTSTR path, BOOL makeVisible, BOOL activate, int viewState) override
    {
        CTheApp* app = TheApp();
        return app ? app->OpenInWebView(path, makeVisible, activate, viewState) : nullptr;
    }
    CDocument* OpenInWebViewByType(LPCTSTR type, BOOL makeVisible, BOOL activate, int viewState) override
    {
        CTheApp* app = TheApp();
        return app ? app->OpenInWebViewByType(type, makeVisible, activate, viewState) : nullptr;
    }
    CDocument* OpenDocumentFile(LPCTSTR path) override
    {
        CTheApp* app = TheApp();
        return app ? app->OpenDocumentFile(path) : nullptr;
    }
    CDocument* ShowInInfoView(LPCTSTR url, int target) override
    {
        CTheApp* app = TheApp();
        return app ? app->ShowInInfoView(url, target) : nullptr;
    }
    // The last two numbers are dropped here; only the path and the first option reach the
    // application.
    CDocument* OpenWebBrowser(LPCTSTR path, int option, int, int) override
    {
        CTheApp* app = TheApp();
        return app ? app->OpenWebBrowser(path, option) : nullptr;
    }
    BOOL PromptOpenFileName(LPCTSTR folder, CDocTemplate* pTemplate, LPCTSTR typeName) override
    {
        CTheApp* app = TheApp();
        return app ? app->PromptOpenFileName(folder, pTemplate, typeName) : FALSE;
    }

private:
    static bool IsBlank(LPCTSTR path) { return !path || !*path; }
    // An empty path asks for a new untitled document of the default type:
    // the manager's default extension, else plain text.
    static CDocument* NewDefaultDocument(BOOL makeVisible, BOOL activate, int viewState)
    {
        CTheApp* app = TheApp();
        auto* manager = app ? dynamic_cast<CExpressDocManager*>(app->m_pDocManager) : nullptr;
        if (!manager) return nullptr;
        CString type = manager->GetDefaultTemplate();
        // The stored default may be an extension that no template handles. Asking the manager
        // first keeps such a value from reaching OpenDocumentByType.
        if (!manager->FindTemplateForExtension(type)) type = u".txt";
        return app->OpenDocumentByType(type, makeVisible, activate, viewState);
    }
};

// --- Documents and views ---------------------------------------------------------------

CExpressDocManager* DocManager()
{
    // Gives null when there is no application yet or its manager is of another class, so callers
    // test the result before using it.
    CWinApp* app = AfxGetApp();
    return app ? dynamic_cast<CExpressDocManager*>(app->m_pDocManager) : nullptr;
}

// Every document of every template, the registered ones first.
std::vector<CDocument*> AllDocuments()
{
    std::vector<CDocument*> documents;
    // The registered list is copied first, which fixes the order of the result; the templates then
    // only append what the list lacks.
    CPtrList& open = DocumentsInTabOrder();
    for (POSITION pos = open.GetHeadPosition(); pos;) documents.push_back(static_cast<CDocument*>(open.GetNext(pos)));
    CWinApp* app = AfxGetApp();
    CDocManager* manager = app ? app->m_pDocManager : nullptr;
    if (!manager) return documents;
    for (POSITION t = manager->GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* pTemplate = manager->GetNextDocTemplate(t);
        for (POSITION d = pTemplate ? pTemplate->GetFirstDocPosition() : nullptr; d;) {
            CDocument* document = pTemplate->GetNextDoc(d);
            // A document is normally both in the registered list and in its template, so each one
            // is looked up before it is added. With A, B registered and B, C in a template, the
            // result is A, B, C.
            if (std::find(documents.begin(), documents.end(), document) == documents.end())
                documents.push_back(document);
        }
    }
    return documents;
}

// The document a request names, when it is still open.
CDocument* LiveDocument(const void* wanted)
{
    // The wanted pointer is only compared with live ones, never dereferenced, so asking about a
    // document that was deleted meanwhile does no harm. The pointer returned is the one taken from
    // the list.
    if (!wanted) return nullptr;
    for (CDocument* document : AllDocuments())
        if (document == wanted) return document;
    return nullptr;
}

// The view a request names, when it is still a view of an open document or
// one of the application's editor views.
CView* LiveView(const void* wanted)
{
    if (!wanted) return nullptr;
    for (CDocument* document : AllDocuments())
        for (POSITION pos = document->GetFirstViewPosition(); pos;) {
            CView* view = document->GetNextView(pos);
            if (view == wanted) return view;
        }
    // This second search finds editor views that no open document lists among its own. The cast
    // from void* adjusts nothing, so the list has to hold the addresses of the views as CView
    // pointers.
    if (EditorViewList().Find(const_cast<void*>(wanted))) return static_cast<CView*>(const_cast<void*>(wanted));
    return nullptr;
}

CView* FirstView(CDocument* document)
{
    // Null is accepted and gives null, which lets the handlers chain
    // FirstView(LiveDocument(pointer)) without a test in between.
    POSITION pos = document ? document->GetFirstViewPosition() : nullptr;
    return pos ? document->GetNextView(pos) : nullptr;
}

bool IsVisibleWindow(const CWnd* window)
{
    // False for null and for an object whose window is gone. IsWindowVisible also looks at the
    // parents, so a view that is shown inside a hidden frame counts as hidden.
    return window && ::IsWindow(window->m_hWnd) && ::IsWindowVisible(window->m_hWnd);
}

// The open-document list: the application's documents in opening order.
std::vector<CDocument*> OpenDocumentList()
{
    // Unlike AllDocuments, this leaves out documents that are only in a template. It returns a
    // copy, so callers can loop over it while the registered list changes, but the pointers in the
    // copy are not kept alive by it.
    std::vector<CDocument*> documents;
    CPtrList& open = DocumentsInTabOrder();
    for (POSITION pos = open.GetHeadPosition(); pos;) documents.push_back(static_cast<CDocument*>(open.GetNext(pos)));
    return documents;
}

// Whether the file exists with the read-only attribute.
bool IsReadOnlyFile(const CString& path)
{
    if (path.IsEmpty()) return false;
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the comparison a missing file would
    // pass the read-only test.
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// The frames that show the document.
int FrameCount(CDocument* document)
{
    // Frames are counted, not views: two views in the panes of one frame give 1. A view without a
    // parent frame adds nothing. OnCloseView relies on this to tell closing one window from
    // closing the document.
    std::vector<CFrameWnd*> frames;
    for (POSITION pos = document->GetFirstViewPosition(); pos;) {
        CView* view = document->GetNextView(pos);
        CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
    }
    return static_cast<int>(frames.size());
}

// Whether an editor document refuses to close now (it is loading, saving,
// closing or checking its file).
bool RefusesToClose(CDocument* document)
{
    // Documents of other classes have no busy state here and never refuse; a null document does
    // not refuse either.
    auto* editor = dynamic_cast<CEditorsDoc*>(document);
    return editor && editor->IsBusy();
}

// The file part of a help topic: a compiled-help topic names its file after
// its prefix and up to "::"; any other topic up to its last "#" when that
// "#" follows at least one character.
CString HelpTopicFile(const CString& topic)
{
    constexpr int kPrefixLength = 7;       // "ms-its:"
    constexpr int kFilePrefixLength = 15;  // "ms-its:file:\\\"
    if (topic.Left(kPrefixLength).CompareNoCase(u"ms-its:") != 0) {
        // "page.htm#top" has its hash at 8 and gives "page.htm". "#top" has it at 0 and is
        // returned whole, as is a topic without any hash, where ReverseFind gives -1.
        const int hash = topic.ReverseFind(u'#');
        return hash > 0 ? topic.Left(hash) : topic;
    }
    // The longer prefix must be tested before cutting, since it begins with the shorter one.
    // "ms-its:C:\a.chm::/p.htm" loses 7 characters and then everything from "::" on, leaving
    // "C:\a.chm"; with the file prefix 15 characters go.
    const bool filePrefix = topic.Left(kFilePrefixLength).CompareNoCase(u"ms-its:file:\\\\\\") == 0;
    CString file = topic.Mid(filePrefix ? kFilePrefixLength : kPrefixLength);
    const int pages = file.Find(u"::");
    return pages >= 0 ? file.Left(pages) : file;
}

// Null becomes 0, the answer for "nothing found". The receiver casts the number back, so the
// pointer type passed in is part of the contract; this is why handlers cast to CWnd* or CView*
// before calling it.
template <class T> LRESULT Result(T* object) { return reinterpret_cast<LRESULT>(object); }

} // namespace

IAppDocumentOperations& ApplicationDocumentOperations()
{
    // Built on the first call and kept until the program ends. It holds no state: each operation
    // asks for the application object again, so it can be created before that object exists.
    static CTheAppDocumentOperations operations;
    return operations;
}

IAppDocumentOperations& CMainFrame::DocumentOperations() const
{
    // A set m_pDocumentOperations replaces the application's operations for every request that
    // opens something through this function.
    return m_pDocumentOperations ? *m_pDocumentOperations : ApplicationDocumentOperations();
}

// --- Opening ---------------------------------------------------------------------------

LRESULT CMainFrame::OpenForRequest(OpenRoad road, WPARAM wParam, LPARAM lParam)
{
    if (g_bShuttingDown) return 0;
    OpenDocumentOptions options;
    // What wParam means depends on the road. For the document road it points to an
    // OpenDocumentOptions record, which is copied and may not be null. For the other two it is a
    // plain number that sets both makeVisible and activate, with view state 0.
    if (road == OpenRoad::document) {
        if (!wParam) return 0;
        options = *reinterpret_cast<const OpenDocumentOptions*>(wParam);
    } else {
        options.makeVisible = options.activate = static_cast<int>(wParam);
        options.viewState = 0;
    }
    IAppDocumentOperations& operations = DocumentOperations();
    // The two lambdas hold the choice of operation by road, so the rules below deal only with the
    // path. The web view is the default arm in both.
    const auto plain = [&](LPCTSTR path) -> CDocument* {
        switch (road) {
        case OpenRoad::document:
            return operations.OpenDocumentFileEx(path, options.makeVisible, options.activate, options.viewState);
        case OpenRoad::editor:
            return operations.OpenInEditor(path, options.makeVisible, options.activate, options.viewState);
        default: return operations.OpenInWebView(path, options.makeVisible, options.activate, options.viewState);
        }
    };
    const auto byType = [&](LPCTSTR type) -> CDocument* {
        switch (road) {
        case OpenRoad::document:
            return operations.OpenDocumentByType(type, options.makeVisible, options.activate, options.viewState);
        case OpenRoad::editor:
            return operations.OpenInEditorByType(type, options.makeVisible, options.activate, options.viewState);
        default: return operations.OpenInWebViewByType(type, options.makeVisible, options.activate, options.viewState);
        }
    };

    const CString path = lParam ? reinterpret_cast<LPCTSTR>(lParam) : u"";
    if (path.IsEmpty()) {
        CDocument* document = plain(u"");
        // When the first attempt gives no document, the same request is made once more before null
        // is returned.
        return Result(document ? document : plain(u""));
    }
    // The extension is searched for anywhere in the path, case-sensitively. It is worked out
    // before the test for a leading dot, so a bare ".pxv" is treated as a project and not as a
    // type.
    const bool project = path.Find(u".pxv") >= 0;
    // A leading dot names a type: ".txt" asks for a document of that type. If none results, the
    // same text is tried as a path, which lets a file whose name really starts with a dot open.
    if (path[0] == u'.' && !project) {
        CDocument* document = byType(path);
        return Result(document ? document : plain(path));
    }
    // Projects leave here, before the step that creates missing files, so a project path never
    // makes an empty file. The document road answers 0 for them.
    if (project) return road == OpenRoad::document ? 0 : Result(plain(path));
    if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
        // A file that does not exist yet is made, empty, with its folders.
        CString parent;
        if (GetParentPath(path, parent) && parent != path && !IsExistingFolder(parent)) CreateDirectoryPath(parent);
        // CREATE_NEW fails if the file has appeared since the attribute check, so existing content
        // is never truncated. The handle shares nothing and has to be closed before the path is
        // opened below. If creation fails, the request falls back to a blank path.
        HANDLE file = ::CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return Result(plain(u""));
        ::CloseHandle(file);
        // The path is the key and carries no value. It is noted only for files made here, and
        // before the document is opened.
        g_createdFiles.SetAt(path, nullptr);
    }
    return Result(plain(path));
}

LRESULT CMainFrame::OnOpenDocument(WPARAM wParam, LPARAM lParam)
{
    return OpenForRequest(OpenRoad::document, wParam, lParam);
}

LRESULT CMainFrame::OnOpenEditor(WPARAM wParam, LPARAM lParam)
{
    return OpenForRequest(OpenRoad::editor, wParam, lParam);
}

LRESULT CMainFrame::OnOpenDocumentAlt(WPARAM wParam, LPARAM lParam)
{
    return OpenForRequest(OpenRoad::webView, wParam, lParam);
}

LRESULT CMainFrame::OnNewDocument(WPARAM, LPARAM lParam)
{
    if (!lParam || g_bShuttingDown) return 0;
    return Result(OpenNewDocumentRequest(*reinterpret_cast<const FileFormatChoice*>(lParam)));
}

LRESULT CMainFrame::OnOpenDocumentAtLine(WPARAM wParam, LPARAM lParam)
{
    // The record is this window's from the post on, whatever happens.
    struct Release {
        WPARAM w;
        LPARAM l;
        // Runs on every way out of the handler, the early returns included, and only after the
        // last read of the request, which points into the record being released.
        ~Release() { ReleasePostedPayload(UM_OPEN_DOCUMENT_AT_LINE, w, l); }
    } release{wParam, lParam};
    const auto* request = reinterpret_cast<const DocumentLocationRequest*>(lParam);
    if (g_bShuttingDown || !request || request->path.IsEmpty() || !IsExistingFile(request->path)) return 0;
    CExpressDocManager* manager = DocManager();
    auto* document = dynamic_cast<CSourceDoc*>(manager ? manager->FindOpenDocument(request->path) : nullptr);
    // A document that is open but whose first view is hidden does not count as open; it goes
    // through OpenDocumentFile like a closed one. The same happens when the document found is not
    // a source document.
    const bool wasOpen = document && IsVisibleWindow(FirstView(document));
    if (!wasOpen) {
        document = dynamic_cast<CSourceDoc*>(DocumentOperations().OpenDocumentFile(request->path));
        if (!document) return 0;
    }
    // Three cases in order. If the file was already showing and wParam is set, line -1 is passed
    // and the request's position is ignored. Otherwise a line such as 12 is gone to. A line of -1
    // in the record means its start and end line and column are selected instead.
    if (wasOpen && wParam) GoToLineInView(document, -1, nullptr, TRUE);
    else if (request->line != -1) GoToLineInView(document, request->line, nullptr, TRUE);
    else SelectRangeInView(document, nullptr, request->startLine, request->startColumn, request->endLine,
                           request->endColumn);
    return 0;
}

LRESULT CMainFrame::OnOpenUrl(WPARAM wParam, LPARAM lParam)
{
    // The page in lParam is required even when wParam carries a full target; without it the
    // request is dropped.
    if (g_bShuttingDown || !lParam) return 0;
    // The target is the whole address, the anchor to show included; the
    // page alone is what the sender names without one.
    const auto target = reinterpret_cast<LPCTSTR>(wParam);
    return Result(DocumentOperations().ShowInInfoView(target && *target ? target : reinterpret_cast<LPCTSTR>(lParam), 0));
}

LRESULT CMainFrame::OnShowHtmlHelp(WPARAM wParam, LPARAM lParam)
{
    if (g_bShuttingDown || !lParam) return 0;
    CString topic = reinterpret_cast<LPCTSTR>(lParam);
    // A name starting with "@" is expanded before HelpTopicFile cuts the topic, so the cut and the
    // later navigation both work on the real path.
    if (topic.Left(1) == u"@") topic = ExpandNamedPath(topic, 0);
    const int option = static_cast<int>(wParam);
    CDocument* document = DocumentOperations().OpenWebBrowser(HelpTopicFile(topic), option, option, 0);
    // The page goes to the whole topic, its anchor or compiled page included.
    CView* first = FirstView(LiveDocument(document));
    // The new document is looked up again among the open ones before its view is used, and a null
    // result simply leads to a null view. A view of neither class is not navigated, but the
    // document is still returned.
    if (auto* view = dynamic_cast<CWebEdit*>(first)) view->NavigateTo(topic);
    else if (auto* kerno = dynamic_cast<CKernoView*>(first)) kerno->Navigate(topic);
    return Result(document);
}

LRESULT CMainFrame::OnOpenFileIn(WPARAM wParam, LPARAM lParam)
{
    if (g_bShuttingDown) return 0;
    const CString extension = wParam ? reinterpret_cast<LPCTSTR>(wParam) : u"";
    CDocTemplate* found = nullptr;
    CWinApp* app = AfxGetApp();
    CDocManager* manager = app ? app->m_pDocManager : nullptr;
    // The first template whose filter extension equals the one given, ignoring case, ends the
    // search. Without a match the template stays null, and the prompt still receives the type name
    // from wParam.
    if (!extension.IsEmpty() && manager)
        for (POSITION pos = manager->GetFirstDocTemplatePosition(); pos && !found;) {
            CDocTemplate* pTemplate = manager->GetNextDocTemplate(pos);
            CString filter;
            if (pTemplate && pTemplate->GetDocString(filter, CDocTemplate::filterExt) &&
                filter.CompareNoCase(extension) == 0)
                found = pTemplate;
        }
    return DocumentOperations().PromptOpenFileName(reinterpret_cast<LPCTSTR>(lParam), found,
                                                   wParam ? reinterpret_cast<LPCTSTR>(wParam) : nullptr);
}

LRESULT CMainFrame::OnReloadDocument(WPARAM wParam, LPARAM lParam)
{
    const BOOL force = lParam != 0;
    // Inside more than one modal state a plain reload request is dropped, not postponed. A nonzero
    // lParam forces it through.
    if (!force && g_modalStateCount > 1) return 0;
    auto* wanted = reinterpret_cast<CDocument*>(wParam);
    // Until one of the two searches has found it, the wanted pointer is used for comparison only;
    // the casts further down read the object and so must come after.
    if (!IsRegisteredOpenDocument(wanted)) {
        // A document with embedded items whose file's read-only attribute
        // changed, when it is still open, takes the attribute.
        CWinApp* app = AfxGetApp();
        CDocManager* manager = app ? app->m_pDocManager : nullptr;
        for (POSITION t = manager ? manager->GetFirstDocTemplatePosition() : nullptr; t;) {
            CDocTemplate* docTemplate = manager->GetNextDocTemplate(t);
            for (POSITION d = docTemplate ? docTemplate->GetFirstDocPosition() : nullptr; d;)
                if (docTemplate->GetNextDoc(d) == wanted) {
                    if (auto* ole = dynamic_cast<COleEditorsDoc*>(wanted)) ole->TakeReadOnlyAttribute();
                    return 0;
                }
        }
        return 0;
    }
    // Only source documents check their file here; for any other registered document the request
    // does nothing.
    if (auto* source = dynamic_cast<CSourceDoc*>(wanted)) source->CheckOutsideChange(force);
    return 0;
}

// --- Closing -----------------------------------------------------------------------------

LRESULT CMainFrame::OnCloseView(WPARAM wParam, LPARAM lParam)
{
    // The signal is posted, so it is handled after this handler has returned. It accompanies the
    // endings that go through this lambda; a refusal (0) and the closing of one frame among
    // several (1) return without it.
    const auto done = [this] {
        PostMessage(UM_SIGNAL_EVENT);
        return 1;
    };
    CView* view = nullptr;
    if (lParam) {
        view = LiveView(reinterpret_cast<void*>(lParam));
    } else if (CMDIChildWnd* child = MDIGetActive()) {
        view = child->GetActiveView();
    }
    // A view that has already gone counts as closed, and so does a request with no active child:
    // the sender gets the normal finish.
    if (!view || !::IsWindow(view->m_hWnd)) return done();
    CFrameWnd* frame = view->GetParentFrame();
    // Child frames: an editor frame the request leaves open takes its close box back.
    const CPadFrame::CloseAnswer closeAnswer(frame);
    // A frame with pages answers for all of them; a frame without pages
    // answers nothing, and then its view answers for itself.
    BOOL changes = frame ? static_cast<BOOL>(frame->SendMessage(UM_EDITOR_IS_MODIFIED)) : FALSE;
    if (!changes) changes = static_cast<BOOL>(view->SendMessage(UM_EDITOR_IS_MODIFIED));
    // Child frames: a frame with pages is closed as its first page's view.
    if (frame)
        if (auto first = reinterpret_cast<HWND>(frame->SendMessage(UM_PADFRAME_GET_FIRST_VIEW)))
            if (CView* page = LiveView(CWnd::FromHandlePermanent(first))) view = page;
    // Read after the switch to the first page, so this is that page's document. The changes value
    // was gathered before the switch and still speaks for the whole frame.
    CDocument* document = view->GetDocument();
    if (!document) return done();
    if (RefusesToClose(document)) return 0;
    // With a second frame on the same document only this frame goes. The document stays open in
    // the other one, so nothing is asked or saved.
    if (FrameCount(document) > 1) {
        // Child frames: an editor frame leaves the window tabs first and closes
        // at once, without a close request of its own.
        if (frame) frame->SendMessage(dynamic_cast<CPadFrame*>(frame) ? UM_PADFRAME_UNDOCK : WM_CLOSE);
        return 1;
    }
    // The low word asks for saving, the high word for a question first. 0x00010001 asks the user,
    // 0x00000001 saves without asking, and a low word of 0 closes without saving whatever the high
    // word says.
    const bool ask = LOWORD(wParam) && HIWORD(wParam);
    const bool save = LOWORD(wParam) && !HIWORD(wParam);
    if (ask && changes) {
        // The changes may have been reported by the frame or the view while the document's own
        // flag is clear. SaveModified asks nothing for an unmodified document, so the flag is set
        // first. A false answer, such as Cancel, leaves everything open.
        document->SetModifiedFlag(TRUE);
        if (!document->SaveModified()) return 0;
    } else if (save && changes) {
        if (auto* source = dynamic_cast<CSourceDoc*>(document)) source->AfterSave(FALSE, TRUE);
        else document->DoSave(document->GetPathName());
    }
    // The save step can leave a source document busy again. It is then not closed here, and the
    // request still ends with the signal and 1.
    if (dynamic_cast<CSourceDoc*>(document) && RefusesToClose(document)) return done();
    // A visible frame in the background is hidden before it is taken down. The flags keep its
    // place, size and order and activate nothing, so the active child stays as it is.
    if (frame && ::IsWindowVisible(frame->m_hWnd) && frame != MDIGetActive())
        frame->SetWindowPos(nullptr, 0, 0, 0, 0,
                            SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    // Child frames: the frame's later pages and their second documents go first.
    if (frame && ::IsWindow(frame->m_hWnd)) frame->SendMessage(UM_PADFRAME_SAVE_TABS);
    // In MFC this closes the document's frames and normally deletes the document itself, so
    // neither the document nor the view may be used after this call.
    document->OnCloseDocument();
    return done();
}

// --- Finding editors and views -----------------------------------------------------------

LRESULT CMainFrame::OnGetFindTarget(WPARAM, LPARAM)
{
    // The output area is no editor yet: find acts on the active child's
    // editor. A window of pages has its source page for that editor, whichever
    // page (the designer, a preview) is in front.
    if (auto* pad = dynamic_cast<CPadFrame*>(MDIGetActive()); pad && pad->HasPages()) {
        COXTabViewContainer& pages = pad->GetTabContainer();
        // The first page in tab order that is a source editor with a living window wins. If no
        // page qualifies, the search goes on to the active source editor below.
        for (int i = 0; i < pages.GetPageCount(); ++i)
            if (auto* source = dynamic_cast<CSourceEdit*>(pages.GetPageWnd(i)); source && ::IsWindow(source->m_hWnd))
                return Result(static_cast<CWnd*>(source));
    }
    return Result(static_cast<CWnd*>(GetActiveSourceEdit()));
}

LRESULT CMainFrame::OnFindReplace(WPARAM wParam, LPARAM lParam)
{
    auto* request = reinterpret_cast<FINDREPLACE*>(lParam);
    // FR_DIALOGTERM only announces that the find dialog is closing, so it is not passed on as a
    // search.
    if (!request || (request->Flags & FR_DIALOGTERM)) return 0;
    auto* target = reinterpret_cast<CWnd*>(SendMessage(UM_GET_FIND_TARGET));
    if (!target || !::IsWindow(target->m_hWnd)) return 0;
    // The caller's own structure is changed: the editor becomes the owner before the message goes
    // on. The message number is the one registered for FINDMSGSTRING, so the editor receives it
    // just as it would from the common dialog.
    request->hwndOwner = target->m_hWnd;
    return target->SendMessage(s_findReplaceMessage, wParam, lParam);
}

LRESULT CMainFrame::OnGetEditor(WPARAM wParam, LPARAM lParam)
{
    const auto index = static_cast<int>(lParam);
    if (index < 0) return 0;
    // Only visible views use up an index. With A visible, B hidden and C visible, index 1 gives C
    // and index 2 gives 0. A nonzero wParam counts source editors in z-order; otherwise editor
    // documents are counted in opening order.
    int count = 0;
    if (wParam) {
        // The child windows in z-order: the active one first.
        for (HWND child = m_hWndMDIClient ? ::GetWindow(m_hWndMDIClient, GW_CHILD) : nullptr; child;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            // FromHandlePermanent makes no temporary wrapper: a child window without a lasting MFC
            // object gives null and is passed over.
            auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(child));
            auto* view = frame ? dynamic_cast<CSourceEdit*>(frame->GetActiveView()) : nullptr;
            if (!IsVisibleWindow(view)) continue;
            if (count++ == index) return Result(static_cast<CWnd*>(view));
        }
        return 0;
    }
    for (CDocument* document : OpenDocumentList()) {
        if (!dynamic_cast<CEditorsDoc*>(document)) continue;
        CView* view = FirstView(document);
        if (!IsVisibleWindow(view)) continue;
        if (count++ == index) return Result(static_cast<CWnd*>(view));
    }
    return 0;
}

// Returns a window handle, not a CWnd pointer as the handlers around it do. GetFocus sees only the
// calling thread's windows, so it is 0 while another program has the focus.
LRESULT CMainFrame::OnGetFocusWindow(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(::GetFocus()); }

LRESULT CMainFrame::OnActivateEditor(WPARAM, LPARAM lParam)
{
    CView* view = LiveView(reinterpret_cast<void*>(lParam));
    if (!IsVisibleWindow(view)) return 0;
    HWND focus = ::GetFocus();
    // Nothing is repeated for an editor that has the focus and was also the last one activated;
    // without this test each request would send the notification and focus messages again.
    if (focus == view->m_hWnd && m_hLastActivatedEditor == view->m_hWnd) return 0;
    m_hLastActivatedEditor = view->m_hWnd;
    // With no focus window in this thread the activation stops here, but the view has already been
    // recorded as the last one activated.
    if (!focus) return 0;
    CFrameWnd* frame = view->GetParentFrame();
    // The view has the focus but another was recorded last. Sending WM_SETFOCUS runs its focus
    // handling again without moving any window.
    if (focus == view->m_hWnd) {
        view->SendMessage(WM_SETFOCUS);
        return 0;
    }
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) {
        if (child->IsIconic()) child->MDIRestore();
        // The child comes to the front without the others repainting twice.
        HWND client = BeginMdiRedrawFreeze(child);
        child->MDIActivate();
        EndMdiRedrawFreeze(child, client, TRUE);
    }
    // Windows sends WM_ACTIVATE to top-level windows, so these child windows get the pair by hand:
    // the old focus window is told it is inactive before the view is told it is active.
    if (::IsWindow(focus)) ::SendMessage(focus, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(view->m_hWnd));
    view->SendMessage(WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(focus));
    if (frame && ::IsWindow(view->m_hWnd)) frame->SetActiveView(view);
    // The messages above run other code, which may have destroyed the view or already given it the
    // focus, so both are tested again.
    if (::IsWindow(view->m_hWnd) && ::GetFocus() != view->m_hWnd) view->SetFocus();
    if (auto* editor = dynamic_cast<CEditorsView*>(view))
        PostNotificationDispatch(editor->GetAutomationDispatch(FALSE), u"editor.activated");
    return 0;
}

LRESULT CMainFrame::OnGetFirstView(WPARAM, LPARAM lParam)
{
    return Result(FirstView(LiveDocument(reinterpret_cast<void*>(lParam))));
}

LRESULT CMainFrame::OnGetSourceView(WPARAM, LPARAM lParam)
{
    CView* view = FirstView(LiveDocument(reinterpret_cast<void*>(lParam)));
    // Only the first view is looked at: if it is not a source editor the answer is 0, even when a
    // later view is one. The cast back to CView* fixes the pointer type the receiver gets.
    // OnGetWebView follows the same pattern.
    return Result(static_cast<CView*>(dynamic_cast<CSourceEdit*>(view)));
}

LRESULT CMainFrame::OnGetWebView(WPARAM, LPARAM lParam)
{
    CView* view = FirstView(LiveDocument(reinterpret_cast<void*>(lParam)));
    return Result(static_cast<CView*>(dynamic_cast<CWebEdit*>(view)));
}

LRESULT CMainFrame::OnGetActiveDocument(WPARAM, LPARAM)
{
    CMDIChildWnd* child = MDIGetActive();
    CView* view = child ? child->GetActiveView() : nullptr;
    return Result(view ? view->GetDocument() : nullptr);
}

LRESULT CMainFrame::OnGetActiveViewOfKind(WPARAM, LPARAM lParam)
{
    CMDIChildWnd* child = MDIGetActive();
    CView* view = child ? child->GetActiveView() : nullptr;
    if (!view) return 0;
    const CString mask = lParam ? reinterpret_cast<LPCTSTR>(lParam) : u"";
    // An empty mask accepts whatever view is active, even one without a document. Any other mask
    // is matched against the extension of the document's path, not its whole name.
    if (mask.IsEmpty()) return Result(view);
    CDocument* document = view->GetDocument();
    CString extension;
    if (!document || !GetExtensionPart(document->GetPathName(), extension)) return 0;
    return MatchWildcard(extension, mask, false) ? Result(view) : 0;
}

LRESULT CMainFrame::OnFindOpenDocument(WPARAM, LPARAM lParam)
{
    const auto path = reinterpret_cast<LPCTSTR>(lParam);
    CExpressDocManager* manager = DocManager();
    return path && *path && manager ? Result(manager->FindOpenDocument(path)) : 0;
}

LRESULT CMainFrame::OnGetDocumentPathAt(WPARAM wParam, LPARAM lParam)
{
    auto* out = reinterpret_cast<CString*>(wParam);
    const auto index = static_cast<int>(lParam);
    if (!out || index < 0) return 0;
    int count = 0;
    for (CDocument* document : OpenDocumentList()) {
        if (!IsVisibleWindow(FirstView(document))) continue;
        // The count rises for each visible document, matching or not. The caller's string is
        // written only on a match and keeps its old text when the answer is 0.
        if (count++ != index) continue;
        *out = document->GetPathName();
        return Result(document);
    }
    return 0;
}

LRESULT CMainFrame::OnGetOpenDocument(WPARAM wParam, LPARAM lParam)
{
    auto* out = reinterpret_cast<CString*>(wParam);
    const auto index = static_cast<int>(lParam);
    if (!out || index < 0) return 0;
    // The whole list is kept because its full size, with hidden and aliased documents included,
    // decides the final answer. With three documents of which one qualifies, index 0 gives its
    // view, 1 and 2 give -1, and 3 gives 0.
    const std::vector<CDocument*> documents = OpenDocumentList();
    int count = 0;
    for (CDocument* document : documents) {
        // Documents with an alias are the program's own, not the user's files.
        auto* editor = dynamic_cast<CEditorsDoc*>(document);
        if (editor && !editor->m_strAlias.IsEmpty()) continue;
        CView* view = FirstView(document);
        if (!IsVisibleWindow(view)) continue;
        if (count++ != index) continue;
        *out = document->GetPathName();
        return Result(view);
    }
    // An index among the open documents whose window is hidden: -1.
    return index < static_cast<int>(documents.size()) ? -1 : 0;
}

LRESULT CMainFrame::OnListOpenDocuments(WPARAM, LPARAM lParam)
{
    auto* list = reinterpret_cast<CPtrList*>(lParam);
    if (!list) return 0;
    for (CDocument* document : OpenDocumentList()) {
        if (!IsVisibleWindow(FirstView(document))) continue;
        // Each entry is allocated here and handed over with the list; this handler does not free
        // it, so the entries belong to whoever supplied the list. The template pointer inside is
        // only borrowed.
        auto* entry = new OpenDocumentEntry;
        entry->path = document->GetPathName();
        if (auto* editor = dynamic_cast<CEditorsDoc*>(document)) entry->alias = editor->m_strAlias;
        entry->pTemplate = document->GetDocTemplate();
        list->AddTail(entry);
    }
    return 0;
}

// --- Saving --------------------------------------------------------------------------------

LRESULT CMainFrame::OnSaveDocument(WPARAM wParam, LPARAM lParam)
{
    CView* view = LiveView(reinterpret_cast<void*>(lParam));
    // A view that has lost its window is treated as no view at all, and the document named by
    // wParam is used instead.
    if (view && !::IsWindow(view->m_hWnd)) view = nullptr;
    CDocument* document = view ? view->GetDocument() : LiveDocument(reinterpret_cast<void*>(wParam));
    if (!document || IsReadOnlyFile(document->GetPathName())) return 0;
    BOOL saved = FALSE;
    // Editor documents can be saved through either parameter. Web documents and those with
    // embedded items are saved only when a view was named.
    if (auto* editor = dynamic_cast<CEditorsDoc*>(document)) saved = editor->AfterSave(FALSE, TRUE);
    else if (!view) return 0;
    else if (auto* web = dynamic_cast<CWebDoc*>(document)) saved = web->SaveDocument(FALSE, TRUE);
    else if (auto* ole = dynamic_cast<COleEditorsDoc*>(document)) saved = ole->DoFileSave();
    // Only a request through a view learns whether the file was written.
    return view ? saved : 0;
}

LRESULT CMainFrame::OnBackupEditor(WPARAM wParam, LPARAM lParam)
{
    const auto target = reinterpret_cast<LPCTSTR>(wParam);
    CView* view = LiveView(reinterpret_cast<void*>(lParam));
    CDocument* document = view && ::IsWindow(view->m_hWnd) ? view->GetDocument() : nullptr;
    // The answer is 1 whether or not anything was backed up, so the sender learns nothing about
    // the outcome. A document whose own file is read-only is passed over.
    if (!document || !target || !*target || IsReadOnlyFile(document->GetPathName())) return 1;
    if (auto* editor = dynamic_cast<CEditorsDoc*>(document)) editor->PrepareUntitled(target);
    else if (auto* ole = dynamic_cast<COleEditorsDoc*>(document)) ole->BackUpTo(target);
    return 1;
}

LRESULT CMainFrame::OnAutoSave(WPARAM wParam, LPARAM lParam)
{
    // A request that arrives while a save is still running is answered 1 without starting a second
    // pass over the same documents.
    if (m_bAutoSaving) return 1;
    m_bAutoSaving = true;
    if (CExpressDocManager* manager = DocManager()) manager->SaveAllDocuments(wParam != 0, lParam != 0);
    m_bAutoSaving = false;
    return 1;
}

LRESULT CMainFrame::OnBackupAll(WPARAM, LPARAM lParam)
{
    const auto folder = reinterpret_cast<LPCTSTR>(lParam);
    // This flag is separate from the auto-save one, so a backup can start while an auto-save is
    // running; only a second backup is turned away. Without a folder nothing is copied.
    if (m_bBackingUpAll || !folder || !*folder) return 1;
    m_bBackingUpAll = true;
    if (CExpressDocManager* manager = DocManager()) manager->ShadowCopyDocuments(folder);
    m_bBackingUpAll = false;
    return 1;
}

LRESULT CMainFrame::OnUpdateAllViews(WPARAM, LPARAM)
{
    // What happens here is a save: each editor document of the script template goes through
    // AfterSave. The flag stops a save that leads back to this message from starting the loop
    // again.
    if (m_bUpdatingAllViews) return 1;
    CTheApp* app = TheApp();
    CDocTemplate* scripts = app ? static_cast<CDocTemplate*>(app->m_pScriptTemplate) : nullptr;
    if (!scripts) return 1;
    m_bUpdatingAllViews = true;
    // A save may close documents of the list: it is taken first.
    std::vector<CDocument*> documents;
    for (POSITION pos = scripts->GetFirstDocPosition(); pos;) documents.push_back(scripts->GetNextDoc(pos));
    // Each pointer is looked up again just before use, since an earlier save in this loop may have
    // closed its document; a closed one gives null and is skipped.
    for (CDocument* document : documents)
        if (auto* editor = dynamic_cast<CEditorsDoc*>(LiveDocument(document))) editor->AfterSave(FALSE, TRUE);
    m_bUpdatingAllViews = false;
    return 1;
}

LRESULT CMainFrame::OnRenameDocument(WPARAM wParam, LPARAM lParam)
{
    const auto name = reinterpret_cast<LPCTSTR>(wParam);
    CView* view = LiveView(reinterpret_cast<void*>(lParam));
    CDocument* document = view ? view->GetDocument() : nullptr;
    if (!document || !name || !*name) return 0;
    // The file moves to its new name; the document follows it.
    const CString old = document->GetPathName();
    // The file is moved first, so a failed move leaves the document with its old path. MoveFile
    // fails when the new name already exists. A document with no file on disk skips the move and
    // only takes the name.
    if (IsExistingFile(old) && !::MoveFile(old, name)) return 0;
    document->SetPathName(name, TRUE);
    return 1;
}

LRESULT CMainFrame::OnSetDocumentTitle(WPARAM wParam, LPARAM lParam)
{
    const auto title = reinterpret_cast<LPCTSTR>(wParam);
    // Here lParam names a document, not a view as in OnRenameDocument. Only the title changes;
    // path and file stay as they are.
    CDocument* document = LiveDocument(reinterpret_cast<void*>(lParam));
    if (document && title && *title) document->SetTitle(title);
    return 0;
}

LRESULT CMainFrame::OnRefreshView(WPARAM, LPARAM lParam)
{
    if (auto* editor = dynamic_cast<CSourceEdit*>(LiveView(reinterpret_cast<void*>(lParam))))
        if (::IsWindow(editor->m_hWnd)) editor->RefreshAll();
    return 0;
}

// --- File locks ------------------------------------------------------------------------

LRESULT CMainFrame::OnReleaseFileLocks(WPARAM, LPARAM)
{
    if (!g_bLockOpenFiles) return 0;
    // Unlocking goes to every registered editor document, without the conditions
    // OnAcquireFileLocks applies. Both do nothing while the global setting is off.
    for (CDocument* document : OpenDocumentList())
        if (auto* editor = dynamic_cast<CEditorsDoc*>(document)) editor->UnlockFile();
    return 0;
}

LRESULT CMainFrame::OnAcquireFileLocks(WPARAM, LPARAM)
{
    if (!g_bLockOpenFiles) return 0;
    for (CDocument* document : OpenDocumentList()) {
        auto* editor = dynamic_cast<CEditorsDoc*>(document);
        if (!editor) continue;
        auto* pTemplate = dynamic_cast<CEditorMultiDocTemplate*>(editor->GetDocTemplate());
        // A lock is taken again in three cases: the document has a kept file, it has no template,
        // or its template is an editor template with locking switched on. A template of another
        // class gives no lock unless there is a kept file.
        if (editor->m_pKeptFile || !editor->GetDocTemplate() || (pTemplate && pTemplate->m_bLockOpenFiles))
            editor->LockFile();
    }
    return 0;
}
