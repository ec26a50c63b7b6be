/*
 * Hosts a web browser control in an MDI view and shows addresses, files or the unsaved text of an
 * editor in it. Commands go from the message map to the control, and the control reports back
 * through NavigateComplete2, DocumentComplete and TitleChange. Work that may wait for the page or
 * show a message box is posted from those events and done in OnPageArrived. For an editor's tab,
 * SetPageSource names the source first, and UM_EDITOR_UPDATE_PREVIEW then decides what to show.
 * m_pControl is null once the window is being destroyed, so handlers test it before use.
 */
#include "browser/CKernoView.h"

#include "app/shared/EventScripts.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shell/AppFolders.h"
#include "browser/webedit/CWebEdit.h"
#include "browser/CXHtmlCustomMoniker.h"
#include "browser/ControlSiteSecurity.h"
#include "browser/InternetShortcut.h"
#include "browser/PageTrust.h"
#include "editor/document/CSourceDoc.h"
#include "editor/dialogs/CEditorsFindReplaceDialog.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "framework/FrameworkMessageIds.h"
#include "app/shared/CPropertyValue.h"
#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "scriptobjects/data/CXFindParameters.h"

#include "platform/html/PageBridge.h"
#include "platform/html/PageDocument.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CPrintDialog.h"
#include "platform/mfc/CPrintInfo.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"

#include <string>

IMPLEMENT_DYNCREATE(CKernoView, CView)

int g_browserControlChoice = 0;

namespace {
// The control's child id in the view.
constexpr UINT kControlId = 0xE900;
// The view's commands.
constexpr UINT kCmdCopy = 57634;
constexpr UINT kCmdSelectAll = 57642;
constexpr UINT kCmdBack = 40308;
constexpr UINT kCmdForward = 40309;
constexpr UINT kCmdToolsBack = 40311;
constexpr UINT kCmdToolsNext = 40312;
constexpr UINT kCmdRefresh = 40364;
constexpr UINT kCmdSetUrl = 40401;
constexpr UINT kCmdHelp = 57670;
constexpr UINT kCmdFind = 57636;
constexpr UINT kCmdFindNext = 40066;
constexpr UINT kCmdFindPrevious = 40067;
// The system assigns this number at run time, so it cannot be a constant and needs
// ON_REGISTERED_MESSAGE in the map.
const UINT kFindDialogMessage = ::RegisterWindowMessage(FINDMSGSTRING);
// The page commands' numbers for the control.
constexpr int kExecCopy = 12;
constexpr int kExecSelectAll = 17;
// The deferred update the view posts itself.
constexpr UINT kDeferredUpdate = 35388;
// Callers compare the first 7 characters of an address with this prefix, case-sensitively, so a
// prefix of another length means changing each Left(7) too.
constexpr const char16_t* kCodePrefix = u"code://";
// Posted to itself when a page has completed: wParam says what followed.
constexpr UINT kPageArrived = WM_USER + 0x3A2;
constexpr WPARAM kArrivedWithAnchor = 1;
constexpr WPARAM kArrivedAsErrorPage = 2;
// How long the view waits for its page: a command update briefly, other
// work as long as the page may take.
constexpr unsigned kUpdateWaitMs = 200;
constexpr unsigned kPageWaitMs = 5000;
// The text a search looks through, before or after where it starts.
constexpr long kFindCount = 10000000;

} // namespace

