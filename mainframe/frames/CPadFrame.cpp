/*
 * Runs an MDI child frame around an editor, either as a splitter on one document or, when the
 * document type defines tab views, as a container of pages that may show further documents.
 * OnCreateClient chooses between the two and CreatePages builds the pages; after that the page in
 * front decides the frame's menu and accelerators. Titles pass through SetFrameTitle into the
 * window text, m_strTabCaption and the main window's tabs. A close is first a request to the main
 * window: m_nClosePosted tells whether none is under way, one is waiting, or the main window is
 * answering, and only in the last case does OnClose really close the frame.
 */
#include "mainframe/frames/CPadFrame.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/WindowTabHold.h"
#include "app/shell/AppSettings.h"
#include "app/documents/CExpressDocManager.h"
#include "app/documents/OpenDocRegistry.h"
#include "app/shared/EventScripts.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "browser/CKernoView.h"
#include "browser/designer/CXHtmlEditor.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/view/CEditorsView.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "framework/FrameworkMessageIds.h"
#include "framework/tabs/COXTabClientWnd.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/ScriptRequestRecords.h"
#include "mainframe/dialogs/CWindowsDialog.h"
#include "mainframe/frames/ChildFrameCaptions.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/toolbar.h"

IMPLEMENT_DYNCREATE(CPadFrame, COXMDIChildWndSizeDock)

BEGIN_MESSAGE_MAP(CPadFrame, COXMDIChildWndSizeDock)
    ON_WM_CLOSE()
    ON_WM_SYSCOMMAND()
    ON_WM_SIZE()
    ON_WM_MDIACTIVATE()
    ON_WM_DESTROY()
    ON_MESSAGE(UM_FRAME_GET_TAB_TEXT, OnGetTabText)
    ON_MESSAGE(UM_FRAME_TITLE_CHANGED, OnTitleChanged)
    ON_MESSAGE(UM_EDITOR_IS_MODIFIED, OnIsModified)
    ON_MESSAGE(UM_CREATE_SCRIPT_TOOLBAR, OnCreateScriptToolbar)
    ON_MESSAGE(WM_MDIREFRESHMENU, OnRefreshMenu)
    ON_MESSAGE(UM_PADFRAME_TAB_SELECTED, OnTabSelected)
    ON_MESSAGE(UM_PADFRAME_SAVE_TABS, OnSaveTabs)
    ON_MESSAGE(UM_PADFRAME_GET_FIRST_VIEW, OnGetFirstView)
    ON_MESSAGE(UM_PADFRAME_UNDOCK, OnUndock)
END_MESSAGE_MAP()

namespace {

// A dynamic splitter with scroll bars, visible.
constexpr DWORD kSplitterStyle = 0x50300001;
// The tab container: a visible child.
constexpr DWORD kContainerStyle = WS_CHILD | WS_VISIBLE;
// The profile section of the container's tab-button area width.
constexpr const char16_t* kTabsSection = u"TabedMDIWindow";
// A hidden top bar with tool tips, fly-by help and a dynamic size.
constexpr DWORD kScriptBarStyle = 0x40002834;

// The document a caption or title names: a source page's linked document
// stands for it.
CDocument* CaptionDocument(CView* view)
{
    // A document that is no CEditorsDoc, has no link or is linked to itself stands for itself;
    // without a view the result is null.
    CDocument* doc = view ? view->GetDocument() : nullptr;
    if (auto* editor = dynamic_cast<CEditorsDoc*>(doc); editor && editor->m_pLinkedDocument &&
                                                        editor->m_pLinkedDocument != editor)
        return editor->m_pLinkedDocument;
    return doc;
}

CString DocumentAlias(CDocument* doc)
{
    auto* editor = dynamic_cast<CEditorsDoc*>(doc);
    return editor ? editor->m_strAlias : CString();
}

COXTabClientWnd* WindowTabs(CWnd* child)
{
    // The parent of an MDI child is the MDI client window. Only an object already attached to that
    // handle is found, so the result is null for a plain client, and callers then skip the tab
    // work.
    HWND client = child && child->m_hWnd ? ::GetParent(child->m_hWnd) : nullptr;
    auto* tabs = client ? dynamic_cast<COXTabClientWnd*>(CWnd::FromHandlePermanent(client)) : nullptr;
    return tabs && tabs->IsAttached() ? tabs : nullptr;
}

} // namespace

