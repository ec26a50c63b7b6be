/*
 * Runs the modeless Customize dialog by tying together the registered pages, the items of the
 * shortcut bar and the one page on show. Registering only records a page; when the dialog opens,
 * each enabled page becomes a bar item that carries the page pointer as its data, and look-ups in
 * both directions rest on that pointer. A choice in the bar arrives as a notification and leads to
 * ActivatePage, which hides the old page and creates or shows the new one. OK, Cancel and
 * WM_DESTROY lead to CloseManager, which asks the pages first, then empties the bar and destroys
 * their windows.
 */
#include "framework/customize/COXCustomizeManager.h"

#include "controlpack/shortcutbar/COXSHBListCtrl.h"
#include "framework/customize/COXCustomizePage.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl_common.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COXCustomizeManager, CDialog)

BEGIN_MESSAGE_MAP(COXCustomizeManager, CDialog)
    ON_BN_CLICKED(COXCustomizeManager::IDC_APPLY, OnApply)
END_MESSAGE_MAP()

namespace {

// The bar's look in the dialog: info tips, bold open group, underlined hot
// item, selection shown, no header drags, drag images, no item drags, no drops.
constexpr DWORD kBarStyle = 0x5D3;

// Searches by page pointer and gives end() when the page is absent. Callers update a found entry
// instead of adding another, so a page has at most one entry in each list.
template <class T>
auto FindEntry(std::vector<std::pair<COXCustomizePage*, T>>& entries, COXCustomizePage* page)
{
    return std::find_if(entries.begin(), entries.end(), [page](const auto& e) { return e.first == page; });
}

} // namespace

LPCDLGTEMPLATE COXCustomizeManager::GetTemplate()
{
    // Both statics are set up once, the template before its registration. Being static, it keeps
    // its address for as long as the registration may refer to it.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT | DS_3DLOOK | DS_CENTER |
                  DS_CONTEXTHELP;
        t.cx = 382;
        t.cy = 257;
        t.title = u"Customize";
        t.pointsize = 8;
        t.typeface = u"MS Sans Serif";
        constexpr DWORD kVis = WS_VISIBLE;
        constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
        t.items = {
            {u"Button", u"OK", IDOK, 211, 240, 50, 14, kTab | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 265, 240, 50, 14, kTab},
            {u"Button", u"&Apply", IDC_APPLY, 319, 240, 50, 14, kTab},
            {u"Static", u"", IDC_SHORTCUT_BAR, 7, 3, 91, 225, kVis | WS_BORDER},
            {u"Static", u"", IDC_TITLE, 110, 3, 265, 11, kVis | SS_CENTERIMAGE},
            {u"Static", u"", IDC_SEPARATOR_BOTTOM, 7, 231, 368, 8, kVis | SS_SUNKEN},
            {u"Static", u"", IDC_SEPARATOR_TOP, 110, 15, 265, 8, kVis | SS_SUNKEN},
        };
        return t;
    }();
    static const bool registered = [] {
        ::RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(IDD), &dialog);
        return true;
    }();
    (void)registered;
    return &dialog;
}

COXCustomizeManager::COXCustomizeManager() : CDialog(IDD, nullptr)
{
    // The base class got only the id, so the template must be registered before anything creates
    // the dialog from that id.
    GetTemplate();
    m_rectPage.SetRectEmpty();
    m_ilShortcutBar.Create(32, 32, ILC_COLOR24 | ILC_MASK, 0, 0);
}

COXCustomizeManager::~COXCustomizeManager()
{
    // The dialog may still be open when its owner goes: its pages' windows
    // go with it, never the pages themselves.
    if (::IsWindow(m_hWnd)) DestroyWindow();
    // For an initialised dialog, WM_DESTROY has by now run CloseManager, which walks the added
    // pages; the lists may be cleared only after that.
    m_arrPages.clear();
    m_arrAddedPages.clear();
    m_arrTooltips.clear();
}

// The bar is not touched here: a page registered while the dialog is open gets an item only
// through AddPage or the next InitializePages.
void COXCustomizeManager::RegisterPage(COXCustomizePage* pPage, DWORD dwID)
{
    if (!pPage) return;
    auto it = FindEntry(m_arrPages, pPage);
    if (it != m_arrPages.end())
        it->second = dwID;
    else
        m_arrPages.emplace_back(pPage, dwID);
}

