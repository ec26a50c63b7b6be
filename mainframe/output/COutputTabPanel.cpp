/*
 * Builds the output panel and looks after its tabs until they close. OnCreate makes the tab
 * container and the fixed tabs; later tabs are asked for by window messages, and GetTab finds or
 * makes them. Both ways end in CreateTab, which pairs a document with an editor and loads its
 * file, while the caller inserts the page. Editors that want a separate window before the main
 * window exists wait in a queue that PostNewWindowCommands empties. CloseAllTabs undoes all this,
 * and OnDestroy runs it if pages are left.
 */
#include "mainframe/output/COutputTabPanel.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
#include "app/shell/CTheApp.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/lines/CLinesPromotedList.h"
#include "mainframe/output/COutput3.h"
#include "mainframe/output/COutputDoc.h"
#include "mainframe/output/COutputEditTabPanel.h"
#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/winuser.h"

#include <string_view>

IMPLEMENT_DYNAMIC(COutputTabPanel, COXSizeControlBar)

BEGIN_MESSAGE_MAP(COutputTabPanel, COXSizeControlBar)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(UM_GET_OUTPUT_TAB, OnGetOutputTab)
    ON_MESSAGE(UM_SHOW_OUTPUT_TAB, OnShowOutputTab)
    ON_MESSAGE(UM_GET_NOTE_TAB, OnGetNoteTab)
END_MESSAGE_MAP()

COutputTabPanel* g_pOutputTabPanel = nullptr;
int g_bShowHiddenOutputInStatusBar = 1;

namespace {

// The title serves as caption, as lookup name in GetTab and as file name; the id becomes the
// editor's control id. OnCreate ties the Results writer to id 1, so that id must stay with
// "Results".
struct FixedTab {
    LPCTSTR title;
    UINT id;
};
constexpr FixedTab kFixedTabs[] = {
    {u"Results", 1}, {u"Build", 2}, {u"Debug", 3}, {u"Find In Files 1", 4}, {u"Find In Files 2", 5},
    {u"Find In Files 3", 6}, {u"Find In Files 4", 7},
};

// The tab file of a name; empty while there is no data folder, so that no
// file is ever written outside it.
CString TabFilePath(LPCTSTR folder, LPCTSTR name)
{
    if (g_dataPath.IsEmpty()) return CString();
    return g_dataPath + u"/" + folder + u"/" + name + u".output";
}

// The profile key of a tab file: its name after the folders.
CString FileNameOf(const CString& path)
{
    CString name;
    return GetFileNamePart(path, name) ? name : CString();
}

CDocument* DocumentOf(CWnd* wnd)
{
    // A null window or one that is not a view gives null, so callers may pass a page without
    // checking it.
    auto* view = dynamic_cast<CView*>(wnd);
    return view ? view->GetDocument() : nullptr;
}

} // namespace

COutputTabPanel::COutputTabPanel() : COXSizeControlBar(0x0210) { g_pOutputTabPanel = this; }

COutputTabPanel::~COutputTabPanel()
{
    // A newer panel may have taken the pointer over, and then it must stay.
    if (g_pOutputTabPanel == this) g_pOutputTabPanel = nullptr;
}

bool COutputTabPanel::IsValidTabName(LPCTSTR name)
{
    if (!name || !*name) return false;
    const std::u16string_view n(name);
    // Two dots are refused anywhere, so "a..b" fails too, while "a.b" passes.
    if (n.find(u"..") != std::u16string_view::npos) return false;
    for (char16_t c : n)
        if (c == u'/' || c == u'\\' || c == u':' || c < 0x20 || c == 0x7F) return false;
    return true;
}

BOOL COutputTabPanel::Create(CWnd* parent, UINT id)
{
    if (!parent || !parent->m_hWnd) return FALSE;
    static LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS);
    CRect rect;
    parent->GetClientRect(&rect);
    // The bar takes the bottom quarter, but at least 60 pixels. A client height of 800 gives top
    // 600 and height 200; a height of 100 gives top 75 and 25 pixels, raised to 60, which reaches
    // past the parent's bottom edge.
    rect.top += (rect.bottom - rect.top) * 3 / 4;
    rect.bottom = rect.top + std::max<int>(rect.Height(), 60);
    constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
    return COXSizeControlBar::Create(cls, u"", kStyle, rect, parent, id);
}