// Back and Forward each have two command numbers that share one handler and one update handler. A
// new number needs both entries, or its menu item will not follow the state of the page history.
BEGIN_MESSAGE_MAP(CKernoView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
ON_COMMAND(kCmdBack, OnBack)
ON_COMMAND(kCmdToolsBack, OnBack)
ON_COMMAND(kCmdForward, OnForward)
ON_COMMAND(kCmdToolsNext, OnForward)
ON_COMMAND(kCmdRefresh, OnRefresh)
ON_COMMAND(kCmdCopy, OnCopy)
ON_COMMAND(kCmdSelectAll, OnSelectAll)
ON_COMMAND(ID_FILE_PRINT, OnPrintPage)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateAlways)
ON_COMMAND(kCmdFind, OnFind)
ON_COMMAND(kCmdFindNext, OnFindNext)
ON_COMMAND(kCmdFindPrevious, OnFindPrevious)
ON_UPDATE_COMMAND_UI(kCmdFind, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(kCmdFindNext, OnUpdateFindAgain)
ON_UPDATE_COMMAND_UI(kCmdFindPrevious, OnUpdateFindAgain)
ON_REGISTERED_MESSAGE(kFindDialogMessage, OnFindDialogMessage)
ON_COMMAND(kCmdSetUrl, OnSetUrl)
ON_UPDATE_COMMAND_UI(kCmdSetUrl, OnUpdateSetUrl)
ON_UPDATE_COMMAND_UI(kCmdBack, OnUpdateBack)
ON_UPDATE_COMMAND_UI(kCmdToolsBack, OnUpdateBack)
ON_UPDATE_COMMAND_UI(kCmdForward, OnUpdateForward)
ON_UPDATE_COMMAND_UI(kCmdToolsNext, OnUpdateForward)
ON_UPDATE_COMMAND_UI(kCmdRefresh, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(kCmdCopy, OnUpdateCopy)
ON_UPDATE_COMMAND_UI(kCmdSelectAll, OnUpdateAlways)
ON_MESSAGE(UM_EDITOR_ATTACH_CLIENT, OnAttachClient)
ON_MESSAGE(UM_EDITOR_DETACH_CLIENT, OnDetachClient)
ON_MESSAGE(UM_EDITOR_UPDATE_PREVIEW, OnUpdatePreview)
ON_MESSAGE(kDeferredUpdate, OnDeferredUpdate)
ON_MESSAGE(kPageArrived, OnPageArrived)
END_MESSAGE_MAP()

CKernoView::CKernoView()
    : m_nControlChoice(g_browserControlChoice),
      m_pSiteSecurity(ControlSiteSecurity::Create([this](const CString& url) { return PageMayReachProgram(url); },
                                                  S_FALSE))
{
}

CKernoView::~CKernoView()
{
    // The security object's callback captured this view. Since the object is reference counted and
    // may outlive the Release here, it is detached first.
    m_pSiteSecurity->Detach();
    m_pSiteSecurity->Release();
    delete m_pMoniker;
}

IInternetSecurityManager* CKernoView::GetSiteSecurity() const { return m_pSiteSecurity; }

BOOL CKernoView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Handlers can destroy the view while they run, for instance when a message box or a wait for
    // the page pumps messages. Commands and messages therefore run through m_life, whose other
    // half is in PostNcDestroy.
    return m_life.Run(this, [&] { return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo); });
}

LRESULT CKernoView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_life.Run(this, [&] { return CView::WindowProc(message, wParam, lParam); });
}

void CKernoView::PostNcDestroy()
{
    // The base version deletes the view object. It is skipped when m_life takes the deletion over,
    // so that a handler still running does not return into a deleted view.
    if (!m_life.DeferDelete()) CView::PostNcDestroy();
}

void CKernoView::OnDestroy()
{
    // The control goes with its window, a child of this one: from now on it
    // tells this view nothing, and the view forgets it.
    if (m_pControl) {
        // Events are cut off first, so that nothing the control does while it is being taken down
        // reaches a half-destroyed view.
        m_pControl->SetEvents(nullptr);
        m_pControl->SetClientSite(nullptr);
        ::ShowWindow(m_pControl->GetHwnd(), SW_HIDE);
        m_pControl = nullptr;
    }
    // The script objects attached to the view let go of it.
    CDocument* document = GetDocument();
    // The control pointer is already null here, so a script that calls back into the view from its
    // "ReleaseEditor" finds no page to act on. A view without a document passes an empty path.
    m_clients.ReleaseAll(document ? document->GetPathName() : CString());
    CView::OnDestroy();
}

int CKernoView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1) return -1;
    CRect rc;
    GetClientRect(&rc);
    // A control that cannot be created does not fail the view: the window still opens, and the
    // handlers do nothing for want of a control.
    m_pControl = vesk::html::WebBrowserControl::Create(m_hWnd, rc, kControlId, this);
    if (m_pControl) m_pControl->SetClientSite(static_cast<IServiceProvider*>(m_pSiteSecurity));
    ConnectPageToProgram(m_pControl);
    // Takes up an address given to Navigate before the window existed. It comes after the site and
    // the program connection are set, so that the first page already loads with both in place.
    if (m_pControl && m_bNavigationPending && !m_strAddress.IsEmpty()) {
        m_bNavigationPending = FALSE;
        m_pControl->Navigate2(m_strAddress.GetString());
    }
    return 0;
}

void CKernoView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // The control always fills the whole client area; OnEraseBkgnd relies on this.
    if (m_pControl) ::MoveWindow(m_pControl->GetHwnd(), 0, 0, cx, cy, TRUE);
}

void CKernoView::OnSetFocus(CWnd* pOldWnd)
{
    // The page takes the keys of its view.
    if (m_pControl && ::IsWindow(m_pControl->GetHwnd())) ::SetFocus(m_pControl->GetHwnd());
    else CView::OnSetFocus(pOldWnd);
}

// Reporting the background as erased without painting it avoids a flash under the control, which
// covers the area anyway.
BOOL CKernoView::OnEraseBkgnd(CDC* pDC) { return m_pControl ? TRUE : CView::OnEraseBkgnd(pDC); }

