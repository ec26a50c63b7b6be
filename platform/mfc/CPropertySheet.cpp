/*
 * Runs a set of pages behind a tab control, as a modal dialog with buttons or as a modeless window
 * without them. CreateSheet builds a template in memory, makes the window, fills the tabs, has
 * Layout size everything and brings up the start page. Tab clicks, Ctrl+Tab and calls from code
 * end in ActivatePage, which makes a page's window on first use and moves m_nCurPage. m_pages and
 * the tab items must keep the same order, since one index serves both. EndDialog leads out: it
 * stops the modal loop or destroys a modeless window.
 */
#include "platform/mfc/CPropertySheet.h"

#include "platform/mfc/CPropertyPage.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/commctrl/tabctrl.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertySheet::CPropertySheet() = default;

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_nStartPage(iSelectPage)
{
    m_strCaption.LoadString(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_strCaption(pszCaption ? pszCaption : u""), m_nStartPage(iSelectPage)
{
}

CPropertySheet::~CPropertySheet()
{
    // The sheet does not own its pages, so it only clears their pointers back to it; a page that
    // lives longer must not reach a sheet that is gone.
    for (CPropertyPage* p : m_pages) p->m_pSheet = nullptr;
}

// --- Pages ---------------------------------------------------------------------

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    // A null page and one already in the list are ignored, so a page has one index at most.
    if (!pPage || GetPageIndex(pPage) >= 0) return;
    m_pages.push_back(pPage);
    pPage->m_pSheet = this;
    if (m_hWnd) {
        // The page is already in m_pages, so the count less one is its own index and the tab lands
        // at the same place. The sheet is not laid out again: the page gets the area measured at
        // creation.
        m_tab.InsertItem(GetPageCount() - 1, pPage->GetCaption());
        if (m_nCurPage < 0) ActivatePage(0, FALSE);
    }
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

void CPropertySheet::RemovePage(int nPage)
{
    // The pointer overload passes -1 for a page that is not in the list, which ends here.
    if (nPage < 0 || nPage >= GetPageCount()) return;
    CPropertyPage* page = m_pages[static_cast<size_t>(nPage)];
    const bool wasActive = nPage == m_nCurPage;
    if (page->m_hWnd) page->DestroyWindow();
    page->m_pSheet = nullptr;
    page->m_bFirstSetActive = TRUE;
    m_pages.erase(m_pages.begin() + nPage);
    if (!m_hWnd) return;
    m_tab.DeleteItem(nPage);
    if (wasActive) {
        // With no current page, ActivatePage has nothing to ask or hide. The page that moved into
        // the slot comes up, or else the new last one: removing page 2 of three gives min(2, 1) =
        // 1.
        m_nCurPage = -1;
        if (!m_pages.empty()) ActivatePage(std::min(nPage, GetPageCount() - 1), FALSE);
    } else if (m_nCurPage > nPage) {
        // The active page slid down one place: with page 2 active, removing page 0 makes it page
        // 1.
        --m_nCurPage;
        m_tab.SetCurSel(m_nCurPage);
    }
}

void CPropertySheet::ForgetPage(CPropertyPage* pPage)
{
    // pPage is only compared, not read through. Unlike RemovePage, this brings up no other page
    // when the active one goes.
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    if (it == m_pages.end()) return;
    const int i = static_cast<int>(it - m_pages.begin());
    m_pages.erase(it);
    if (m_hWnd) m_tab.DeleteItem(i);
    if (m_nCurPage == i) m_nCurPage = -1;
    else if (m_nCurPage > i) --m_nCurPage;
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

int CPropertySheet::GetActiveIndex() const
{
    if (m_hWnd) return m_nCurPage;
    // A start index past the end counts as 0, as it does in CreateSheet.
    return static_cast<int>(m_nStartPage) < GetPageCount() ? static_cast<int>(m_nStartPage) : 0;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
    if (!m_hWnd) {
        m_nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return ActivatePage(nPage, TRUE);
}

// Asks the current page, makes the next one if needed, asks that through OnSetActive, and only
// then hides, shows and records. Until then m_nCurPage holds the old index, so a refusal or a
// failed creation can put the tab selection back with it. Callers pass FALSE for bAskCurrent when
// the current page has already agreed or there is none.
BOOL CPropertySheet::ActivatePage(int nPage, BOOL bAskCurrent)
{
    CPropertyPage* next = GetPage(nPage);
    if (!next) return FALSE;
    CPropertyPage* cur = GetPage(m_nCurPage);
    if (cur == next && next->m_hWnd) return TRUE;
    if (cur && cur->m_hWnd && bAskCurrent && !cur->OnKillActive()) {
        m_tab.SetCurSel(m_nCurPage);  // the page refused to go: its tab stays selected
        return FALSE;
    }
    if (!next->m_hWnd) {
        next->m_pSheet = this;
        next->m_bFirstSetActive = TRUE;
        const DLGTEMPLATE* t = next->PageTemplate();
        if (!t || !next->CreateIndirect(t, this)) {
            m_tab.SetCurSel(m_nCurPage);
            return FALSE;
        }
        // After the tab in the tab order, over its display area.
        ::SetWindowPos(next->m_hWnd, m_tab.m_hWnd, m_rcPage.left, m_rcPage.top, m_rcPage.Width(), m_rcPage.Height(),
                       SWP_NOACTIVATE);
    }
    // During this call GetActiveIndex still answers the page being left.
    if (!next->OnSetActive()) {
        m_tab.SetCurSel(m_nCurPage);
        return FALSE;
    }
    if (cur && cur->m_hWnd) cur->ShowWindow(SW_HIDE);
    next->ShowWindow(SW_SHOW);
    m_nCurPage = nPage;
    m_tab.SetCurSel(nPage);
    return TRUE;
}

void CPropertySheet::PageChanged()
{
    // A modeless sheet has no Apply button, so the call ends here.
    HWND apply = ::GetDlgItem(m_hWnd, static_cast<int>(ID_APPLY_NOW));
    if (!apply) return;
    const bool any = std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* p) { return p->m_bModified; });
    ::EnableWindow(apply, any);
}

void CPropertySheet::CancelToClose()
{
    // Only the text changes; the button keeps IDCANCEL and still runs OnCancelButton.
    if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL)) ::SetWindowText(cancel, u"Close");
}