std::vector<COXCustomizePage*> COXCustomizeManager::GetRegisteredPages() const
{
    std::vector<COXCustomizePage*> pages;
    for (const auto& entry : m_arrPages) pages.push_back(entry.first);
    return pages;
}

void COXCustomizeManager::DoDataExchange(CDataExchange* pDX)
{
    // Until this exchange has run, m_shb has no window. The IsWindow tests in the page functions
    // cover that time, so they can be called while the dialog is closed.
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEPARATOR_TOP, m_sepTop);
    DDX_Control(pDX, IDC_SEPARATOR_BOTTOM, m_sepBottom);
    DDX_Control(pDX, IDC_SHORTCUT_BAR, m_shb);
    DDX_Control(pDX, IDC_TITLE, m_title);
}

BOOL COXCustomizeManager::OnInitDialog()
{
    CDialog::OnInitDialog();

    m_shb.SetBarStyle(kBarStyle);
    m_shb.SendMessageToDescendants(SHB_MSG_BAR_CHANGED, 0, SHB_BC_BAR_STYLE);

    m_title.SetTextColor(::GetSysColor(COLOR_CAPTIONTEXT));
    m_title.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    m_title.SetBkFillType(1);
    // The font stays with the manager object, so a second opening reuses it. The size is in tenths
    // of a point: 120 means 12 points.
    if (!m_fontTitle.GetSafeHandle()) m_fontTitle.CreatePointFont(120, u"MS Sans Serif");
    m_title.SetTextFont(&m_fontTitle);

    // The same manager can be opened again, so what the layout manager holds from an earlier
    // window is dropped before it is attached to the new one.
    if (m_layoutManager.GetContainer()) m_layoutManager.Detach();
    m_layoutManager.RemoveAllChildren();
    m_layoutManager.Attach(this);
    using L = COXLayoutManager;
    m_layoutManager.SetConstraint(IDC_SHORTCUT_BAR, L::OX_LMS_TOP | L::OX_LMS_BOTTOM);
    m_layoutManager.SetConstraint(IDC_TITLE, L::OX_LMS_LEFT | L::OX_LMS_RIGHT);
    // The page area is measured from the two separators, so their constraints also decide how the
    // page grows with the dialog.
    m_layoutManager.SetConstraint(IDC_SEPARATOR_TOP, L::OX_LMS_LEFT | L::OX_LMS_RIGHT);
    m_layoutManager.SetConstraint(IDC_SEPARATOR_BOTTOM, L::OX_LMS_BOTTOM | L::OX_LMS_LEFT | L::OX_LMS_RIGHT);
    for (UINT id : {UINT(IDOK), UINT(IDCANCEL), UINT(IDC_APPLY)})
        m_layoutManager.SetConstraint(id, L::OX_LMS_BOTTOM | L::OX_LMS_RIGHT);

    InitializePages();

    // Pages appear alphabetically within their group whatever the order of
    // registering.
    for (int order = 0; order < m_shb.GetGroupCount(); ++order) m_shb.SortGroupListItems(m_shb.FindGroupByOrder(order));

    const HSHBGROUP first = m_shb.FindGroupByOrder(0);
    // With an empty bar GetPageAt gives nullptr and the dialog opens without a page. Otherwise the
    // first item after sorting is shown, not the page registered first.
    if (COXCustomizePage* page = GetPageAt(first, 0)) {
        HSHBGROUP group = 0;
        int item = -1;
        if (FindPage(page, group, item)) ActivatePage(group, item);
    }

    // ActivatePage has already placed the page, but m_rectPage was still empty or left from an
    // earlier opening. The area is measured now and the page moved into it.
    CalcPageRect();
    PlaceActivePage();

    // From here on WM_SIZE places the page and WM_DESTROY closes the manager; such messages during
    // creation skip those steps.
    m_bInitialized = TRUE;
    // FALSE keeps the focus ActivatePage gave to the page; with TRUE Windows would set it to a
    // control of the dialog.
    return FALSE;
}

BOOL COXCustomizeManager::InitializePages()
{
    BOOL result = FALSE;
    // A copy: a derived manager may register more pages while adding.
    const auto pages = m_arrPages;
    for (const auto& [page, id] : pages)
        if (IsPageEnabled(id)) result = AppendPage(page);
    return result;
}