// The menu is tracked without asking for the chosen command back, so a choice arrives as an
// ordinary WM_COMMAND and runs through the message map like one from the main menu.
void CKernoView::OnContextMenu(CWnd*, CPoint point)
{
    // The view's own menu stands for the engine's.
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenu(menu, MF_STRING, kCmdCopy, u"&Copy");
    ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(menu, MF_STRING, kCmdBack, u"&Back");
    ::AppendMenu(menu, MF_STRING, kCmdForward, u"&Forward");
    ::AppendMenu(menu, MF_STRING, kCmdRefresh, u"&Refresh");
    ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(menu, MF_STRING | (CanSetUrl() ? 0 : MF_GRAYED), kCmdSetUrl, u"&Set URL...");
    ::AppendMenu(menu, MF_STRING | MF_GRAYED, kCmdHelp, u"Help...");
    const bool back = m_pControl && m_pControl->CanGoBack();
    const bool forward = m_pControl && m_pControl->CanGoForward();
    ::EnableMenuItem(menu, kCmdBack, MF_BYCOMMAND | (back ? MF_ENABLED : MF_GRAYED));
    ::EnableMenuItem(menu, kCmdForward, MF_BYCOMMAND | (forward ? MF_ENABLED : MF_GRAYED));
    // A menu opened from the keyboard comes with the point (-1, -1). It is put at the centre of
    // the view instead: for a client area of 400 by 300 that is (200, 150), converted to screen
    // coordinates as TrackPopupMenu expects.
    if (point.x == -1 && point.y == -1) {
        CRect rc;
        GetClientRect(&rc);
        point = rc.CenterPoint();
        ClientToScreen(&point);
    }
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

BOOL CKernoView::PreTranslateMessage(MSG* pMsg)
{
    if (!m_hWnd || !::IsWindow(m_hWnd)) return FALSE;
    // Alt+Left and Alt+Right are taken here, before the control's window receives them, and only
    // when they are meant for that window. The high bit of GetKeyState tells that Alt is down.
    if (pMsg->message == WM_SYSKEYDOWN && (pMsg->wParam == VK_LEFT || pMsg->wParam == VK_RIGHT) &&
        (::GetKeyState(VK_MENU) & 0x8000) && m_pControl && pMsg->hwnd == m_pControl->GetHwnd()) {
        if (pMsg->wParam == VK_LEFT) OnBack();
        else OnForward();
        return TRUE;
    }
    return CView::PreTranslateMessage(pMsg);
}

void CKernoView::OnBack()
{
    if (m_pControl) m_pControl->GoBack();
}

void CKernoView::OnForward()
{
    if (m_pControl) m_pControl->GoForward();
}

void CKernoView::OnRefresh()
{
    if (m_pControl) m_pControl->Refresh();
}

void CKernoView::OnCopy()
{
    if (m_pControl) m_pControl->ExecWB(kExecCopy);
}

void CKernoView::OnSelectAll()
{
    if (m_pControl) m_pControl->ExecWB(kExecSelectAll);
}

void CKernoView::OnPrintPage()
{
    if (!m_pControl) return;
    // The program's print dialog, on the printer Print Setup left, as the
    // editors print; the engine lays the page out on the chosen paper.
    CPrintInfo info;
    // Fails when the user cancels the dialog, and then nothing is printed and nothing reported.
    if (!DoPreparePrinting(&info)) return;
    // The print job is named after the page, else after the document, else "Page", so that it
    // never has an empty name.
    CString title = m_pControl->Title().c_str();
    if (title.IsEmpty())
        if (CDocument* document = GetDocument()) title = document->GetTitle();
    if (title.IsEmpty()) title = u"Page";
    if (!m_pControl->Print(info.m_pPD->m_pd.hDC, title.GetString()))
        AfxMessageBox(u"The page \"" + title + u"\" could not be printed.", MB_OK | MB_ICONEXCLAMATION);
}

void CKernoView::OnFind()
{
    if (!GetFindParameters()) return;
    // A new search starts from the page's start (or end).
    m_strFindBookmark.Empty();
    // The dialog open for another window now searches this page.
    if (!CEditorsFindReplaceDialog::ShowOpenFor(this, true)) CEditorsFindReplaceDialog::CreateFor(this, true);
}

LRESULT CKernoView::OnFindDialogMessage(WPARAM, LPARAM lParam)
{
    CEditorsFindReplaceDialog* dialog = CEditorsFindReplaceDialog::FromNotification(lParam);
    if (!dialog || !dialog->FindNext()) return 0;
    // The options must be stored before the search, because the direction and FindInPage's text
    // and flags are read from the shared parameters and not from the dialog.
    dialog->StoreNotifiedOptions();
    FindInPage(GetFindParameters()->searchDown);
    return 0;
}

// Next and Previous have fixed directions and ignore the one chosen in the dialog.
void CKernoView::OnFindNext() { FindInPage(true); }

void CKernoView::OnFindPrevious() { FindInPage(false); }

void CKernoView::OnUpdateFindAgain(CCmdUI* pCmdUI)
{
    const CXFindParameters* s = GetFindParameters();
    pCmdUI->Enable(m_pControl && s && !s->findWhat.IsEmpty());
}

// Searches from the last match, selects what it finds and remembers its place as a bookmark. It
// does not wrap round: at the end of the text it beeps and returns false.
bool CKernoView::FindInPage(bool forward)
{
    using TextRange = vesk::html::PageDocument::TextRange;
    const CXFindParameters* s = GetFindParameters();
    if (!m_pControl || !s || s->findWhat.IsEmpty()) return false;
    // A range over the body's text, at the last match (after it going on,
    // before it going back), else at the page's start or end.
    vesk::html::PageDocument document(*m_pControl, kPageWaitMs);
    // A page that does not answer within the wait gives an empty range, which is treated like text
    // that was not found.
    TextRange range = document ? document.CreateBodyRange() : TextRange();
    bool found = false;
    if (range) {
        // Collapse(true) leaves the range at its start and Collapse(false) at its end. Going
        // forward from a match must begin at its end, or the same match would be found again; a
        // search without a usable bookmark begins at the page's start instead, hence the opposite
        // argument.
        if (!m_strFindBookmark.IsEmpty() && range.MoveToBookmark(m_strFindBookmark.GetString()))
            range.Collapse(!forward);
        else
            range.Collapse(forward);
        const long flags = (s->wholeWord ? TextRange::WholeWord : 0) | (s->caseSensitive ? TextRange::MatchCase : 0);
        // The sign of the count gives the direction: a negative one searches back from the range.
        found = range.FindText(s->findWhat.GetString(), forward ? kFindCount : -kFindCount, flags);
    }
    if (!found) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        // The old bookmark is kept after a miss, so a search the other way continues from the last
        // match.
        return false;
    }
    range.Select();
    range.ScrollIntoView(true);
    // Taken after the match is found, so that the next call can continue from it. It is emptied by
    // OnFind and whenever a page completes.
    m_strFindBookmark = range.GetBookmark().c_str();
    return true;
}