int COutputTabPanel::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CControlBar::OnCreate(lpcs) == -1) return -1;
    m_dwSizeBarStyle = (m_dwSizeBarStyle | 0x188) & ~0x200u;
    CRect client;
    GetClientRect(&client);
    if (!m_container.CreateContainer(this, client.left, client.top, client.right, client.bottom, WS_CHILD | WS_VISIBLE,
                                     kContainerId))
        return -1;
    const CRect pageRect = m_container.GetPageRect();
    // The container gives each page it activates the focus; the first pages
    // do not take it while the main window is still being made (a disabled
    // container refuses it to its pages).
    m_container.EnableWindow(FALSE);
    for (const FixedTab& tab : kFixedTabs) {
        COutputEditTabPanel* edit =
            CreateOutputTab(&m_container, pageRect, TabFilePath(u"Output", tab.title), tab.id);
        // One failed tab refuses the whole panel, as -1 makes the window creation fail.
        if (!edit) return -1;
        if (tab.id == 1) {
            // An earlier writer is deleted before the new one is bound to this panel's Results
            // editor; deleting null does nothing.
            delete g_pOutputWriter;
            g_pOutputWriter = new COutput3(edit);
        }
        m_container.InsertPage(m_container.GetPageCount(), edit, tab.title);
    }
    if (!g_dataPath.IsEmpty()) CreateDirectoryPath(g_dataPath + u"/Notes");
    // The row of tabs starts wide enough for all of them (the container's
    // own default shows the first few and leaves the rest of a wide panel to
    // its scroll bar); a width the user gave it is read from the profile later.
    const CRect lastTab = m_container.GetTabRect(m_container.GetPageCount() - 1);
    // A last tab ending at 420 in an area 300 wide widens the area to 421. An area that is already
    // wide enough is left alone.
    if (lastTab.right > m_container.GetTabButtonsAreaWidth()) m_container.SetTabButtonsAreaWidth(lastTab.right + 1);
    m_container.SetActivePageIndex(0);
    m_container.EnableWindow(TRUE);
    return 0;
}

// Returns an editor that is not yet a page: the caller must insert it into the container. Null
// means that no editor window came about. An empty path gives a tab without a file.
COutputEditTabPanel* COutputTabPanel::CreateTab(COXTabViewContainer* container, const CRect& rect, LPCTSTR path,
                                                UINT id, int note)
{
    if (!container || !container->m_hWnd) return nullptr;
    auto* doc = new COutputTabDoc(note);
    // Must come before the path and the text are set, because it resets the document to an empty
    // one.
    doc->OnNewDocument();
    // The tab documents belong to the output type (Window/New Window makes
    // their frames with it) but stay out of its list of open documents:
    // closing and saving them is the panel's own business (CloseAllTabs),
    // and no document-close script should hear of them.
    if (CTheApp* app = TheApp()) doc->m_pDocTemplate = app->m_pOutputTemplate;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(COutputEditTabPanel);
    // The view attaches itself to this document while its window is being created.
    ctx.m_pCurrentDoc = doc;
    auto* edit = new COutputEditTabPanel;
    edit->SetContainer(container);
    if (!edit->Create(nullptr, u"", WS_CHILD, rect, container, id, &ctx)) {
        // A view whose window never came is not deleted by the window's end.
        if (!doc->GetFirstViewPosition()) delete doc;
        return nullptr;
    }
    const CString file = path ? path : u"";
    if (!file.IsEmpty()) {
        // SetPathName comes first because it can set a title of its own, which the bare file name
        // then replaces. Loading comes last, when the path is known.
        doc->SetPathName(file);
        CString title, extension;
        if (SplitFileName(file, title, extension)) doc->SetTitle(title);
        doc->LoadTabFile();
    }
    // A frame would normally send this first update, but a tab page has none of its own. It
    // follows the loading so that the view starts from the loaded text.
    edit->OnInitialUpdate();
    const CString key = FileNameOf(file);
    // A value stored under the file's name asks for a separate window. The command is posted, not
    // sent, so the caller can insert the page before it runs.
    if (!key.IsEmpty() && AfxGetApp() && !AfxGetApp()->GetProfileString(u"Output", key, u"").IsEmpty()) {
        if (GetMainFrameWindow()) edit->PostMessage(WM_COMMAND, kCmdNewWindow, 0);
        else m_pendingNewWindows.AddTail(edit);
    }
    return edit;
}