// A page refused by an override gets no item in the bar but stays registered, so SaveAllPages
// still visits it.
BOOL COXCustomizeManager::IsPageEnabled(DWORD) { return TRUE; }

// Page windows become children of this window. They are placed with m_rectPage, which is in the
// dialog's client coordinates, so an override needs a parent with the same origin.
CWnd* COXCustomizeManager::GetPagesParent() { return this; }

// Inserts a page at nIndex of its group and makes the group if its title is new. When a later step
// fails, a group made here is deleted again, so no empty group remains; one that existed before is
// kept.
BOOL COXCustomizeManager::AddPage(COXCustomizePage* pPage, int nIndex)
{
    if (!pPage || !::IsWindow(m_shb.m_hWnd)) return FALSE;
    const CString title = pPage->GetTitle();
    const UINT imageId = pPage->GetImageResourceID();
    const COLORREF mask = pPage->GetImageMask();
    const CString tooltip = pPage->GetTooltip();
    const CString groupTitle = pPage->GetGroup();

    bool newGroup = false;
    HSHBGROUP group = m_shb.FindGroupByTitle(groupTitle);
    if (!group) {
        group = m_shb.AddGroup(groupTitle);
        if (!group) return FALSE;
        newGroup = true;
    }
    m_shb.SetGroupListImageList(group, &m_ilShortcutBar);

    // Stays -1, meaning no picture, for a page whose image id is 0.
    int image = -1;
    if (imageId != 0) {
        // The bitmap is cut into images 32 pixels wide and only the first is used. Passing it on
        // as an icon carries its transparency, made from the mask colour, into the shared list.
        CImageList strip;
        if (!strip.Create(imageId, 32, 0, mask)) {
            if (newGroup) m_shb.DeleteGroup(group);
            return FALSE;
        }
        HICON icon = strip.ExtractIcon(0);
        image = m_ilShortcutBar.Add(icon);
        // The list keeps its own copy of the picture.
        if (icon) ::DestroyIcon(icon);
    }

    // The page pointer stored here is the only link from an item to its page. GetPageAt casts it
    // back unchecked, so no other kind of data may be put in these items.
    const int item = m_shb.InsertGroupListItem(group, nIndex, title, image, reinterpret_cast<LPARAM>(pPage));
    if (item < 0) {
        if (newGroup) m_shb.DeleteGroup(group);
        return FALSE;
    }
    // Group in the high word, item in the low: group 2, item 3 gives 2 * 65536 + 3 = 131075.
    // Sorting or further inserts can move the item, so find its present position with FindPage.
    const DWORD location = static_cast<DWORD>(group) * 65536u + static_cast<DWORD>(item);
    auto added = FindEntry(m_arrAddedPages, pPage);
    if (added != m_arrAddedPages.end())
        added->second = location;
    else
        m_arrAddedPages.emplace_back(pPage, location);
    auto tip = FindEntry(m_arrTooltips, pPage);
    if (tip != m_arrTooltips.end())
        tip->second = tooltip;
    else
        m_arrTooltips.emplace_back(pPage, tooltip);
    return TRUE;
}

// Takes away the item and the tooltip. The entry in m_arrAddedPages stays, and through it
// CloseManager still asks the page and destroys its window.
BOOL COXCustomizeManager::RemovePage(COXCustomizePage* pPage)
{
    HSHBGROUP group = 0;
    int item = -1;
    if (!FindPage(pPage, group, item)) return FALSE;
    if (!m_shb.DeleteGroupListItem(group, item)) return FALSE;
    auto tip = FindEntry(m_arrTooltips, pPage);
    if (tip != m_arrTooltips.end()) m_arrTooltips.erase(tip);
    return TRUE;
}

