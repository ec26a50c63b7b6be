// The private messages for bookmarks, marked blocks, named properties,
// projects and solutions, and the debuggers' windows.
//
// The handlers only pick the document and the operation: the marks and
// properties are the documents' own. A document or view pointer that a
// sender passes is used only when it names a document that is still open
// (or one of its views), so a request about a closed document does nothing.
#include "mainframe/CMainFrame.h"

#include "app/documents/CExpressDocManager.h"
#include "app/documents/OpenDocRegistry.h"
#include "app/shared/CPropertyValue.h"
#include "app/shared/CXBlock.h"
#include "app/shared/CXBookmark.h"
#include "app/shared/CXList.h"
#include "app/shared/CXRange.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/CTheApp.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "app/workspace/CWorkspaceTemplate.h"
#include "editor/document/AuxInfo.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CBookmark.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/SourceDocViews.h"
#include "editor/seams/BreakpointProperties.h"
#include "java/CBreakpointInfo.h"
#include "java/CMSJDebugPanel.h"
#include "java/CXMSJDebug.h"
#include "java/LaunchMsjDebuggee.h"
#include "java/msvm/MsvmConnection.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "projects/CSolutionDoc.h"

#include <memory>
#include <vector>

namespace {

// File/Close Project of the application.
constexpr UINT kCmdCloseProject = 40069;

LPCTSTR Text(UINT_PTR value) { return reinterpret_cast<LPCTSTR>(value); }

// The document a sender named, when it is still open.
CDocument* LiveDocument(UINT_PTR value)
{
    auto* doc = reinterpret_cast<CDocument*>(value);
    return doc && IsRegisteredOpenDocument(doc) ? doc : nullptr;
}

CSourceDoc* LiveSourceDoc(UINT_PTR value) { return dynamic_cast<CSourceDoc*>(LiveDocument(value)); }

// The open source document of a file path, or null (also for a file open in
// another kind of document).
CSourceDoc* OpenSourceDocOfPath(LPCTSTR path)
{
    if (!path || !*path) return nullptr;
    CWinApp* app = AfxGetApp();
    auto* manager = app ? dynamic_cast<CExpressDocManager*>(app->m_pDocManager) : nullptr;
    return manager ? dynamic_cast<CSourceDoc*>(manager->FindOpenDocumentForPath(path)) : nullptr;
}

// The property store a request names: the open project, an open editor
// document, or the document of an open source editor view.
struct PropertyTarget {
    CWorkspaceDoc* project = nullptr;
    CSolutionDoc* solution = nullptr;
    CEditorsDoc* editor = nullptr;
};

PropertyTarget FindPropertyTarget(UINT_PTR value)
{
    PropertyTarget target;
    if (!value) return target;
    if (g_currentSolution && reinterpret_cast<CSolutionDoc*>(value) == g_currentSolution) {
        target.solution = g_currentSolution;
        return target;
    }
    if (g_currentProject && reinterpret_cast<CWorkspaceDoc*>(value) == g_currentProject) {
        target.project = g_currentProject;
        return target;
    }
    if (CDocument* doc = LiveDocument(value)) {
        if (auto* project = dynamic_cast<CWorkspaceDoc*>(doc)) target.project = project;
        else if (auto* solution = dynamic_cast<CSolutionDoc*>(doc)) target.solution = solution;
        else target.editor = dynamic_cast<CEditorsDoc*>(doc);
        return target;
    }
    // A view: found among the views of the open documents.
    CPtrList& documents = DocumentsInTabOrder();
    for (POSITION pos = documents.GetHeadPosition(); pos;) {
        auto* doc = static_cast<CDocument*>(documents.GetNext(pos));
        for (POSITION v = doc->GetFirstViewPosition(); v;) {
            CView* view = doc->GetNextView(v);
            if (reinterpret_cast<UINT_PTR>(view) != value) continue;
            if (dynamic_cast<CSourceEdit*>(view)) target.editor = dynamic_cast<CEditorsDoc*>(doc);
            return target;
        }
    }
    return target;
}

// A bookmark record handed over with the message: the document keeps it
// when it places it; otherwise it goes here.
std::unique_ptr<CBookmark> TakeBookmark(LPARAM lParam)
{
    return std::unique_ptr<CBookmark>(reinterpret_cast<CBookmark*>(lParam));
}

// Opens the file of a bookmark request and finds the mark's line; null
// when the file is no source document or has no such mark.
CSourceDoc* OpenAtBookmark(LPCTSTR path, LPCTSTR name, int& line)
{
    CTheApp* app = TheApp();
    if (!app || !path || !*path || !name) return nullptr;
    auto* doc = dynamic_cast<CSourceDoc*>(app->OpenDocumentFile(path));
    if (!doc) return nullptr;
    line = doc->GetBookmarkLine(name);
    return line < 0 ? nullptr : doc;
}

} // namespace