CPadFrame::CPadFrame() = default;
CPadFrame::~CPadFrame() = default;

BOOL CPadFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // The type's menu is made first: the frame takes it as its shared menu.
    auto* tpl = pContext ? dynamic_cast<CUserMultiDocTemplate*>(pContext->m_pNewDocTemplate) : nullptr;
    if (tpl) tpl->LoadTypeMenu();
    if (!COXMDIChildWndSizeDock::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
    // The window must exist before WM_SETICON can reach it, so the icon follows the base call.
    if (HICON icon = tpl ? tpl->GetTypeIcon() : nullptr)
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    return TRUE;
}

BOOL CPadFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    // A frame made without a view class (by run-time class alone) has no splitter.
    if (!pContext || !pContext->m_pNewViewClass) return COXMDIChildWndSizeDock::OnCreateClient(lpcs, pContext);
    if (auto* type = dynamic_cast<CUserMultiDocTemplate*>(pContext->m_pNewDocTemplate); type && type->HasTabViews())
        return CreatePages(*type, pContext);
    // At most two rows and two columns, with panes of at least 25 by 25. The splitter and the tab
    // container take the same AFX_IDW_PANE_FIRST id, by which the frame's layout gives its client
    // area to whichever was made.
    return m_wndSplitter.Create(this, 2, 2, CSize(25, 25), pContext, kSplitterStyle, AFX_IDW_PANE_FIRST);
}

// --- Pages --------------------------------------------------------------------------