BOOL COXCustomizeManager::ActivatePage(HSHBGROUP hGroup, int nItem)
{
    COXSHBListCtrl* list = m_shb.GetGroupList(hGroup);
    if (!list || !::IsWindow(list->m_hWnd)) return FALSE;
    COXCustomizePage* page = GetPageAt(hGroup, nItem);
    if (!page) return FALSE;
    // m_pActivePage is set before the item is selected below, so a selection notification for the
    // same page ends here instead of loading it again.
    if (page == m_pActivePage) return TRUE;

    if (m_pActivePage) {
        HSHBGROUP activeGroup = 0;
        int activeItem = -1;
        // Each group has its own list with its own selection. Within one group the new selection
        // replaces the old, but on a change of group the old list must be cleared by hand.
        if (FindPage(m_pActivePage, activeGroup, activeItem) && activeGroup != hGroup)
            if (COXSHBListCtrl* activeList = m_shb.GetGroupList(activeGroup)) activeList->SetSelectedItem(-1);
        m_pActivePage->Unload();
        m_pActivePage = nullptr;
    }

    // The old page is hidden by now, so after a failed load no page is active.
    if (!page->Load(this)) return FALSE;
    m_pActivePage = page;
    PlaceActivePage();
    page->SetFocus();

    m_shb.ExpandGroup(hGroup);
    list->SetSelectedItem(nItem);
    list->EnsureVisible(nItem, FALSE);

    m_title.SetWindowText(list->GetItemText(nItem, 0));
    if (CWnd* apply = GetDlgItem(IDC_APPLY)) apply->EnableWindow(page->IsSupportingApplyButton());
    // Sent on each activation to all descendants with a permanent window object, hidden pages in
    // the dialog included. A page's handler for it must therefore bear being called repeatedly.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    // The page is already on show here; the result tells only whether the list took the selection.
    return list->GetSelectedItem() == nItem;
}

BOOL COXCustomizeManager::SaveAllPages()
{
    // Goes through the registered pages, not the added ones, so pages never opened are saved too
    // and the dialog need not be open. What a page returns is ignored.
    for (const auto& entry : m_arrPages) entry.first->SaveWorkspaceState();
    return TRUE;
}

// Works in two passes: no window is destroyed until all the pages asked have agreed, so a refusal
// leaves the bar and the pages intact. bIsOk tells a page whether to keep or drop its changes.
BOOL COXCustomizeManager::CloseManager(BOOL bIsOk)
{
    // Every page with a window may refuse: the dialog then stays open on it.
    const auto added = m_arrAddedPages;
    for (const auto& entry : added) {
        COXCustomizePage* page = entry.first;
        // A page that was never opened has no window and nothing to confirm, so it is not asked.
        if (!::IsWindow(page->m_hWnd)) continue;
        if (!page->OnCloseManager(bIsOk)) {
            ActivatePageByPointer(page);
            return FALSE;
        }
    }
    if (m_pActivePage) {
        m_pActivePage->Unload();
        m_pActivePage = nullptr;
    }
    if (::IsWindow(m_shb.m_hWnd)) m_shb.DeleteAllGroups();
    for (const auto& entry : added) {
        COXCustomizePage* page = entry.first;
        if (::IsWindow(page->m_hWnd) && !page->DestroyWindow()) return FALSE;
    }
    m_arrAddedPages.clear();
    m_arrTooltips.clear();
    // Clearing the flag keeps the DestroyWindow that follows in OnOK and OnCancel from closing the
    // manager a second time through WM_DESTROY.
    m_bInitialized = FALSE;
    return TRUE;
}

// Compares item data, not titles, so pages with equal titles are told apart. hGroup and nItem are
// written only on success.
BOOL COXCustomizeManager::FindPage(COXCustomizePage* pPage, HSHBGROUP& hGroup, int& nItem) const
{
    if (!pPage || !::IsWindow(m_shb.m_hWnd)) return FALSE;
    for (int order = 0; order < m_shb.GetGroupCount(); ++order) {
        const HSHBGROUP group = m_shb.FindGroupByOrder(order);
        COXSHBListCtrl* list = m_shb.GetGroupList(group);
        if (!list || !::IsWindow(list->m_hWnd)) continue;
        LVFINDINFO find{};
        find.flags = LVFI_PARAM;
        find.lParam = reinterpret_cast<LPARAM>(pPage);
        const int item = list->FindItem(&find, -1);
        if (item >= 0) {
            hGroup = group;
            nItem = item;
            return TRUE;
        }
    }
    return FALSE;
}

// Of pages sharing an identifier the first registered one decides, even if it has no item in the
// bar; the result is then FALSE.
BOOL COXCustomizeManager::FindPageById(DWORD dwID, HSHBGROUP& hGroup, int& nItem) const
{
    for (const auto& [page, id] : m_arrPages)
        if (id == dwID) return FindPage(page, hGroup, nItem);
    return FALSE;
}