COutputEditTabPanel* COutputTabPanel::CreateOutputTab(COXTabViewContainer* container, const CRect& rect,
                                                      LPCTSTR path, UINT id)
{
    return CreateTab(container, rect, path, id, 0);
}

COutputEditTabPanel* COutputTabPanel::CreateNoteTab(COXTabViewContainer* container, const CRect& rect, LPCTSTR path,
                                                    UINT id)
{
    return CreateTab(container, rect, path, id, 1);
}

// The result is the editor's pointer, or 0 for a refused name or a failed creation.
LRESULT COutputTabPanel::GetTab(LPCTSTR name, bool note)
{
    if (!name) return 0;
    // Tested before the lookup and for output tabs only; for a note tab, "$Active" is a name like
    // others.
    if (!note && CString(name).CompareNoCase(u"$Active") == 0)
        return reinterpret_cast<LRESULT>(GetActiveTabView());
    if (!IsValidTabName(name)) return 0;
    // Output and note tabs share one set of titles, compared without regard to case: asking for an
    // output tab by a note's title returns the note.
    for (int i = 0; i < m_container.GetPageCount(); ++i) {
        if (m_container.GetPageTitle(i).CompareNoCase(name) != 0) continue;
        if (CWnd* page = m_container.GetPageWnd(i)) return reinterpret_cast<LRESULT>(page);
        break;
    }
    // With the seven fixed tabs in place, the first named tab gets id 8.
    const UINT id = static_cast<UINT>(m_container.GetPageCount()) + 1;
    const CString path = TabFilePath(note ? u"Notes" : u"Output", name);
    COutputEditTabPanel* edit = note ? CreateNoteTab(&m_container, m_container.GetPageRect(), path, id)
                                     : CreateOutputTab(&m_container, m_container.GetPageRect(), path, id);
    if (!edit) return 0;
    // Inserted without activation, so new output does not switch the tab the user is reading. The
    // name becomes the title that the next request finds.
    m_container.InsertPageInactive(m_container.GetPageCount(), edit, name);
    return reinterpret_cast<LRESULT>(edit);
}

// The name travels as a bare pointer, so the sender has to keep the string alive until the answer:
// send this message, do not post it.
LRESULT COutputTabPanel::OnGetOutputTab(WPARAM, LPARAM lParam) { return GetTab(reinterpret_cast<LPCTSTR>(lParam), false); }

LRESULT COutputTabPanel::OnGetNoteTab(WPARAM, LPARAM lParam) { return GetTab(reinterpret_cast<LPCTSTR>(lParam), true); }

// A nonzero wParam asks for the focus; lParam is the editor, or 0 for the active page.
LRESULT COutputTabPanel::OnShowOutputTab(WPARAM wParam, LPARAM lParam)
{
    const bool focus = wParam != 0;
    if (!lParam) {
        if (CWnd* active = GetActiveTabView(); active && focus) active->SetFocus();
        return 0;
    }
    // Only known editors are touched: a page of this panel or an editor view.
    auto* editor = reinterpret_cast<CWnd*>(lParam);
    int index = -1;
    for (int i = 0; i < m_container.GetPageCount(); ++i)
        if (m_container.GetPageWnd(i) == editor) index = i;
    if (index >= 0 && index != m_container.GetActivePageIndex()) {
        // Activating a page moves the focus into it. Unless the caller wanted that, the focus goes
        // back to the window that had it, provided that window still exists.
        const HWND had = ::GetFocus();
        m_container.SetActivePageIndex(index);
        if (had && !focus && ::IsWindow(had)) ::SetFocus(had);
        return 0;
    }
    // Up to here the pointer has only been compared, not followed, so a stale one found in neither
    // place does no harm.
    if (index < 0 && !EditorViewList().Find(editor)) return 0;
    if (focus && ::IsWindow(editor->m_hWnd)) editor->SetFocus();
    return 0;
}

CWnd* COutputTabPanel::GetActiveTabView() const
{
    return m_container.GetActivePageWnd();
}

bool COutputTabPanel::IsActiveTab(CWnd* editor) const
{
    CWnd* active = GetActiveTabView();
    // With no active page, a null editor counts as the active one.
    return active ? active == editor : editor == nullptr;
}

void COutputTabPanel::GetActiveTabName(CString& name) const
{
    CDocument* doc = DocumentOf(GetActiveTabView());
    name = doc ? doc->GetTitle() : CString();
}