BOOL CPadFrame::CreatePages(CUserMultiDocTemplate& type, CCreateContext* context)
{
    if (!m_wndTabs.CreateContainer(this, 0, 0, 0, 0, kContainerStyle, AFX_IDW_PANE_FIRST)) return FALSE;
    auto* ownDoc = dynamic_cast<CEditorsDoc*>(context->m_pCurrentDoc);
    // The page just appended; null when the append failed.
    const auto appended = [this](int before) -> CWnd* {
        // New pages go to the end, so the last page is the new one exactly when the count grew:
        // with 2 pages before and 3 now, it is page 2. Without this test a failed append would
        // hand back an older page.
        return m_wndTabs.GetPageCount() > before ? m_wndTabs.GetPageWnd(m_wndTabs.GetPageCount() - 1) : nullptr;
    };
    BOOL sourcePage = FALSE;
    for (const CUserMultiDocTemplate::TabViewDefinition& entry : type.GetTabViews()) {
        const int before = m_wndTabs.GetPageCount();
        if (entry.kind.CompareNoCase(u"source") == 0) {
            if (entry.documentFile.IsEmpty()) {
                // A script alone makes no page.
                if (!entry.script.IsEmpty()) continue;
                // Without a file of its own the entry is one more editor on the frame's own
                // document.
                AppendViewPage(context->m_pNewViewClass, context, entry.title);
                if (auto* edit = dynamic_cast<CSourceEdit*>(appended(before))) edit->LoadLanguageSettings();
                continue;
            }
            // An editor on a second document of the file's type, which the
            // frame keeps to itself: it is no open document of the program.
            auto* manager = dynamic_cast<CExpressDocManager*>(AfxGetApp() ? AfxGetApp()->m_pDocManager : nullptr);
            auto* other = manager ? dynamic_cast<CMultiDocTemplate*>(manager->FindTemplateForExtension(entry.documentFile))
                                  : nullptr;
            // An entry whose file has no matching document type is passed over, and the other
            // pages are still made.
            if (!other) continue;
            CDocument* second = other->CreateNewDocument();
            if (!second) continue;
            UnregisterOpenDocument(second);
            // A copy is changed, because the caller's context must keep naming the frame's own
            // document for the pages that follow.
            CCreateContext pageContext = *context;
            pageContext.m_pCurrentDoc = second;
            pageContext.m_pNewDocTemplate = other;
            pageContext.m_pNewViewClass = other->m_pViewClass;
            pageContext.m_pLastView = nullptr;
            AppendViewPage(other->m_pViewClass, &pageContext, entry.title);
            CWnd* page = appended(before);
            if (!page) {
                // No view took it: the document would belong to nobody.
                second->m_bAutoDelete = FALSE;
                // The template drops the document from its list before the delete, so that it
                // keeps no pointer to it.
                other->RemoveDocument(second);
                delete second;
                continue;
            }
            if (auto* edit = dynamic_cast<CSourceEdit*>(page)) {
                edit->SetPreviewInfo(entry.title, entry.script, !entry.extra.IsEmpty(), ownDoc, entry.extra);
                edit->LoadLanguageSettings();
            }
            continue;
        }
        // The frame's own editor comes first, under "Source", before any
        // page of another kind.
        if (!sourcePage) {
            // Set once, so the "Source" page is added a single time. A list of a source entry with
            // a file, an htmleditor and an iebrowser gives four pages: the file's editor,
            // "Source", the designer and the browser.
            sourcePage = TRUE;
            const int at = m_wndTabs.GetPageCount();
            AppendViewPage(context->m_pNewViewClass, context, u"Source");
            if (auto* edit = dynamic_cast<CSourceEdit*>(appended(at))) {
                edit->LoadLanguageSettings();
                // Titles, activation and closing all ask GetActiveView, so the frame's own editor
                // is made the active view here. FALSE leaves the view without an activation call.
                SetActiveView(edit, FALSE);
            }
        }
        // Counted again, because the "Source" page may just have been added. With the earlier
        // count of 0, a failed append here would pass off that page (count 1) as the new one.
        const int at = m_wndTabs.GetPageCount();
        if (entry.kind.CompareNoCase(u"htmleditor") == 0) {
            AppendViewPage(RUNTIME_CLASS(CXHtmlEditor), context, entry.title);
            if (auto* designer = dynamic_cast<CXHtmlEditor*>(appended(at)))
                designer->SetTabInfo(entry.title, entry.script, TRUE, context->m_pCurrentDoc, entry.extra);
        } else if (entry.kind.CompareNoCase(u"iebrowser") == 0 || entry.kind.CompareNoCase(u"mozillabrowser") == 0) {
            // The choice is global, so it holds only while this page is created and goes back to 0
            // at once; otherwise it would still be set for browser views made later.
            g_browserControlChoice = entry.kind.CompareNoCase(u"iebrowser") == 0 ? 1 : 2;
            AppendViewPage(RUNTIME_CLASS(CKernoView), context, entry.title);
            g_browserControlChoice = 0;
            if (auto* browser = dynamic_cast<CKernoView*>(appended(at)))
                browser->SetPageSource(entry.title, entry.script, FALSE, context->m_pCurrentDoc, entry.extra);
        }
    }
    // Pages are inserted without being brought to the front, so the first one is chosen here, once
    // all are there.
    m_wndTabs.SetActivePageIndex(0);
    m_wndTabs.PositionScrollBars();
    m_wndTabs.LoadState(kTabsSection);
    return TRUE;
}

// The container object is a member and exists even in a splitter frame; only its window handle
// tells whether it was created, so that is tested before the count.
BOOL CPadFrame::HasPages() const { return m_wndTabs.m_hWnd && m_wndTabs.GetPageCount() > 0; }

BOOL CPadFrame::SelectPageOfView(CWnd* view)
{
    int index = 0;
    // FindPage fills the index. For a view that is on no page the result is FALSE and the page in
    // front stays.
    if (!m_wndTabs.m_hWnd || !view || !view->m_hWnd || !m_wndTabs.FindPage(view->m_hWnd, index)) return FALSE;
    m_wndTabs.SetActivePageIndex(index);
    return TRUE;
}

