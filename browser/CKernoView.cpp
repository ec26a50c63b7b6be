#include "browser/CKernoView.h"

#include "platform/html/WebBrowserControl.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDocument.h"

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
// The page commands' numbers for the control.
constexpr int kExecCopy = 12;
constexpr int kExecSelectAll = 17;
} // namespace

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
ON_UPDATE_COMMAND_UI(kCmdBack, OnUpdateBack)
ON_UPDATE_COMMAND_UI(kCmdToolsBack, OnUpdateBack)
ON_UPDATE_COMMAND_UI(kCmdForward, OnUpdateForward)
ON_UPDATE_COMMAND_UI(kCmdToolsNext, OnUpdateForward)
ON_UPDATE_COMMAND_UI(kCmdRefresh, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(kCmdCopy, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(kCmdSelectAll, OnUpdateAlways)
END_MESSAGE_MAP()

CKernoView::~CKernoView() = default;

void CKernoView::OnDestroy()
{
    // The control goes with its window, a child of this one: from now on it
    // tells this view nothing, and the view forgets it.
    if (m_pControl) {
        m_pControl->SetEvents(nullptr);
        ::ShowWindow(m_pControl->GetHwnd(), SW_HIDE);
        m_pControl = nullptr;
    }
    CView::OnDestroy();
}

int CKernoView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1) return -1;
    CRect rc;
    GetClientRect(&rc);
    m_pControl = vesk::html::WebBrowserControl::Create(m_hWnd, rc, kControlId, this);
    if (m_pControl && m_bNavigationPending && !m_strAddress.IsEmpty()) {
        m_bNavigationPending = FALSE;
        m_pControl->Navigate2(m_strAddress.GetString());
    }
    return 0;
}

void CKernoView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (m_pControl) ::MoveWindow(m_pControl->GetHwnd(), 0, 0, cx, cy, TRUE);
}

void CKernoView::OnSetFocus(CWnd* pOldWnd)
{
    // The page takes the keys of its view.
    if (m_pControl && ::IsWindow(m_pControl->GetHwnd())) ::SetFocus(m_pControl->GetHwnd());
    else CView::OnSetFocus(pOldWnd);
}

BOOL CKernoView::OnEraseBkgnd(CDC* pDC) { return m_pControl ? TRUE : CView::OnEraseBkgnd(pDC); }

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
    ::AppendMenu(menu, MF_STRING | MF_GRAYED, kCmdSetUrl, u"&Set URL...");
    ::AppendMenu(menu, MF_STRING | MF_GRAYED, kCmdHelp, u"Help...");
    const bool back = m_pControl && m_pControl->CanGoBack();
    const bool forward = m_pControl && m_pControl->CanGoForward();
    ::EnableMenuItem(menu, kCmdBack, MF_BYCOMMAND | (back ? MF_ENABLED : MF_GRAYED));
    ::EnableMenuItem(menu, kCmdForward, MF_BYCOMMAND | (forward ? MF_ENABLED : MF_GRAYED));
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

void CKernoView::OnUpdateBack(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pControl && m_pControl->CanGoBack()); }

void CKernoView::OnUpdateForward(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pControl && m_pControl->CanGoForward()); }

void CKernoView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pControl != nullptr); }

void CKernoView::Navigate(LPCTSTR address, LPCTSTR /*target*/)
{
    m_strAddress = address ? address : u"";
    m_strDisplayPath = m_strAddress;
    m_bNavigationPending = m_hWnd == nullptr;
    ++m_nNavigations;
    if (m_pControl && !m_strAddress.IsEmpty()) m_pControl->Navigate2(m_strAddress.GetString());
}

void CKernoView::NavigateFile(LPCTSTR path, LPCTSTR displayPath)
{
    Navigate(path);
    m_strDisplayPath = displayPath ? displayPath : m_strAddress.GetString();
}

void CKernoView::OpenUrl(LPCTSTR url) { Navigate(url); }

void CKernoView::OnDraw(CDC*) {}

void CKernoView::SetTabInfo(LPCTSTR title, LPCTSTR script, BOOL flag, CDocument* document, LPCTSTR startPage)
{
    m_strTabTitle = title ? title : u"";
    m_strScript = script ? script : u"";
    m_bTabFlag = flag;
    m_pFrameDocument = document;
    if (startPage && *startPage) Navigate(startPage);
}

void CKernoView::NavigateComplete2(const std::u16string& url)
{
    m_strDisplayPath = url.c_str();
}

void CKernoView::DocumentComplete(const std::u16string&) {}

void CKernoView::TitleChange(const std::u16string& title)
{
    // A page of an editor's frame leaves the title to the frame's document.
    CDocument* document = GetDocument();
    if (!title.empty() && document && !m_pFrameDocument) document->SetTitle(title.c_str());
}