// The title is looked up in the named group only, so pages in different groups may share one.
BOOL COXCustomizeManager::FindPageByTitle(LPCTSTR lpszTitle, LPCTSTR lpszGroup, HSHBGROUP& hGroup, int& nItem) const
{
    if (!::IsWindow(m_shb.m_hWnd)) return FALSE;
    const HSHBGROUP group = m_shb.FindGroupByTitle(lpszGroup);
    if (!group) return FALSE;
    COXSHBListCtrl* list = m_shb.GetGroupList(group);
    if (!list || !::IsWindow(list->m_hWnd)) return FALSE;
    LVFINDINFO find{};
    find.flags = LVFI_STRING;
    find.psz = lpszTitle;
    const int item = list->FindItem(&find, -1);
    if (item < 0) return FALSE;
    hGroup = group;
    nItem = item;
    return TRUE;
}

// The reverse of FindPage. A zero group, a negative index or one past the end gives nullptr: with
// 3 items, index 2 is the last valid one.
COXCustomizePage* COXCustomizeManager::GetPageAt(HSHBGROUP hGroup, int nItem) const
{
    if (!hGroup || nItem < 0 || !::IsWindow(m_shb.m_hWnd)) return nullptr;
    COXSHBListCtrl* list = m_shb.GetGroupList(hGroup);
    if (!list || !::IsWindow(list->m_hWnd) || nItem >= list->GetItemCount()) return nullptr;
    return reinterpret_cast<COXCustomizePage*>(list->GetItemData(nItem));
}

BOOL COXCustomizeManager::ActivatePageByPointer(COXCustomizePage* pPage)
{
    HSHBGROUP group = 0;
    int item = -1;
    return FindPage(pPage, group, item) && ActivatePage(group, item);
}

BOOL COXCustomizeManager::ActivatePageByTitle(LPCTSTR lpszTitle, LPCTSTR lpszGroup)
{
    HSHBGROUP group = 0;
    int item = -1;
    return FindPageByTitle(lpszTitle, lpszGroup, group, item) && ActivatePage(group, item);
}

BOOL COXCustomizeManager::ActivatePageById(DWORD dwID)
{
    HSHBGROUP group = 0;
    int item = -1;
    return FindPageById(dwID, group, item) && ActivatePage(group, item);
}

BOOL COXCustomizeManager::AppendPage(COXCustomizePage* pPage)
{
    if (!pPage) return FALSE;
    // The count is the index just past the last item: a group of 4 pages takes the new one at 4. A
    // group that does not exist yet counts 0, and AddPage creates it.
    return AddPage(pPage, GetGroupPageCount(pPage->GetGroup()));
}

int COXCustomizeManager::GetGroupPageCount(LPCTSTR lpszGroup) const
{
    if (!::IsWindow(m_shb.m_hWnd)) return 0;
    return GetGroupItemCount(m_shb.FindGroupByTitle(lpszGroup));
}

int COXCustomizeManager::GetGroupItemCount(HSHBGROUP hGroup) const
{
    if (!hGroup || !::IsWindow(m_shb.m_hWnd)) return 0;
    COXSHBListCtrl* list = m_shb.GetGroupList(hGroup);
    return list && ::IsWindow(list->m_hWnd) ? list->GetItemCount() : 0;
}

// Counts items in the bar, so registered pages that were not added are left out, and a closed
// dialog gives 0.
int COXCustomizeManager::GetPageCount() const
{
    if (!::IsWindow(m_shb.m_hWnd)) return 0;
    int count = 0;
    for (int order = 0; order < m_shb.GetGroupCount(); ++order) count += GetGroupItemCount(m_shb.FindGroupByOrder(order));
    return count;
}

// The page must have an item in the bar. The text lasts until CloseManager; the next opening takes
// the page's own tooltip again.
BOOL COXCustomizeManager::SetPageTooltip(COXCustomizePage* pPage, LPCTSTR lpszTooltip)
{
    HSHBGROUP group = 0;
    int item = -1;
    if (!FindPage(pPage, group, item)) return FALSE;
    auto tip = FindEntry(m_arrTooltips, pPage);
    if (tip != m_arrTooltips.end())
        tip->second = lpszTooltip;
    else
        m_arrTooltips.emplace_back(pPage, CString(lpszTooltip));
    return TRUE;
}