BOOL CPadFrame::AppendViewPage(CRuntimeClass* viewClass, CCreateContext* context, LPCTSTR title)
{
    // The current count as the position puts the page after the last one.
    return m_wndTabs.InsertViewPageInactive(m_wndTabs.GetPageCount(), viewClass, context, title);
}

bool CPadFrame::TakeMenuOfPage(CView* view)
{
    CDocument* doc = view ? view->GetDocument() : nullptr;
    CDocTemplate* type = doc ? doc->GetDocTemplate() : nullptr;
    if (!type) return false;
    auto* user = dynamic_cast<CUserMultiDocTemplate*>(type);
    // A CUserMultiDocTemplate supplies its menu through LoadTypeMenu, other templates through the
    // shared handle they hold. When there is no document or template, false is returned earlier
    // and the frame's menu and accelerators stay as they were.
    m_hMenuShared = user ? user->LoadTypeMenu() : type->m_hMenuShared;
    m_hAccelTable = type->m_hAccelTable;
    return true;
}

void CPadFrame::OnUpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt)
{
    // The page in front decides: a page showing another type's document
    // brings that type's menu.
    if (bActivate && m_wndTabs.m_hWnd) TakeMenuOfPage(dynamic_cast<CView*>(m_wndTabs.GetActivePageWnd()));
    // Comes last, since the base class installs the shared menu that was just chosen, unless
    // hMenuAlt names another.
    COXMDIChildWndSizeDock::OnUpdateFrameMenu(bActivate, pActivateWnd, hMenuAlt);
}

LRESULT CPadFrame::OnTabSelected(WPARAM, LPARAM)
{
    // A hidden frame must not put its menu on the main window.
    if (!IsWindowVisible() || !m_wndTabs.m_hWnd) return 0;
    CMDIFrameWnd* main = GetMDIFrame();
    // Changing the page does not activate the frame again, so OnUpdateFrameMenu does not run and
    // the menu is sent to the MDI client here. DrawMenuBar has to follow, because WM_MDISETMENU
    // does not redraw the bar.
    if (TakeMenuOfPage(dynamic_cast<CView*>(m_wndTabs.GetActivePageWnd())) && m_hMenuShared && main &&
        main->m_hWndMDIClient) {
        ::SendMessage(main->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(m_hMenuShared), 0);
        ::DrawMenuBar(main->m_hWnd);
    }
    return 0;
}

LRESULT CPadFrame::OnGetFirstView(WPARAM, LPARAM)
{
    // The answer is a window handle, unlike that of OnSaveTabs, which is a view pointer; 0 when
    // there are no pages.
    CWnd* first = HasPages() ? m_wndTabs.GetPageWnd(0) : nullptr;
    return first ? reinterpret_cast<LRESULT>(first->m_hWnd) : 0;
}

LRESULT CPadFrame::OnSaveTabs(WPARAM, LPARAM)
{
    if (!HasPages()) return 0;
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(kTabsSection, u"TabButtonsAreaWidth", m_wndTabs.GetTabButtonsAreaWidth());
    // The first page stays, and its document with it. The loop compares against this document to
    // tell a shared one from a page's own.
    auto* first = dynamic_cast<CView*>(m_wndTabs.GetPageWnd(0));
    CDocument* own = first ? first->GetDocument() : nullptr;
    // The later pages go; a second document goes with its page.
    for (int i = m_wndTabs.GetPageCount() - 1; i >= 1; --i) {
        // Counting down keeps the indexes of the remaining pages valid while pages are taken out.
        CWnd* page = m_wndTabs.GetPageWnd(i);
        // The handle is noted before the page leaves the container; afterwards it tells whether
        // the window, and so the view object, still exists.
        const HWND handle = page ? page->m_hWnd : nullptr;
        auto* view = dynamic_cast<CView*>(page);
        m_wndTabs.DeletePage(i, FALSE);
        // Sent while the view still has its document, which is detached and perhaps deleted
        // further down.
        if (handle && ::IsWindow(handle)) ::SendMessage(handle, UM_EDITOR_SAVE_PREVIEW, 0, 0);
        CDocument* doc = view && ::IsWindow(handle) ? view->GetDocument() : nullptr;
        if (!doc || doc == own) {
            // The page shares the first page's document, so only the view is detached and the
            // document lives on.
            if (doc) doc->RemoveView(view);
            if (handle && ::IsWindow(handle)) ::DestroyWindow(handle);
            continue;
        }
        // With auto-delete on, removing the last view would make the document close and delete
        // itself, and the steps below would then work on a dead object. It is deleted by hand at
        // the end instead.
        doc->m_bAutoDelete = FALSE;
        doc->RemoveView(view);
        if (::IsWindow(handle)) ::DestroyWindow(handle);
        doc->DeleteContents();
        // The template must forget the document before it is deleted.
        if (CDocTemplate* type = doc->GetDocTemplate()) type->RemoveDocument(doc);
        delete doc;
    }
    // The active view may have been on one of the removed pages; the first page then takes over.
    if (first && GetActiveView() != first) SetActiveView(first, FALSE);
    return reinterpret_cast<LRESULT>(first);
}