void CKernoView::OnUpdateCopy(CCmdUI* pCmdUI)
{
    // A page still loading, busy with something else, or waiting for the
    // program, has no selection to copy now (and is not asked: it could not
    // answer within an update's wait, and would be reported as hung).
    // A bar's button takes the menu's last answer: asking pumps messages, and
    // a bar can rebuild its buttons meanwhile, freeing what its update holds.
    if (pCmdUI->m_pOther) {
        pCmdUI->Enable(m_bPageHadSelection);
        return;
    }
    bool selected = false;
    // The tests run from left to right and the page itself is asked last, so a page that is
    // loading or busy is never waited for.
    if (m_pControl && m_pControl->GetReadyState() == vesk::html::ReadyState::Complete && m_pControl->Responsive() &&
        !(m_pControl->Bridge() && m_pControl->Bridge()->InPageRequest())) {
        vesk::html::PageDocument document(*m_pControl, kUpdateWaitMs);
        const std::u16string type = document ? document.SelectionType() : std::u16string();
        // An empty type means that the document could not be reached, and it counts as no
        // selection.
        selected = !type.empty() && type != u"None";
    }
    // Remembered for the toolbar buttons, which take this answer in the branch above.
    m_bPageHadSelection = selected;
    pCmdUI->Enable(selected);
}

void CKernoView::OnUpdateBack(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pControl && m_pControl->CanGoBack()); }

void CKernoView::OnUpdateForward(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pControl && m_pControl->CanGoForward()); }

void CKernoView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pControl != nullptr); }

void CKernoView::Navigate(LPCTSTR address, LPCTSTR /*target*/)
{
    // This address is also the one PageMayReachProgram measures other pages against, so it changes
    // only here and not when the user follows a link.
    m_strAddress = address ? address : u"";
    m_strDisplayPath = m_strAddress;
    // Without a window there is no control yet; OnCreate starts the navigation then.
    m_bNavigationPending = m_hWnd == nullptr;
    ++m_nNavigations;
    if (m_pControl && !m_strAddress.IsEmpty()) m_pControl->Navigate2(m_strAddress.GetString());
}

void CKernoView::NavigateFile(LPCTSTR path, LPCTSTR displayPath)
{
    Navigate(path);
    // Navigate has just set the display path to the address, so the caller's path must be put in
    // afterwards. It lasts until NavigateComplete2 replaces it with the address arrived at.
    m_strDisplayPath = displayPath ? displayPath : m_strAddress.GetString();
}