void COutputTabPanel::ClearActiveTab()
{
    auto* edit = dynamic_cast<COutputEdit*>(GetActiveTabView());
    // An empty text still has one line, so one empty line means there is nothing to clear.
    if (!edit || (edit->LineCount() <= 1 && edit->LineText(0).IsEmpty())) return;
    // No undo step is kept, and the editor's counts stay.
    auto* doc = edit->GetSourceDocument();
    const int last = edit->LineCount() - 1;
    // The range runs to the end of the last line: three lines ending in "abc" give {2, 3}.
    // DeleteText hands back an object that is deleted here at once.
    delete edit->DeleteText(true, TextPosition{0, 0}, TextPosition{last, edit->LineText(last).GetLength()});
    // Clearing is not to leave the document marked as changed.
    if (doc) doc->SetModifiedFlag(FALSE);
}

void COutputTabPanel::UpdateFonts()
{
    for (int i = 0; i < m_container.GetPageCount(); ++i)
        if (auto* edit = dynamic_cast<COutputEdit*>(m_container.GetPageWnd(i))) edit->ApplyFont();
}

void COutputTabPanel::OnLayoutChanged()
{
    // A size message can arrive during the bar's own creation, before the container has a window.
    if (!m_container.m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    m_container.MoveWindow(client, TRUE);
}

void COutputTabPanel::OnSize(UINT nType, int cx, int cy)
{
    COXSizeControlBar::OnSize(nType, cx, cy);
    OnLayoutChanged();
}

void COutputTabPanel::OnTimer(UINT_PTR nIDEvent)
{
    KillTimer(0xE000);
    KillTimer(0xE001);
    CControlBar::OnTimer(nIDEvent);
}

void COutputTabPanel::OnLayoutChanged(int, int, BOOL, UINT) { OnLayoutChanged(); }

// A parent gets WM_DESTROY before its children are destroyed, so the pages' windows still exist
// here. After the normal closing sequence the page count is 0 and nothing is closed twice.
void COutputTabPanel::OnDestroy()
{
    // A panel that goes without the closing sequence still keeps its files.
    if (m_container.GetPageCount() > 0) CloseAllTabs();
    CControlBar::OnDestroy();
}

void COutputTabPanel::CloseAllTabs()
{
    // The queue holds bare pointers to editors that are about to go, so it is emptied first.
    m_pendingNewWindows.RemoveAll();
    // Page 0 is taken each time, because the remaining pages move down as one is removed.
    while (m_container.GetPageCount() > 0) {
        CWnd* page = m_container.GetPageWnd(0);
        // The handle is kept because the page is looked up again after DeletePage; a window that
        // went with its page then gives null and is left alone.
        const HWND hWnd = page ? page->m_hWnd : nullptr;
        m_container.DeletePage(0, FALSE);
        CDocument* doc = DocumentOf(CWnd::FromHandlePermanent(hWnd));
        if (doc) {
            const CString key = FileNameOf(doc->GetPathName());
            // A null value removes the entry. This has to precede OnCloseDocument, after which the
            // document may be deleted and must not be used.
            if (!key.IsEmpty() && AfxGetApp()) AfxGetApp()->WriteProfileString(u"Output", key, nullptr);
            doc->OnCloseDocument();
        } else if (::IsWindow(hWnd)) {
            ::DestroyWindow(hWnd);
        }
    }
    delete g_pOutputWriter;
    // Set to null so that later code does not reach the deleted writer, and so that another call
    // deletes nothing.
    g_pOutputWriter = nullptr;
}

void PostNewWindowCommands()
{
    if (!g_pOutputTabPanel) return;
    CPtrList& pending = g_pOutputTabPanel->m_pendingNewWindows;
    // The commands are posted in the order the editors were queued; those without a window are
    // passed over.
    for (POSITION pos = pending.GetHeadPosition(); pos;) {
        auto* edit = static_cast<CWnd*>(pending.GetNext(pos));
        if (edit && ::IsWindow(edit->m_hWnd))
            edit->PostMessage(WM_COMMAND, COutputTabPanel::kCmdNewWindow, 0);
    }
    // Emptied so that another call does not open the same windows again.
    pending.RemoveAll();
}

void RegisterOutputClasses()
{
    for (CRuntimeClass* c : {RUNTIME_CLASS(COutputDoc), RUNTIME_CLASS(COutputEdit)}) RegisterEditorTemplateClass(c);
}
