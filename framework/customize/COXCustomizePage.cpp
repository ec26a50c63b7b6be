/*
 * Base of the customisation pages: a child window built from a dialog template, whose life the
 * manager directs. Load creates the window on the first visit and merely shows it later, and
 * Unload only hides it, so what the user entered survives switching pages until the window is
 * destroyed. Create calls SetupControls once the window exists, and that is where derived pages
 * fill and arrange their controls.
 */
#include "framework/customize/COXCustomizePage.h"

#include "framework/customize/COXCustomizeManager.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win/commctrl/commctrl_common.h"
#include "platform/win/dialogs/dialogs.h"

IMPLEMENT_DYNCREATE(COXCustomizePage, CWnd)

COXCustomizePage::COXCustomizePage() = default;

COXCustomizePage::~COXCustomizePage()
{
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL COXCustomizePage::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd, int left, int top, int right, int bottom,
                              UINT nID, DWORD dwStyle)
{
    ::InitCommonControls();

    CREATESTRUCT cs{};
    // Visibility is held back so that the page does not appear before its controls are set up;
    // ShowWindow at the end makes up for it.
    cs.style = static_cast<LONG>(dwStyle & ~WS_VISIBLE);
    cs.hwndParent = AfxHwndOf(pParentWnd);
    cs.x = left;
    cs.y = top;
    cs.cx = right - left;
    cs.cy = bottom - top;
    if (!PreCreateWindow(cs)) return FALSE;

    // The hook ties this object to the window while it is being created and must come off right
    // after. If unhooking reports that no window was caught, PostNcDestroy does the usual
    // clean-up.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogParam(AfxGetResourceHandle(), lpszTemplateName, AfxHwndOf(pParentWnd), &AfxDlgProc, 0);
    if (!AfxUnhookWindowCreate()) PostNcDestroy();
    if (!hWnd) return FALSE;

    const DWORD style = static_cast<DWORD>(cs.style) & ~WS_CAPTION;
    // Whatever the template says, the page ends up as a child without a caption.
    ModifyStyle(WS_CAPTION, style | WS_CHILD);
    ModifyStyleEx(WS_EX_CLIENTEDGE, cs.dwExStyle & ~WS_EX_CLIENTEDGE);
    SetDlgCtrlID(static_cast<int>(nID));

    // Runs while the page still has its template size. Load asks for 0 by 0, and the manager's
    // PlaceActivePage gives the real size afterwards.
    SetupControls();

    SetWindowPos(nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (dwStyle & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

BOOL COXCustomizePage::Load(COXCustomizeManager* pCustomizeManager)
{
    if (::IsWindow(m_hWnd)) {
        ShowWindow(SW_SHOW);
        return TRUE;
    }
    // Set before Create so that SetupControls in a derived page can already reach the manager; a
    // failure takes it back.
    m_pCustomizeManager = pCustomizeManager;
    const LPCTSTR name = MAKEINTRESOURCE(m_nDialogID & 0xFFFF);
    if (!pCustomizeManager ||
        !Create(name, pCustomizeManager->GetPagesParent(), 0, 0, 0, 0, COXCustomizeManager::IDC_SHORTCUT_BAR,
                WS_CHILD | WS_VISIBLE)) {
        m_pCustomizeManager = nullptr;
        return FALSE;
    }
    return TRUE;
}

void COXCustomizePage::Unload()
{
    if (::IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
}

// An override that returns FALSE to OK or Cancel keeps the dialog open and brings its page to the
// front.
BOOL COXCustomizePage::OnCloseManager(BOOL) { return TRUE; }
BOOL COXCustomizePage::SaveWorkspaceState() { return TRUE; }
BOOL COXCustomizePage::ApplyChanges() { return TRUE; }
BOOL COXCustomizePage::IsSupportingApplyButton() { return TRUE; }
CString COXCustomizePage::GetTitle() const { return CString(); }
UINT COXCustomizePage::GetImageResourceID() const { return 0; }
COLORREF COXCustomizePage::GetImageMask() const { return RGB(192, 192, 192); }
CString COXCustomizePage::GetTooltip() const { return CString(); }
CString COXCustomizePage::GetGroup() const { return CString(u"Customize"); }

const DLGTEMPLATE* COXCustomizePage::RegisterPageTemplate(UINT nID, std::initializer_list<DLGITEMTEMPLATE> items,
                                                          short cx, short cy)
{
    // Not freed here, since the registration is given its address; call this once for each id and
    // keep the result.
    auto* t = new DLGTEMPLATE;
    t->style = WS_CHILD | DS_CONTROL | DS_SETFONT | DS_3DLOOK;
    t->cx = cx;
    t->cy = cy;
    t->typeface = u"MS Sans Serif";
    t->pointsize = 8;
    t->items.assign(items.begin(), items.end());
    ::RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(nID), t);
    return t;
}

void COXCustomizePage::DoDataExchange(CDataExchange*) {}

BOOL COXCustomizePage::UpdateData(BOOL bSaveAndValidate)
{
    return CDataExchange::Run(this, bSaveAndValidate, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

void COXCustomizePage::SetupControls()
{
    UpdateData(FALSE);
    // Children are removed here, so an override must call this version before it sets its own
    // constraints.
    m_LayoutManager.Detach();
    m_LayoutManager.RemoveAllChildren();
    m_LayoutManager.Attach(this);
}

BOOL COXCustomizePage::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
    CFrameWnd* topFrame = GetTopLevelFrame();
    // In help mode the message is left to the frame, with no dialog navigation.
    if (topFrame && topFrame->m_bHelpMode != CFrameWnd::HELP_INACTIVE) return FALSE;
    // The frames around the dialog first: their accelerators work while a
    // page has the focus.
    for (CFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame())
        if (frame->PreTranslateMessage(pMsg)) return TRUE;
    if (!::GetWindow(m_hWnd, GW_CHILD)) return FALSE;
    // Gives the page Tab, arrow and mnemonic keys, which a plain child window would not handle.
    return ::IsDialogMessage(m_hWnd, pMsg);
}

LRESULT COXCustomizePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        // Detached while the window still exists, which leaves the object ready for Load to create
        // a new one.
        if (m_LayoutManager.GetContainer()) m_LayoutManager.Detach();
        m_bInitialized = FALSE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