// --- Activation and the editor's events ---------------------------------------------

void CPadFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    COXMDIChildWndSizeDock::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    CView* view = GetActiveView();
    // Everything below concerns an activated frame with a live view; a deactivation or the
    // program's shutdown ends here.
    if (!bActivate || !view || !view->m_hWnd || g_bShuttingDown) return;
    // Window tabs: the tab follows the activation. A frame whose tab is in
    // front already asks nothing: the tab's own activation of the frame must
    // not post again, or two such requests would take turns for ever.
    // While the tabs are held, their update at the end selects the tab of
    // the active frame.
    if (!WindowTabsHeld() && !SendToMainFrame(UM_IS_ACTIVE_WINDOW_TAB, 0, reinterpret_cast<LPARAM>(this)))
        PostToMainFrame(UM_UPDATE_WINDOW_TAB, reinterpret_cast<WPARAM>(this), 0);
    auto* editor = dynamic_cast<CEditorsView*>(view);
    if (editor) PostNotificationDispatch(editor->GetAutomationDispatch(FALSE), u"editor.activated");
    // The view checks its file on disk; only a reload goes on.
    const HWND self = m_hWnd;
    // A reload can run much code and even close the frame, so the window is tested before the view
    // or a member is used again. The answer 0 means nothing was reloaded, and neither the event
    // nor the script follows.
    if (!editor || !view->SendMessage(UM_RELOAD_DOCUMENT, 0, 0) || !::IsWindow(self)) return;
    PostNotificationDispatch(editor->GetAutomationDispatch(FALSE), u"editor.changed");
    CDocument* doc = view->GetDocument();
    auto* type = doc ? dynamic_cast<CEditorMultiDocTemplate*>(doc->GetDocTemplate()) : nullptr;
    if (!type || type->m_strHandlerFolder.IsEmpty()) return;
    const CString script = type->m_strHandlerFolder + u"/onActivate.script";
    // A type without the script is not asked to run it.
    if (::GetFileAttributes(script) == INVALID_FILE_ATTRIBUTES) return;
    // The strings must outlive this call, as the post returns before the message is handled; they
    // are therefore made on the heap and not freed here.
    PostToMainFrame(UM_POST_RUN_EVENT_SCRIPT_TEXT, reinterpret_cast<WPARAM>(new CString(script)),
                    reinterpret_cast<LPARAM>(new CString()));
}

void CPadFrame::OnDestroy()
{
    // Posted before the base call, while the active view still exists. An editor that has no
    // dispatch object yet sends no event, because FALSE is passed and a null result is skipped.
    if (!g_bShuttingDown)
        if (auto* editor = dynamic_cast<CEditorsView*>(GetActiveView()))
            if (IDispatch* object = editor->GetAutomationDispatch(FALSE))
                PostNotificationDispatch(object, u"editor.closed");
    // WindowTabs goes through the parent window, so the tab is removed before the base class
    // finishes with the frame.
    if (COXTabClientWnd* tabs = WindowTabs(this)) tabs->RemoveTab(this);
    COXMDIChildWndSizeDock::OnDestroy();
}