// --- Bookmarks ----------------------------------------------------------------------------

LRESULT CMainFrame::OnSetBookmark(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CBookmark> bookmark = TakeBookmark(lParam);
    LPCTSTR path = Text(wParam);
    if (!bookmark || !path || !*path) return 0;
    if (CSourceDoc* doc = OpenSourceDocOfPath(path)) {
        if (!doc->PlaceBookmark(bookmark.get())) return 0;
        bookmark.release(); // the document's now
        return 1;
    }
    SetStoredBookmark(bookmark.release(), path);
    return 1;
}

LRESULT CMainFrame::OnRemoveBookmark(WPARAM wParam, LPARAM lParam)
{
    LPCTSTR path = Text(wParam);
    LPCTSTR name = Text(lParam);
    if (!path || !*path || !name) return 0;
    if (CSourceDoc* doc = OpenSourceDocOfPath(path)) doc->RemoveBookmark(name, true);
    else RemoveStoredBookmark(name, path);
    return 0;
}

LRESULT CMainFrame::OnGetBookmark(WPARAM wParam, LPARAM lParam)
{
    LPCTSTR path = Text(wParam);
    auto* bookmark = reinterpret_cast<CBookmark*>(lParam);
    if (!path || !*path || !bookmark) return 0;
    const CString name = bookmark->m_strName;
    if (CSourceDoc* doc = OpenSourceDocOfPath(path)) return doc->GetBookmarkFromMaps(*bookmark, name) ? 1 : 0;
    return GetStoredBookmark(*bookmark, path, name) ? 1 : 0;
}

LRESULT CMainFrame::OnAddBookmark(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CBookmark> bookmark = TakeBookmark(lParam);
    CSourceDoc* doc = LiveSourceDoc(wParam);
    if (doc && bookmark && doc->PlaceBookmark(bookmark.get())) bookmark.release();
    return 0;
}

LRESULT CMainFrame::OnDeleteBookmark(WPARAM wParam, LPARAM lParam)
{
    CSourceDoc* doc = LiveSourceDoc(wParam);
    if (doc && lParam) doc->RemoveBookmark(Text(lParam), true);
    return 0;
}

LRESULT CMainFrame::OnGoToBookmark(WPARAM wParam, LPARAM lParam)
{
    if (g_bShuttingDown) return 0;
    int line = -1;
    CSourceDoc* doc = OpenAtBookmark(Text(wParam), Text(lParam), line);
    if (!doc) return 0;
    GoToLineInView(doc, line + 1, nullptr, FALSE);
    return 1;
}

LRESULT CMainFrame::OnShowProgramCounter(WPARAM wParam, LPARAM lParam)
{
    if (g_bShuttingDown) return 0;
    int line = -1;
    CSourceDoc* doc = OpenAtBookmark(Text(wParam), Text(lParam), line);
    if (!doc) return 0;
    POSITION pos = doc->GetFirstViewPosition();
    auto* view = pos ? dynamic_cast<CSourceEdit*>(doc->GetNextView(pos)) : nullptr;
    if (!view) return 0;
    // The program counter's own mark is the arrow: a mark placed here as
    // well would stay behind when the counter moves to another file or goes.
    // The caret goes to the line's start, where a breakpoint toggled next
    // lands on the stopped line.
    view->GoToPosition(line, 0, true);
    return 1;
}

namespace {

// The ordinary bookmarks of a source document. Neither the two marks of a
// block nor the anchors that split views keep at their top lines are
// bookmarks of the user's.
std::vector<CBookmark*> OrdinaryBookmarks(CSourceDoc* doc)
{
    std::vector<CBookmark*> marks, ordinary;
    doc->CollectPersistentBookmarks(marks);
    for (CBookmark* mark : marks)
        if (mark->m_nKind < 0 && mark->m_nKind != CBookmark::kHiddenAnchor) ordinary.push_back(mark);
    return ordinary;
}

} // namespace