void CKernoView::OpenUrl(LPCTSTR url)
{
    // Kept until the page has arrived: OnPageArrived takes the anchor from it and names it in the
    // message about an invalid path.
    m_strRequestedUrl = url ? url : u"";
    // A shortcut file stands for the address it holds; one without an
    // address shows nothing.
    if (IsInternetShortcut(m_strRequestedUrl)) m_strRequestedUrl = InternetShortcutUrl(m_strRequestedUrl);
    if (m_strRequestedUrl.IsEmpty()) return;
    const CString anchor = AnchorOf(m_strRequestedUrl);
    CString page = anchor.IsEmpty() ? m_strRequestedUrl : m_strRequestedUrl.Left(m_strRequestedUrl.ReverseFind(u'#'));
    if (page.Left(1) == u"/") page = u"file://" + page;
    // An anchor in the page shown now is a jump, not a new load.
    if (!anchor.IsEmpty() && m_pControl && m_hWnd && !m_strLoadedPage.IsEmpty() &&
        page.CompareNoCase(m_strLoadedPage) == 0)
        PostMessage(kPageArrived, kArrivedWithAnchor, 0);
    else
        Navigate(m_strRequestedUrl);
    BringViewForward();
}

CString CKernoView::AnchorOf(const CString& url)
{
    // Gives "top" for "a.htm#top". An address without '#' and one that ends in '#' both give an
    // empty string, which callers take as no anchor.
    const int hash = url.ReverseFind(u'#');
    return hash >= 0 ? url.Mid(hash + 1) : CString();
}

CString CKernoView::InvalidPathMessage(const CString& url)
{
    return u"The path \"" + url + u"\"\r\n is not valid. Use View/Edit Help Paths... dialog to set a valid path.";
}

CString CKernoView::MissingAnchorMessage(const CString& name)
{
    return u"The element \"" + name + u"\" was not found in this page.";
}

// Looks for an "a" element with this name and scrolls its top to the top of the window. It returns
// false when there is no control, when the page does not answer in time, and when the element is
// missing or has no position.
bool CKernoView::ScrollToAnchor(const CString& name)
{
    if (!m_pControl) return false;
    vesk::html::PageDocument document(*m_pControl, kPageWaitMs);
    const CComPtr<IDispatch> anchor = document ? document.TagItem(u"a", name.GetString()) : nullptr;
    long top = 0;
    if (!anchor || !vesk::html::PageDocument::PageTop(anchor, &top)) return false;
    document.ScrollTo(0, top);
    return true;
}

LRESULT CKernoView::OnPageArrived(WPARAM wParam, LPARAM)
{
    const CString requested = m_strRequestedUrl;
    // Cleared before any message box or wait, since both let other messages in, and a second
    // arrival must not handle the same request again.
    m_strRequestedUrl.Empty();
    if (wParam == kArrivedAsErrorPage) {
        AfxMessageBox(InvalidPathMessage(requested), MB_OK);
        return 0;
    }
    const CString anchor = AnchorOf(requested);
    // The window is tested after ScrollToAnchor, not before: its wait can pump messages, and the
    // view may have been destroyed meanwhile. In that case no message is shown.
    if (!anchor.IsEmpty() && m_pControl && !ScrollToAnchor(anchor) && m_hWnd && ::IsWindow(m_hWnd))
        AfxMessageBox(MissingAnchorMessage(anchor), MB_OK);
    return 0;
}

void CKernoView::BringViewForward()
{
    // A view that is not shown (a page running hidden) never takes the keys.
    if (!m_hWnd || !::IsWindow(m_hWnd) || !(GetStyle() & WS_VISIBLE)) return;
    // With no active document window, the activation below is skipped and only the focus step at
    // the end remains.
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    CMDIChildWnd* active = main && ::IsWindow(main->m_hWnd) ? main->MDIGetActive() : nullptr;
    CView* activeView = active ? active->GetActiveView() : nullptr;
    // Windows are compared rather than view objects. When this view is already the active one,
    // nothing is restored or activated.
    if (active && (!activeView || activeView->m_hWnd != m_hWnd)) {
        if (CFrameWnd* frame = GetParentFrame()) {
            frame->ShowWindow(frame->IsIconic() ? SW_RESTORE : SW_SHOW);
            frame->BringWindowToTop();
        }
        // The view losing its place is told first and this one second, so the two are not both
        // active at once.
        if (activeView && ::IsWindow(activeView->m_hWnd)) activeView->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
        SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    }
    // A frame left hidden (a tool window with no document window open)
    // keeps away from the keyboard.
    if (::IsWindowVisible(m_hWnd)) SendMessage(WM_SETFOCUS, 0, 0);
}