// --- Making the sheet ---------------------------------------------------------------

BOOL CPropertySheet::CreateSheet(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle, bool withButtons)
{
    if (m_hWnd) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (m_pages.empty()) {
        ::SetLastError(ERROR_INVALID_PARAMETER);  // a sheet needs a page
        return FALSE;
    }
    // The sheet's font is its first page's, so that page units agree.
    const DLGTEMPLATE* first = m_pages.front()->PageTemplate();
    if (!first) return FALSE;
    // The template is a member, so it is reset here; otherwise the items of an earlier DoModal
    // would still be in it.
    m_template = DLGTEMPLATE{};
    // The window starts hidden whatever the caller asked; Create and DoModal show it once the
    // layout and the first page are done.
    m_template.style = (dwStyle & ~WS_VISIBLE) | DS_SETFONT | DS_3DLOOK;
    m_template.dwExtendedStyle = dwExStyle | WS_EX_CONTROLPARENT;
    m_template.title = m_strCaption;
    m_template.pointsize = first->pointsize;
    m_template.typeface = first->typeface;
    m_template.weight = first->weight;
    m_template.italic = first->italic;
    m_template.cx = 100;
    m_template.cy = 60;
    m_template.items.push_back(DLGITEMTEMPLATE{WC_TABCONTROL, u"", static_cast<WORD>(AFX_IDC_TAB_CONTROL), 0, 0, 10, 10,
                                               WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | WS_GROUP});
    if (withButtons) {
        m_template.items.push_back(
            DLGITEMTEMPLATE{u"Button", u"OK", IDOK, 0, 0, 50, 14, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON});
        m_template.items.push_back(DLGITEMTEMPLATE{u"Button", u"Cancel", IDCANCEL, 0, 0, 50, 14, WS_VISIBLE | WS_TABSTOP});
        m_template.items.push_back(DLGITEMTEMPLATE{u"Button", u"&Apply", static_cast<WORD>(ID_APPLY_NOW), 0, 0, 50, 14,
                                                   WS_VISIBLE | WS_TABSTOP | WS_DISABLED});
    }
    ::InitCommonControls();
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParam(AfxGetResourceHandle(), &m_template, AfxHwndOf(pParentWnd), &AfxDlgProc, 0);
    if (!AfxUnhookWindowCreate()) PostNcDestroy();
    if (!hWnd) return FALSE;
    m_tab.SubclassDlgItem(AFX_IDC_TAB_CONTROL, this);
    // The tabs go in before Layout, because the tab row is part of what AdjustRect measures.
    for (int i = 0; i < GetPageCount(); ++i) m_tab.InsertItem(i, m_pages[static_cast<size_t>(i)]->GetCaption());
    Layout(withButtons);
    m_nCurPage = -1;
    const int start = static_cast<int>(m_nStartPage) < GetPageCount() ? static_cast<int>(m_nStartPage) : 0;
    // A start page that fails gives way to page 0; when that fails too there is nothing to show
    // and the window goes.
    if (!ActivatePage(start, FALSE) && !ActivatePage(0, FALSE)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

void CPropertySheet::Layout(bool withButtons)
{
    // The largest page, in this sheet's dialog units.
    int cx = 0, cy = 0;
    for (CPropertyPage* p : m_pages) {
        if (const DLGTEMPLATE* t = p->PageTemplate()) {
            cx = std::max(cx, static_cast<int>(t->cx));
            cy = std::max(cy, static_cast<int>(t->cy));
        }
    }
    CRect page(0, 0, cx, cy);
    ::MapDialogRect(m_hWnd, &page);
    CRect margin(0, 0, 7, 7);
    ::MapDialogRect(m_hWnd, &margin);
    CRect button(0, 0, 50, 14);
    ::MapDialogRect(m_hWnd, &button);
    CRect gap(0, 0, 4, 4);
    ::MapDialogRect(m_hWnd, &gap);

    // AdjustRect with TRUE turns the wanted page area into the control's outer rectangle, which
    // can start at negative coordinates. If it gave left -4 and the margin were 10 pixels, the
    // offset would be 14 and the control would start at 10.
    CRect tab = page;
    m_tab.AdjustRect(TRUE, &tab);
    tab.OffsetRect(margin.right - tab.left, margin.bottom - tab.top);
    m_tab.MoveWindow(&tab);
    // The outer rectangle is turned back into the page area, now in the sheet's client
    // coordinates; ActivatePage places new pages there.
    m_rcPage = tab;
    m_tab.AdjustRect(FALSE, &m_rcPage);

    CRect client(0, 0, tab.right + margin.right, tab.bottom + margin.bottom);
    if (withButtons) {
        const int y = tab.bottom + margin.bottom;
        int x = tab.right - button.Width();
        // Placed from the right edge leftwards, so they read OK, Cancel, Apply on screen.
        for (int id : {static_cast<int>(ID_APPLY_NOW), IDCANCEL, IDOK}) {
            ::MoveWindow(::GetDlgItem(m_hWnd, id), x, y, button.Width(), button.Height(), TRUE);
            x -= button.Width() + gap.right;
        }
        client.bottom = y + button.Height() + margin.bottom;
    }
    ::AdjustWindowRectEx(&client, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    // The value -1 asks for the default style. A caller's style without WS_VISIBLE leaves the
    // sheet hidden.
    if (dwStyle == static_cast<DWORD>(-1)) dwStyle = WS_SYSMENU | WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
    if (!pParentWnd) pParentWnd = AfxGetMainWnd();
    m_bModal = false;
    if (!CreateSheet(pParentWnd, dwStyle, dwExStyle, false)) return FALSE;
    if (dwStyle & WS_VISIBLE) ShowWindow(SW_SHOW);
    return TRUE;
}

INT_PTR CPropertySheet::DoModal()
{
    CWinApp* app = AfxGetApp();
    if (app) app->EnableModeless(FALSE);
    HWND hWndTop = nullptr;
    HWND hWndParent = AfxHwndOf(CWnd::GetSafeOwner(m_pParentWnd, &hWndTop));
    BOOL bEnableParent = FALSE;
    // Only a parent that was enabled is disabled and later enabled again, so one that was already
    // disabled stays so.
    if (hWndParent && ::IsWindowEnabled(hWndParent)) {
        ::EnableWindow(hWndParent, FALSE);
        bEnableParent = TRUE;
    }
    m_bModal = true;
    m_nModalResult = -1;
    // Set before the pages are made, so that EndDialog called by a page during creation takes the
    // modal path and the loop below is not entered.
    m_nFlags |= WF_CONTINUEMODAL;
    const DWORD style = WS_SYSMENU | WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    if (CreateSheet(CWnd::FromHandle(hWndParent), style, 0, true)) {
        CenterWindow();
        ShowWindow(SW_SHOWNORMAL);
        if (CPropertyPage* p = GetActivePage()) {
            // The first control of the page takes the keyboard.
            if (HWND first = ::GetNextDlgTabItem(p->m_hWnd, nullptr, FALSE)) ::SetFocus(first);
        }
        if (m_nFlags & WF_CONTINUEMODAL) RunModalLoop(0);
        if (m_hWnd)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    // The parent is enabled before the sheet is destroyed: a disabled window cannot take the
    // activation, which would then go to some other window.
    if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
    if (hWndParent && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndParent);
    if (m_hWnd) DestroyWindow();
    AfterDestroy();
    m_bModal = false;
    if (app) app->EnableModeless(TRUE);
    return m_nModalResult;
}

void CPropertySheet::AfterDestroy()
{
    m_nCurPage = -1;
    for (CPropertyPage* p : m_pages) {
        p->m_bModified = FALSE;
        p->m_bFirstSetActive = TRUE;
    }
}

void CPropertySheet::EndDialog(int nEndID)
{
    // While modal the window must outlive this call, which may come from one of its own handlers:
    // the loop is told to stop and DoModal destroys the sheet.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) {
        EndModalLoop(nEndID);
        return;
    }
    m_nModalResult = nEndID;
    if (m_hWnd) DestroyWindow();
    AfterDestroy();
}

BOOL CPropertySheet::PressButton(int nButton)
{
    int id = 0;
    switch (nButton) {
    case PSBTN_OK: id = IDOK; break;
    case PSBTN_CANCEL: id = IDCANCEL; break;
    case PSBTN_APPLYNOW: id = static_cast<int>(ID_APPLY_NOW); break;
    default: return FALSE;
    }
    // Posted, so the caller goes on before the button's work is done. The zero lParam makes
    // OnCommand take it as the sheet's own command.
    return m_hWnd ? PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0) : FALSE;
}

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT)
{
    m_strCaption = lpszText ? lpszText : u"";
    if (m_hWnd) SetWindowText(m_strCaption);
}

// --- Buttons and tabs ------------------------------------------------------------------

BOOL CPropertySheet::ApplyChanges()
{
    CPropertyPage* cur = GetPage(m_nCurPage);
    if (cur && cur->m_hWnd && !cur->OnKillActive()) return FALSE;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* p = m_pages[static_cast<size_t>(i)];
        if (!p->m_hWnd) continue;  // never shown: nothing of it changed
        if (!p->OnApply()) {
            // The current page has already passed OnKillActive, so it is not asked again. If page
            // 1 of three refuses, page 0 has been applied, page 2 has not been asked, and the
            // modified flags stay set.
            ActivatePage(i, FALSE);
            return FALSE;
        }
    }
    for (CPropertyPage* p : m_pages) p->m_bModified = FALSE;
    PageChanged();
    return TRUE;
}