void CPadFrame::ActivateFrame(int nCmdShow)
{
    // -1 asks for no particular state and is replaced by the one the last visible child was sized
    // to; an explicit state is passed on as it is.
    COXMDIChildWndSizeDock::ActivateFrame(nCmdShow == -1 ? g_childShowCmd : nCmdShow);
}

// --- Captions and titles ---------------------------------------------------------------

const CString& CPadFrame::BuildTabCaption()
{
    // Emptied first, so that a frame without a view gives an empty caption. A view without a
    // document still gets one, built from empty title, path and alias.
    m_strTabCaption.Empty();
    CView* view = GetActiveView();
    if (!view) return m_strTabCaption;
    CDocument* doc = CaptionDocument(view);
    ChildCaptionParts parts;
    if (doc) {
        parts.title = doc->GetTitle();
        parts.path = doc->GetPathName();
        parts.alias = DocumentAlias(doc);
    }
    parts.windowNumber = CWindowsDialog::CountViewFrameIndex(view);
    // The tab counts every page, whereas the title in OnUpdateFrameTitle looks at one document
    // only. With a change in the second page's document alone, the tab is marked and the title of
    // the first page's document is not.
    parts.modified = IsAnyPageModified() != FALSE;
    parts.includeFileType = g_bIncludeFileTypesInShortTitles != 0;
    parts.abbreviationLength = g_mdiTabAbbreviationLength;
    m_strTabCaption = PadFrameCaption(parts);
    return m_strTabCaption;
}

void CPadFrame::SetFrameTitle(LPCTSTR text)
{
    CString current;
    GetWindowText(current);
    // An equal text is left alone, but the caption is rebuilt regardless, since it also depends on
    // the pages and the settings.
    if (current != text) SetWindowText(text);
    BuildTabCaption();
    if (g_bShuttingDown) return;
    if (COXTabClientWnd* tabs = WindowTabs(this)) tabs->UpdateTabTitle(this, m_strTabCaption);
}

void CPadFrame::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The main window names the active document and keeps the window tabs.
    if (CMDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(bAddToTitle);
    if (!(GetStyle() & FWS_ADDTOTITLE) || !m_hWnd || !IsWindowVisible() || m_bClosing) return;
    if (!bAddToTitle) return;
    CView* view = GetActiveView();
    CDocument* doc = CaptionDocument(view);
    if (!view || !doc) return;
    CString title;
    if (IsIconic()) {
        // The text is copied into title, because SetFrameTitle below empties and rebuilds the
        // member it came from.
        title = BuildTabCaption();
    } else {
        title = doc->GetTitle();
        // The mark is taken off so that alias and number can go before it: "a.txt*" with no alias,
        // in a modified document's second frame, becomes "a.txt(2)*".
        if (title.Right(1) == u"*") title = title.Left(title.GetLength() - 1);
        title += DocumentAlias(doc);
        if (const int number = CWindowsDialog::CountViewFrameIndex(view); number > 1) {
            CString n;
            n.Format(u"(%i)", number);
            title += n;
        }
        if (doc->IsModified()) title += u"*";
    }
    SetFrameTitle(title);
    // A docked frame shows its title on the view bar, which has to be given the text separately.
    if (m_bDocked && m_wndViewBar.m_hWnd) m_wndViewBar.SetWindowText(title);
}

LRESULT CPadFrame::OnGetTabText(WPARAM, LPARAM)
{
    // Gives the address of the member; the next rebuild changes the text behind it.
    return reinterpret_cast<LRESULT>(&BuildTabCaption());
}

LRESULT CPadFrame::OnTitleChanged(WPARAM, LPARAM lParam)
{
    // The given text becomes the window text only. The caption whose address is returned is built
    // anew from the document.
    SetFrameTitle(lParam ? reinterpret_cast<LPCTSTR>(lParam) : u"");
    return reinterpret_cast<LRESULT>(&m_strTabCaption);
}