// Stops the page, moves activation to the main window and hides the control. The result tells the
// caller whether the page is still in the middle of a request to the program; a view without a
// control answers false.
bool CKernoView::LeaveForClose()
{
    if (m_pControl) m_pControl->Stop();
    if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->m_hWnd)) main->SetActiveWindow();
    if (m_pControl) ::ShowWindow(m_pControl->GetHwnd(), SW_HIDE);
    return m_pControl && m_pControl->Bridge() && m_pControl->Bridge()->InPageRequest();
}

LRESULT CKernoView::OnAttachClient(WPARAM, LPARAM lParam)
{
    m_clients.Attach(reinterpret_cast<IDispatch*>(lParam));
    return 0;
}

LRESULT CKernoView::OnDetachClient(WPARAM, LPARAM lParam)
{
    m_clients.Detach(reinterpret_cast<IDispatch*>(lParam));
    return 0;
}

void CKernoView::OnDraw(CDC*) {}

void CKernoView::SetPageSource(LPCTSTR title, LPCTSTR script, BOOL flag, CDocument* document, LPCTSTR initialUrl)
{
    m_strTabTitle = title ? title : u"";
    m_strScript = script ? script : u"";
    if (!m_strScript.IsEmpty()) ResolveScriptPath(m_strScript);
    m_bTabFlag = flag;
    m_pFrameDocument = document;
    // Zero stands for no text shown yet, so the next preview update loads the document even if the
    // text is the same as before.
    m_dwContentCrc = 0;
    if (document && initialUrl && *initialUrl) {
        m_strInitialUrl = initialUrl;
        // Posted and not navigated directly, because OnDeferredUpdate may first replace this
        // address with the one stored for the tab. Without a window there is nothing to post to.
        if (m_hWnd) PostMessage(kDeferredUpdate, 0, 0);
    } else {
        m_strInitialUrl.Empty();
    }
}

// Returns the first source editor among the document's views that still has a live window. Callers
// must expect null: a document may have views of other kinds only.
CSourceEdit* CKernoView::FirstSourceEditor(CDocument* document)
{
    if (!document) return nullptr;
    for (POSITION pos = document->GetFirstViewPosition(); pos;) {
        auto* source = dynamic_cast<CSourceEdit*>(document->GetNextView(pos));
        if (source && ::IsWindow(source->GetSafeHwnd())) return source;
    }
    return nullptr;
}

void CKernoView::ShowText(const CString& text, const CString& base)
{
    // The text and its base are remembered even when there is no control to show them.
    m_strShownText = text;
    m_strShownBase = base;
    if (!m_pControl) return;
    if (base.IsEmpty()) {
        LoadTextThroughMoniker(nullptr, text);
    } else {
        const CString address = FileAddress(base);
        LoadTextThroughMoniker(address, text);
    }
}

CString CKernoView::FileAddress(const CString& path)
{
    return (path.Left(1) == u"/" ? CString(u"file://") : CString(u"file:///")) + path;
}

void CKernoView::LoadTextThroughMoniker(LPCTSTR baseUrl, const CString& text)
{
    // The reference returned here is released at the end. A control without this interface cannot
    // show text that is not in a file, so the user is asked to save it first.
    IPersistMoniker* persist = m_pControl ? m_pControl->GetPersistMoniker() : nullptr;
    if (!persist) {
        WriteOutput(g_browserControlChoice == 2 ? u"You must save this editor before you can view it in Mozilla.\r\n"
                                          : u"You must save this editor before you can view it in the browser.\r\n");
        return;
    }
    // One moniker serves all loads of this view and is given new content for each; the destructor
    // deletes it.
    if (!m_pMoniker) m_pMoniker = new CXHtmlCustomMoniker;
    // The length is passed explicitly, so text containing a zero character is not cut short there.
    std::u16string content(text.GetString(), static_cast<size_t>(text.GetLength()));
    if (baseUrl) {
        m_pMoniker->SetContent(baseUrl, std::move(content));
    } else {
        // Without a base, the address is made from the path of the editor's document, and for an
        // unsaved one from a name in the data folder. It serves as the page's address only; the
        // content is still the text passed in.
        CSourceEdit* source = FirstSourceEditor(m_pFrameDocument);
        CString path = source && source->GetDocument() ? source->GetDocument()->GetPathName() : CString();
        if (path.IsEmpty()) path = g_dataPath + u"/Temp/phantom.html";
        const CString address = FileAddress(path);
        m_pMoniker->SetContent(address, std::move(content));
    }
    IBindCtx* context = nullptr;
    if (SUCCEEDED(CreateBindCtx(0, &context))) {
        IMoniker* moniker = nullptr;
        m_pMoniker->QueryInterface(IID_IMoniker, reinterpret_cast<void**>(&moniker));
        // Each load replaces the page here, so the text is loaded once; the
        // moniker lets go of it afterwards.
        persist->Load(TRUE, moniker, context, STGM_READWRITE);
        m_pMoniker->SetText(std::u16string());
        if (moniker) moniker->Release();
        context->Release();
    }
    persist->Release();
}