void CPropertySheet::OnOKButton()
{
    if (!ApplyChanges()) return;
    EndDialog(IDOK);
}

void CPropertySheet::OnCancelButton()
{
    CPropertyPage* cur = GetPage(m_nCurPage);
    // Only the active page can refuse Cancel.
    if (cur && cur->m_hWnd && !cur->OnQueryCancel()) return;
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd) p->OnReset();
    EndDialog(IDCANCEL);
}

void CPropertySheet::OnApplyButton()
{
    HWND apply = ::GetDlgItem(m_hWnd, static_cast<int>(ID_APPLY_NOW));
    // PressButton sends its command whatever the button's state, so a disabled Apply is caught
    // here.
    if (apply && !::IsWindowEnabled(apply)) return;
    // ApplyChanges ran OnKillActive on a page that stays up, so OnSetActive makes it active again.
    if (ApplyChanges() && GetPage(m_nCurPage)) GetPage(m_nCurPage)->OnSetActive();
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    HWND from = reinterpret_cast<HWND>(lParam);
    // A control inside a page has the page as its parent, so a page's button that uses IDOK is not
    // taken for the sheet's.
    const bool ours = !from || ::GetParent(from) == m_hWnd;
    if (ours && (code == BN_CLICKED || !from)) {
        if (id == IDOK) {
            OnOKButton();
            return TRUE;
        }
        if (id == IDCANCEL) {
            OnCancelButton();
            return TRUE;
        }
        if (id == static_cast<int>(ID_APPLY_NOW)) {
            OnApplyButton();
            return TRUE;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->hwndFrom == m_tab.m_hWnd) {
        if (hdr->code == TCN_SELCHANGING) {
            // The page going may refuse (its values do not pass).
            CPropertyPage* cur = GetPage(m_nCurPage);
            const BOOL refuse = cur && cur->m_hWnd && !cur->OnKillActive();
            // A nonzero result keeps the control on its tab. The page's consent here is why
            // TCN_SELCHANGE passes FALSE: asking there would run OnKillActive twice for one
            // switch.
            if (pResult) *pResult = refuse;
            return TRUE;
        }
        if (hdr->code == TCN_SELCHANGE) {
            const int sel = m_tab.GetCurSel();
            if (!ActivatePage(sel, FALSE)) m_tab.SetCurSel(m_nCurPage);
            if (pResult) *pResult = 0;
            return TRUE;
        }
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && (::GetKeyState(VK_CONTROL) < 0)) {
        const int n = GetPageCount();
        if (n > 0) {
            // A step of n - 1 goes back without a negative remainder: with 3 pages and page 0
            // active, (0 + 2) % 3 = 2.
            const int step = ::GetKeyState(VK_SHIFT) < 0 ? n - 1 : 1;
            SetActivePage((m_nCurPage + step) % n);
        }
        // The key is used up even when the page refused to go, so it does not also move the focus.
        return TRUE;
    }
    const bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                       (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    return input && ::IsDialogMessage(m_hWnd, pMsg);
}