LRESULT CMainFrame::OnGetBookmarkCount(WPARAM, LPARAM lParam)
{
    CSourceDoc* doc = LiveSourceDoc(lParam);
    return doc ? static_cast<LRESULT>(OrdinaryBookmarks(doc).size()) : 0;
}

LRESULT CMainFrame::OnGetBookmarkList(WPARAM, LPARAM lParam)
{
    if (!lParam) return 0;
    // Also for another kind of document: an empty list, the caller's.
    auto* list = new CXList;
    if (CSourceDoc* doc = LiveSourceDoc(lParam))
        for (CBookmark* mark : OrdinaryBookmarks(doc))
            list->AddObject(new CXBookmark(doc->GetPathName(), mark->m_strName, u"", mark->m_nLine), false);
    return reinterpret_cast<LRESULT>(list);
}

// --- Marked blocks ------------------------------------------------------------------------

LRESULT CMainFrame::OnGetBlockCount(WPARAM, LPARAM lParam)
{
    CSourceDoc* doc = LiveSourceDoc(lParam);
    return doc ? doc->GetBlockCount() : 0;
}

LRESULT CMainFrame::OnGetBlockList(WPARAM, LPARAM lParam)
{
    CSourceDoc* doc = LiveSourceDoc(lParam);
    if (!doc) return 0;
    auto* list = new CXList;
    for (INT_PTR i = 0; i < doc->m_blocks.GetSize(); ++i) {
        auto* start = static_cast<CBookmark*>(doc->m_blocks.GetAt(i));
        auto* block = new CXBlock(doc->GetPathName(), start->m_strName, start->m_strPartner);
        // Looking a mark up by name brings its line up to date.
        if (CBookmark* mark = doc->FindBookmarkByName(start->m_strName)) {
            block->m_nStartLine = mark->m_nLine;
            block->m_nStartChar = mark->m_nColumn;
        }
        if (CBookmark* mark = doc->FindBookmarkByName(start->m_strPartner)) {
            block->m_nEndLine = mark->m_nLine;
            block->m_nEndChar = mark->m_nColumn;
        }
        list->AddObject(block, false);
    }
    return reinterpret_cast<LRESULT>(list);
}

LRESULT CMainFrame::OnAddBlock(WPARAM wParam, LPARAM lParam)
{
    CSourceDoc* doc = LiveSourceDoc(wParam);
    const auto* range = reinterpret_cast<const CXRange*>(lParam);
    if (!doc || !range) return 0;
    // The document refuses an end that does not lie after the start and a
    // block crossing another; the sender then places the two marks.
    return doc->CheckNewBlock(range->m_nStartLine, range->m_nStartChar, range->m_nEndLine, range->m_nEndChar);
}

LRESULT CMainFrame::OnRemoveAllBlocks(WPARAM, LPARAM lParam)
{
    if (CSourceDoc* doc = LiveSourceDoc(lParam)) doc->RemoveAllBlocks();
    return 0;
}

// --- Properties ---------------------------------------------------------------------------

LRESULT CMainFrame::OnSetProjectProperty(WPARAM wParam, LPARAM lParam)
{
    auto* request = reinterpret_cast<CPropertyValue*>(lParam);
    if (!request) return 0;
    const PropertyTarget target = FindPropertyTarget(wParam);
    if (target.project) return target.project->SetProperty(*request) ? 1 : 0;
    if (target.solution) return target.solution->SetValue(*request) ? 1 : 0;
    if (target.editor) return target.editor->SetPropertyValue(request->m_name, request->m_value);
    return 0;
}

LRESULT CMainFrame::OnGetProjectProperty(WPARAM wParam, LPARAM lParam)
{
    auto* request = reinterpret_cast<CPropertyValue*>(lParam);
    if (!request) return 0;
    const PropertyTarget target = FindPropertyTarget(wParam);
    // A solution answers the empty name with a map over all its values.
    if (target.solution) return target.solution->GetProperty(*request) ? 1 : 0;
    if (request->m_name.IsEmpty()) return 0;
    if (target.project) return target.project->GetProperty(*request) ? 1 : 0;
    if (target.editor) return target.editor->GetPropertyValue(request->m_name, request->m_value);
    return 0;
}