bool CKernoView::ShowCodeUrl(const CString& url)
{
    const int mark = url.Find(u'?');
    if (mark < 0) return false;
    const int prefix = static_cast<int>(std::char_traits<char16_t>::length(kCodePrefix));
    ShowText(url.Mid(mark + 1), url.Mid(prefix, mark - prefix));
    return true;
}

void CKernoView::ShowDocumentText()
{
    CSourceEdit* source = FirstSourceEditor(m_pFrameDocument);
    CSourceDoc* doc = source ? source->GetSourceDocument() : nullptr;
    if (!doc) return;
    const DWORD crc = doc->ComputeContentCrc();
    // Update requests can come without a change in the text, and reloading the page for those
    // would be wasted work. Setting m_dwContentCrc to 0 forces the next load.
    if (crc == m_dwContentCrc) return;
    m_dwContentCrc = crc;
    // Relative names resolve against the document's folder; an unsaved
    // document stands in the data folder's Temp folder.
    CString base = m_pFrameDocument->GetPathName();
    if (base.IsEmpty()) base = g_dataPath + u"/Temp/phantom.html";
    const std::u16string text = doc->GetSaveText();
    ShowText(CString(text.c_str()), base);
}

LRESULT CKernoView::OnUpdatePreview(WPARAM, LPARAM lParam)
{
    // An address sent with the message is shown as it is. The script and the document are
    // consulted only when none is sent.
    if (lParam) {
        const CString url = reinterpret_cast<LPCTSTR>(lParam);
        if (url.IsEmpty()) return 0;
        if (url.Left(7) != kCodePrefix) {
            if (m_pControl) m_pControl->Navigate2(url.GetString());
        } else {
            ShowCodeUrl(url);
        }
        return 0;
    }
    // A page set for the tab stays shown.
    if (!m_pFrameDocument || BeginsWithNoCase(m_strInitialUrl, u"http://") ||
        BeginsWithNoCase(m_strInitialUrl, u"file://"))
        return 0;
    CSourceEdit* source = FirstSourceEditor(m_pFrameDocument);
    // The script computes the address only when there is a live editor to pass to it; otherwise
    // the document's own text is shown.
    if (!m_strScript.IsEmpty() && m_strScript.Find(u".script") >= 0 && source) {
        VARIANT editor, name, result;
        VariantInit(&editor);
        VariantInit(&name);
        VariantInit(&result);
        // The variant takes over the reference to the script object, and VariantClear below
        // releases it. When no object can be made, the script receives an empty variant.
        if (IDispatch* object = CSourceEdit::s_makeScriptEditor ? CSourceEdit::s_makeScriptEditor(source) : nullptr) {
            editor.vt = VT_DISPATCH;
            editor.pdispVal = object;
        }
        name.vt = VT_BSTR;
        name.bstrVal = SysAllocStringLen(m_strTabTitle.GetString(), m_strTabTitle.GetLength());
        // The script function gets the editor object and the tab's title, so one script can serve
        // several tabs.
        CallScriptFunctionChecked(m_strScript, &result, u"OnGetURL", &editor, &name);
        CString answer;
        // Copied before the variants are cleared, since clearing the result frees its string. A
        // result that is not a string counts as an empty answer.
        if (result.vt == VT_BSTR && result.bstrVal) answer = result.bstrVal;
        VariantClear(&editor);
        VariantClear(&name);
        VariantClear(&result);
        // An empty answer means the document's own text. An answer with the code prefix carries
        // the text itself, falling back to the document's text if it has no '?'. Anything else is
        // an address to visit.
        if (answer.IsEmpty()) {
            ShowDocumentText();
        } else if (answer.Left(7) == kCodePrefix) {
            if (!ShowCodeUrl(answer)) ShowDocumentText();
        } else if (m_pControl) {
            // The address already shown is refreshed, and another one is requested with headers
            // against caching, so that the preview does not show a stale copy.
            if (answer.CompareNoCase(m_pControl->LocationURL().c_str()) == 0) m_pControl->Refresh();
            else m_pControl->Navigate2(answer.GetString(), 14, {}, u"Cache-Control: no-cache,no-store\r\nPragma: no-cache");
        }
        return 0;
    }
    ShowDocumentText();
    return 0;
}