BOOL CPadFrame::IsAnyPageModified()
{
    // With a tab container its pages alone decide, and pages that are no views are passed over. A
    // splitter frame asks the document of its active view.
    if (m_wndTabs.m_hWnd) {
        for (int i = 0; i < m_wndTabs.GetPageCount(); ++i) {
            auto* view = dynamic_cast<CView*>(m_wndTabs.GetPageWnd(i));
            CDocument* doc = view ? view->GetDocument() : nullptr;
            if (doc && doc->IsModified()) return TRUE;
        }
        return FALSE;
    }
    CView* view = GetActiveView();
    CDocument* doc = view ? view->GetDocument() : nullptr;
    return doc && doc->IsModified() ? TRUE : FALSE;
}

LRESULT CPadFrame::OnIsModified(WPARAM, LPARAM) { return IsAnyPageModified(); }

LRESULT CPadFrame::OnRefreshMenu(WPARAM, LPARAM) { return 0; }

LRESULT CPadFrame::OnUndock(WPARAM, LPARAM)
{
    // The tab goes while the frame still has its parent window, even if the close below is then
    // refused.
    if (COXTabClientWnd* tabs = WindowTabs(this)) tabs->RemoveTab(this);
    // Closed by the main window's own request: no second request.
    m_nClosePosted = kCloseAnswering;
    // A successful close deletes this object, so the handle is kept in a local variable for the
    // test afterwards.
    const HWND self = m_hWnd;
    COXMDIChildWndSizeDock::OnClose();
    // No member may be touched before this test. The handle must still be a window and still
    // belong to this very object, which also rules out a handle taken over by another window. If
    // both hold, the close was refused and the next one may ask again.
    if (::IsWindow(self) && CWnd::FromHandlePermanent(self) == this) m_nClosePosted = kCloseIdle;
    return 0;
}

// --- Show state ---------------------------------------------------------------------

void CPadFrame::OnSize(UINT nType, int cx, int cy)
{
    COXMDIChildWndSizeDock::OnSize(nType, cx, cy);
    // Sizes that arrive before the frame is shown change neither the title nor the shared show
    // state. A minimized frame leaves that state alone too, so later frames do not open as icons.
    if (!m_hWnd || !IsWindowVisible()) return;
    OnUpdateFrameTitle(TRUE);
    if (nType != SIZE_MINIMIZED) RecalcLayout(FALSE);
    if (nType == SIZE_RESTORED) g_childShowCmd = SW_SHOWNORMAL;
    else if (nType == SIZE_MAXIMIZED) g_childShowCmd = SW_SHOWMAXIMIZED;
}

void CPadFrame::LoadShowCmd()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    // The current value is the default, so a missing entry changes nothing. The copy kept next
    // lets SaveShowCmd see whether there is anything to write.
    g_childShowCmd = static_cast<int>(app->GetProfileInt(u"Settings", u"ShowCmd", g_childShowCmd));
    g_savedChildShowCmd = g_childShowCmd;
}

void CPadFrame::SaveShowCmd()
{
    CWinApp* app = AfxGetApp();
    if (!app || g_childShowCmd == g_savedChildShowCmd) return;
    app->WriteProfileInt(u"Settings", u"ShowCmd", g_childShowCmd);
    // Brought up to date after the write, so that a second call without a change writes nothing.
    g_savedChildShowCmd = g_childShowCmd;
}

// --- Closing ------------------------------------------------------------------------