LRESULT CMainFrame::OnRemoveProjectProperty(WPARAM wParam, LPARAM lParam)
{
    auto* request = reinterpret_cast<CPropertyValue*>(lParam);
    if (!request) return 0;
    const PropertyTarget target = FindPropertyTarget(wParam);
    if (target.project) return target.project->RemoveProperty(*request) ? 1 : 0;
    if (target.solution) return target.solution->RemoveValue(*request) ? 1 : 0;
    if (target.editor) return target.editor->RemovePropertyValue(request->m_name, request->m_value);
    return 0;
}

// --- Projects and solutions ---------------------------------------------------------------

namespace {

void OpenWorkspaceFile(LPCTSTR path)
{
    CTheApp* app = TheApp();
    if (app && app->m_pWorkspaceTemplate && path && *path) app->m_pWorkspaceTemplate->OpenDocumentFile(path, TRUE);
}

} // namespace

LRESULT CMainFrame::OnOpenProject(WPARAM, LPARAM lParam)
{
    if (!g_bShuttingDown) OpenWorkspaceFile(Text(lParam));
    return 0;
}

LRESULT CMainFrame::OnNewProject(WPARAM, LPARAM lParam)
{
    OpenWorkspaceFile(Text(lParam));
    return 0;
}

LRESULT CMainFrame::OnCloseProject(WPARAM, LPARAM)
{
    SendMessage(WM_COMMAND, kCmdCloseProject);
    return 0;
}

LRESULT CMainFrame::OnSaveWorkspace(WPARAM, LPARAM)
{
    if (g_currentProject) g_currentProject->SaveModified();
    return 0;
}

LRESULT CMainFrame::OnOpenSolution(WPARAM wParam, LPARAM lParam) { return OnOpenProject(wParam, lParam); }
LRESULT CMainFrame::OnNewSolution(WPARAM wParam, LPARAM lParam) { return OnNewProject(wParam, lParam); }
LRESULT CMainFrame::OnCloseProject2(WPARAM wParam, LPARAM lParam) { return OnCloseProject(wParam, lParam); }
LRESULT CMainFrame::OnSaveWorkspace2(WPARAM wParam, LPARAM lParam) { return OnSaveWorkspace(wParam, lParam); }

LRESULT CMainFrame::OnPostLoadProject(WPARAM wParam, LPARAM lParam)
{
    if (CTheApp* app = TheApp(); app && lParam) app->LoadProject(reinterpret_cast<LPCTSTR>(lParam));
    ReleasePostedPayload(UM_POST_LOAD_PROJECT, wParam, lParam);
    return 0;
}

// --- Debugging ----------------------------------------------------------------------------

namespace {
// A click on a breakpoint in an editor's margin opens its properties here.
const bool kBreakpointPropertiesHooked = (SetBreakpointPropertiesHandler([](IDispatch* breakpoint) {
                                              return SendToMainFrame(UM_SHOW_BREAKPOINT_PROPERTIES, 0,
                                                                     reinterpret_cast<LPARAM>(breakpoint)) != 0;
                                          }),
                                          true);
} // namespace

LRESULT CMainFrame::OnShowBreakpointProperties(WPARAM, LPARAM lParam)
{
    auto* breakpoint = reinterpret_cast<IDispatch*>(lParam);
    if (!breakpoint) return 0;
    CBreakpointInfo dialog(breakpoint, this);
    dialog.DoModal();
    return 1;
}

LRESULT CMainFrame::OnCreateMsjDebugPanel(WPARAM, LPARAM lParam)
{
    if (g_bShuttingDown || !lParam) return 0;
    auto* panel = new CMSJDebugPanel(reinterpret_cast<CXMSJDebugProcess*>(lParam));
    if (!panel->m_hWnd) {
        delete panel;
        return 0;
    }
    return reinterpret_cast<LRESULT>(panel);
}

// A script's launch request of the Java VM debugger (lParam), or the
// debugged VM's events waiting to be handled.
LRESULT CMainFrame::OnMsjDebugNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam == kMsjDebugEventsWaiting) {
        MsvmConnection::DeliverEvents();
        return 0;
    }
    auto* request = reinterpret_cast<MsjDebugLaunchRequest*>(lParam);
    if (g_bShuttingDown) {
        if (request && request->debugger) request->debugger->ExternalRelease();
        delete request;
        return 0;
    }
    LaunchMsjDebuggee(request);
    return 0;
}