LRESULT CKernoView::OnDeferredUpdate(WPARAM, LPARAM)
{
    // The address the user set for the tab, as the document keeps it.
    if (m_pFrameDocument && GetMainFrameWindow()) {
        // A tab titled "Preview" is stored under "View:Preview"; OnSetUrl writes the same name, so
        // the two must change together.
        CPropertyValue value(u"View:" + m_strTabTitle);
        if (SendToMainFrame(UM_GET_PROJECT_PROPERTY, reinterpret_cast<WPARAM>(m_pFrameDocument),
                            reinterpret_cast<LPARAM>(&value)) &&
            value.m_value.vt == VT_BSTR && value.m_value.bstrVal)
            m_strInitialUrl = value.m_value.bstrVal;
    }
    // When the document has no string stored, the address from SetPageSource is still in place. A
    // stored empty string clears it, and then nothing is loaded here.
    if (m_pControl && !m_strInitialUrl.IsEmpty()) m_pControl->Navigate2(m_strInitialUrl.GetString());
    return 0;
}

bool CKernoView::CanSetUrl() const
{
    // Both tests are needed: ".dscript" does not contain ".script", because a 'd' follows its dot.
    return m_strScript.Find(u".script") >= 0 || m_strScript.Find(u".dscript") >= 0;
}

void CKernoView::OnUpdateSetUrl(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSetUrl()); }

void CKernoView::OnSetUrl()
{
    if (!GetMainFrameWindow()) return;
    InputBoxRequest request;
    request.prompt = u"Enter a new initial url or enter an empty url to use the computed url.";
    request.text = m_strInitialUrl;
    // Any answer but 1 leaves the tab and the stored address as they were.
    if (SendToMainFrame(UM_INPUT_BOX, 0, reinterpret_cast<LPARAM>(&request)) != 1) return;
    m_strInitialUrl = request.text;
    // The main window is looked up again, since it may have gone while the input box was open.
    if (m_pFrameDocument && GetMainFrameWindow()) {
        CPropertyValue value(u"View:" + m_strTabTitle);
        value.m_value.vt = VT_BSTR;
        value.m_value.bstrVal = SysAllocStringLen(m_strInitialUrl.GetString(), m_strInitialUrl.GetLength());
        SendToMainFrame(UM_SET_PROJECT_PROPERTY, reinterpret_cast<WPARAM>(m_pFrameDocument),
                        reinterpret_cast<LPARAM>(&value));
    }
    if (m_strInitialUrl.IsEmpty()) {
        // The computed page again, its text shown even when unchanged.
        m_dwContentCrc = 0;
        // With no address in the message and m_strInitialUrl now empty, OnUpdatePreview goes on to
        // the script or the document's text.
        PostMessage(UM_EDITOR_UPDATE_PREVIEW, 0, 0);
    } else if (m_pControl) {
        m_pControl->Navigate2(m_strInitialUrl.GetString());
    }
}

// The leading "::" selects the free function. Without it the name would find this member, which
// takes one argument.
bool CKernoView::PageMayReachProgram(const CString& url) const { return ::PageMayReachProgram(url, m_strAddress); }

void CKernoView::NavigateComplete2(const std::u16string& url)
{
    m_strDisplayPath = url.c_str();
    // A page that a page led to at another site got an external object
    // without names from the control: it cannot drive the program.
    TraceRefusedPage(m_pControl, m_strDisplayPath);
}

void CKernoView::DocumentComplete(const std::u16string& url)
{
    const CString done = url.c_str();
    const int hash = done.ReverseFind(u'#');
    m_strLoadedPage = hash > 0 ? done.Left(hash) : done;
    // A bookmark stands for a place in the page it was taken in only.
    m_strFindBookmark.Empty();
    if (!m_hWnd) return;
    if (done.Find(vesk::html::WebBrowserControl::kErrorPageName) >= 0) {
        // The page that failed, as it was asked for (its address after the
        // error page's '#' when the program did not ask for it).
        if (m_strRequestedUrl.IsEmpty()) m_strRequestedUrl = AnchorOf(done);
        // Posted so that the control's event returns before a message box opens or the page is
        // waited for. The request stays in m_strRequestedUrl until OnPageArrived has read it.
        PostMessage(kPageArrived, kArrivedAsErrorPage, 0);
    } else if (!AnchorOf(m_strRequestedUrl).IsEmpty()) {
        PostMessage(kPageArrived, kArrivedWithAnchor, 0);
    } else {
        // A request without an anchor is finished now. Left in place, it would be named in the
        // message if some later page failed.
        m_strRequestedUrl.Empty();
    }
}

void CKernoView::TitleChange(const std::u16string& title)
{
    // A page of an editor's frame leaves the title to the frame's document.
    CDocument* document = GetDocument();
    // An empty title is ignored, so the document keeps the title it had.
    if (!title.empty() && document && !m_pFrameDocument) document->SetTitle(title.c_str());
}