void CPadFrame::OnClose()
{
    // A click on the close box passes here twice: first idle, when the request is posted, then
    // with kCloseAnswering set by a CloseAnswer, when the base class closes the frame.
    if (m_nClosePosted == kCloseAnswering) {
        // The main window itself closes the frame while it answers.
        COXMDIChildWndSizeDock::OnClose();
        return;
    }
    // A second click while the request waits would ask twice.
    if (m_nClosePosted == kClosePosted) return;
    CView* view = GetActiveView();
    const LPARAM request = reinterpret_cast<LPARAM>(view);
    if (m_bCloseBoxClicked) {
        // The close box's request runs after the click, once.
        m_nClosePosted = kClosePosted;
        // If the post fails, no answer will ever come; without going back to idle the frame would
        // ignore every later close.
        if (!PostToMainFrame(UM_CLOSE_VIEW, 0x10001, request)) m_nClosePosted = kCloseIdle;
        return;
    }
    // A close that program code sends (the window list, scripts) is answered
    // before the sender goes on, so that it sees whether the frame went.
    m_nClosePosted = kClosePosted;
    const HWND self = m_hWnd;
    SendToMainFrame(UM_CLOSE_VIEW, 0x10001, request);
    // The frame may be gone after the send, so handle and object are compared before the member is
    // written, as in OnUndock. A frame that is still there can be asked again.
    if (::IsWindow(self) && CWnd::FromHandlePermanent(self) == this) m_nClosePosted = kCloseIdle;
}

// The system uses the low four bits of the command itself, so they are masked off before the
// comparison: 0xF062 becomes 0xF060, which is SC_CLOSE.
void CPadFrame::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The close box closes the frame the frame's own way.
    if ((nID & 0xFFF0) == SC_CLOSE) {
        const HWND self = m_hWnd;
        m_bCloseBoxClicked = TRUE;
        // Sent, not posted: OnClose must run while the flag is set, for the flag is what makes it
        // post its request.
        SendMessage(WM_CLOSE);
        if (::IsWindow(self) && CWnd::FromHandlePermanent(self) == this) m_bCloseBoxClicked = FALSE;
        return;
    }
    COXMDIChildWndSizeDock::OnSysCommand(nID, lParam);
}

// Marks a frame as being answered for as long as this object lives, so that a WM_CLOSE in that
// time closes it directly. A null window or one of another class is left alone. The handle is
// kept, not the pointer, because the frame may be deleted meanwhile.
CPadFrame::CloseAnswer::CloseAnswer(CWnd* frame)
{
    if (auto* pad = dynamic_cast<CPadFrame*>(frame); pad && pad->m_hWnd) {
        m_hFrame = pad->m_hWnd;
        pad->m_nClosePosted = kCloseAnswering;
    }
}

CPadFrame::CloseAnswer::~CloseAnswer()
{
    // Still there: the close was refused (or cancelled), so the close box
    // must work again.
    if (!m_hFrame || !::IsWindow(m_hFrame)) return;
    // The object is looked up again from the handle, since the pointer from the constructor may be
    // dead by now.
    if (auto* pad = dynamic_cast<CPadFrame*>(CWnd::FromHandlePermanent(m_hFrame))) pad->m_nClosePosted = kCloseIdle;
}

// --- Script toolbars ----------------------------------------------------------------

LRESULT CPadFrame::OnCreateScriptToolbar(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<ScriptToolBarRequest*>(lParam);
    // Every request takes an id, also one that makes no bar.
    const UINT id = static_cast<UINT>(m_nNextToolbarId++);
    // A request with another placement gets 0 and no bar, though its id is used up.
    if (!request || request->placement != 1) return 0;
    auto* bar = new COXCoolToolBar;
    if (!bar->Create(this, kScriptBarStyle, id)) {
        // The window was not created, so nothing else would delete the object.
        delete bar;
        return 0;
    }
    // From here on the bar deletes itself when its window is destroyed; the caller gets a pointer
    // it does not own.
    bar->m_bAutoDelete = TRUE;
    if (request->resourceId) bar->LoadToolBar(request->resourceId);
    bar->ModifyStyle(0, TBSTYLE_FLAT);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    // The frame must accept docking as well as the bar, and both before DockControlBar is called.
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(bar);
    return reinterpret_cast<LRESULT>(bar);
}

void RegisterPadFrameClass() { RegisterEditorTemplateClass(RUNTIME_CLASS(CPadFrame)); }