void COXCustomizeManager::CalcPageRect()
{
    CWnd* top = GetDlgItem(IDC_SEPARATOR_TOP);
    CWnd* bottom = GetDlgItem(IDC_SEPARATOR_BOTTOM);
    if (!top || !bottom) return;
    CRect rectTop;
    CRect rectBottom;
    top->GetWindowRect(&rectTop);
    bottom->GetWindowRect(&rectBottom);
    // Window rectangles are in screen coordinates, while moving a child window takes those of its
    // parent's client area.
    ScreenToClient(&rectTop);
    ScreenToClient(&rectBottom);
    // In the template's units the top separator runs from x 110 to 375 and ends at y 15 + 8 = 23,
    // and the bottom one starts at 231, so the page gets (110, 23) to (375, 231).
    m_rectPage.SetRect(rectTop.left, rectTop.bottom, rectTop.right, rectBottom.top);
}

void COXCustomizeManager::PlaceActivePage()
{
    // Only the active page follows a resize; a hidden one gets the current area when it is
    // activated again.
    if (m_pActivePage && ::IsWindow(m_pActivePage->m_hWnd)) m_pActivePage->MoveWindow(&m_rectPage, TRUE);
}

void COXCustomizeManager::OnOK()
{
    // The base OnOK is not called, since it ends with EndDialog, which does not destroy a modeless
    // dialog. The pages are asked first because a destroyed window could not stay open.
    if (CloseManager(TRUE)) DestroyWindow();
}

void COXCustomizeManager::OnCancel()
{
    if (CloseManager(FALSE)) DestroyWindow();
}

void COXCustomizeManager::OnApply()
{
    if (m_pActivePage) m_pActivePage->ApplyChanges();
}

BOOL COXCustomizeManager::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The group lists notify through the bar, which forwards with its own
    // window as the sender.
    if (header && ::IsWindow(m_shb.m_hWnd) &&
        (header->hwndFrom == m_shb.m_hWnd || ::IsChild(m_shb.m_hWnd, header->hwndFrom))) {
        auto* nm = reinterpret_cast<NMSHORTCUTBAR*>(lParam);
        if (header->code == SHB_NOTIFY_SELECT_ITEM) {
            // A negative index means that nothing is selected, which is no reason to leave the
            // current page.
            if (nm->nItem >= 0) ActivatePage(nm->hGroup, nm->nItem);
            *pResult = 0;
            return TRUE;
        }
        if (header->code == SHB_NOTIFY_GET_ITEM_TIP_TEXT) {
            auto* tip = reinterpret_cast<SHBINFOTIP*>(nm->lParam);
            if (tip) {
                CString text;
                // The text comes from m_arrTooltips rather than from the page, so a change by
                // SetPageTooltip shows at once. Without a page at that position it stays empty.
                if (COXCustomizePage* page = GetPageAt(nm->hGroup, nm->nItem)) {
                    auto it = std::find_if(m_arrTooltips.begin(), m_arrTooltips.end(),
                                           [page](const auto& e) { return e.first == page; });
                    if (it != m_arrTooltips.end()) text = it->second;
                }
                // A tooltip longer than 80 characters is cut there.
                const size_t length = std::min<size_t>(static_cast<size_t>(text.GetLength()), 80);
                std::char_traits<char16_t>::copy(tip->szText, static_cast<LPCTSTR>(text), length);
            }
            *pResult = 1;
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT COXCustomizeManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        // The child windows still exist while their parent handles WM_DESTROY, so the pages can be
        // closed here. This serves a window destroyed without OnOK or OnCancel, for instance by
        // the destructor.
        if (m_bInitialized) CloseManager(FALSE);
        return result;
    }
    case WM_SIZE: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        if (m_bInitialized) {
            // Comes after the base handling because the separators are measured where they stand
            // at this moment.
            CalcPageRect();
            PlaceActivePage();
        }
        return result;
    }
    case WM_GETMINMAXINFO: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // Written after the base handling, so these minimums have the last word.
        info->ptMinTrackSize.x = kMinTrackWidth;
        info->ptMinTrackSize.y = kMinTrackHeight;
        return result;
    }
    case WM_KICKIDLE:
        // Idle updating goes only to the page on show; without one, 0 reports that no idle work is
        // left.
        return m_pActivePage && ::IsWindow(m_pActivePage->m_hWnd)
                   ? m_pActivePage->SendMessage(WM_KICKIDLE, wParam, lParam)
                   : 0;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
