// A bitmap menu's life, its customisation (selection, context menu,
// notifications, the five editing commands), the drop-target answers and
// the items it builds from command drag data.
#include "framework/menus/COXBitmapMenu.h"

#include "framework/customize/CommandDragData.h"
#include "framework/menus/COXBitmapMenuOrganizer.h"
#include "framework/menus/COXItemInfo.h"
#include "framework/menus/MenuMessageIds.h"
#include "platform/com/oleidl.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"

#if __has_include("framework/menus/COXBitmapMenuPopupWnd.h")
#include "framework/menus/COXBitmapMenuPopupWnd.h"
// Set only when the popup window's header is present; otherwise PopupWindowHandle gives null and
// the redraw helpers do nothing.
#define OX_BITMAPMENU_HAS_POPUPWND 1
#endif

#include <vector>

IMPLEMENT_DYNAMIC(COXBitmapMenu, CMenu)

namespace {

// The recent-file list and the window list are the system's to fill: they
// get no customisation menu.
constexpr UINT kFirstRecentFile = 57616;
// Both ends belong to the range, which makes sixteen ids.
constexpr UINT kLastRecentFile = 57631;
constexpr UINT kFirstWindowListId = 0xFF00;

// A position outside the menu counts as no separator. An item with id 0 and no submenu counts as
// one even without the separator type.
BOOL IsSeparatorAt(HMENU hMenu, int nPos)
{
    if (nPos < 0 || nPos >= ::GetMenuItemCount(hMenu)) return FALSE;
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_TYPE | MIIM_ID | MIIM_SUBMENU;
    if (!::GetMenuItemInfo(hMenu, static_cast<UINT>(nPos), TRUE, &mii)) return FALSE;
    return (mii.fType & MFT_SEPARATOR) || (mii.wID == 0 && !mii.hSubMenu);
}

HWND PopupWindowHandle(COXBitmapMenuPopupWnd* pPopupWnd)
{
#ifdef OX_BITMAPMENU_HAS_POPUPWND
    return pPopupWnd ? pPopupWnd->GetSafeHwnd() : nullptr;
#else
    (void)pPopupWnd;
    return nullptr;
#endif
}

} // namespace

COXBitmapMenu::COXBitmapMenu() = default;

COXBitmapMenu::~COXBitmapMenu()
{
    m_dropTarget.Revoke();
    // The list owns its records. GetNext moves pos on before the record is deleted.
    POSITION pos = m_ItemInfoList.GetHeadPosition();
    while (pos) delete m_ItemInfoList.GetNext(pos);
    m_ItemInfoList.RemoveAll();
}

COXBitmapMenuOrganizer* COXBitmapMenu::Organizer()
{
    CWnd* pMainWnd = AfxGetMainWnd();
    return pMainWnd ? COXBitmapMenuOrganizer::FromFrameWindow(pMainWnd->GetSafeHwnd()) : nullptr;
}

COXSHBDropSource* COXBitmapMenu::GetDropSource(CWnd* pOwner)
{
    // The menu has a single drop source, so each call replaces the owner set by the one before.
    m_dropSource.SetOwner(pOwner);
    return &m_dropSource;
}

COXSHBDropTarget* COXBitmapMenu::GetDropTarget() { return &m_dropTarget; }

void COXBitmapMenu::OnBeginDragItem(int) { m_bDragging = FALSE; }

void COXBitmapMenu::UpdatePopupMetrics()
{
#ifdef OX_BITMAPMENU_HAS_POPUPWND
    if (m_pPopupWnd && ::IsWindow(m_pPopupWnd->GetSafeHwnd())) m_pPopupWnd->UpdateMenuMetrics();
#endif
}

void COXBitmapMenu::RedrawPopupItem(int nIndex)
{
#ifdef OX_BITMAPMENU_HAS_POPUPWND
    // Negative positions are ignored, so callers can pass -1 for "no item" or the position before
    // the first.
    if (nIndex >= 0 && m_pPopupWnd && ::IsWindow(m_pPopupWnd->GetSafeHwnd())) m_pPopupWnd->RedrawItem(nIndex);
#else
    (void)nIndex;
#endif
}

void COXBitmapMenu::SetCustomizeMode(BOOL bOn, HWND hWndNotify)
{
    if (bOn) {
        if (!m_bCustomizable) m_bCustomizable = TRUE;
        m_hWndNotify = hWndNotify;
        m_bCustomizeMode = TRUE;
    } else {
        // Cleared while the mode is still on, so the selection's redraw and notice come before the
        // switch. The notify window and the customizable flag stay set afterwards.
        SetCustomizeSelection(-1);
        m_bCustomizeMode = FALSE;
    }
}

// Stores the selection in any case and returns the old one, but redraws and notifies only while a
// popup window exists. The notice goes out even when the index is unchanged; only the redraw is
// skipped.
int COXBitmapMenu::SetCustomizeSelection(int nIndex)
{
    const int nOld = m_nCustomizeSelection;
    m_nCustomizeSelection = nIndex;
    if (::IsWindow(PopupWindowHandle(m_pPopupWnd))) {
        if (nOld != nIndex) {
            RedrawPopupItem(nOld);
            RedrawPopupItem(nIndex);
        }
        NotifyOwner(OXBM_SELECTIONCHANGED);
    }
    return nOld;
}

// Sends a customisation event synchronously, so the structure can live on the stack, and returns
// the receiver's answer. The main window stands in only when no notify window was set; if the
// target is dead the result is 0, which the editing commands read as leave to go ahead.
LRESULT COXBitmapMenu::NotifyOwner(int nAction)
{
    HWND hWndTarget = m_hWndNotify;
    if (!hWndTarget) {
        CWnd* pMainWnd = AfxGetMainWnd();
        hWndTarget = pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr;
    }
    if (!hWndTarget || !::IsWindow(hWndTarget)) return 0;
    NMBMCUSTOMIZE nm{};
    nm.nmhdr.hwndFrom = PopupWindowHandle(m_pPopupWnd);
    nm.nmhdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(hWndTarget));
    nm.nmhdr.code = OXBMN_CUSTOMIZECMD;
    nm.nCustomizeEventID = nAction;
    return ::SendMessage(hWndTarget, WM_NOTIFY, nm.nmhdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void COXBitmapMenu::UpdateAfterChange()
{
    // Items are converted before the popup recomputes its metrics, so that it measures them in
    // their final form. Without an organizer only the metrics are updated.
    if (COXBitmapMenuOrganizer* pOrganizer = Organizer()) pOrganizer->ConvertMenu(this, FALSE);
    UpdatePopupMetrics();
}

int COXBitmapMenu::ShowCustomizeMenu(int nIndex, int x, int y)
{
    char16_t buffer[300] = {};
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_TYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
    mii.dwTypeData = buffer;
    mii.cch = 300;
    if (!GetMenuItemInfo(static_cast<UINT>(nIndex), &mii, TRUE)) return 0;
    // The id tests apply only to items without a submenu; a popup item is let through whatever its
    // id.
    if (!mii.hSubMenu && mii.wID >= kFirstRecentFile && mii.wID <= kLastRecentFile) return 0;
    if (!mii.hSubMenu && mii.wID >= kFirstWindowListId) return 0;

    // A bare handle: the menu may be wrapped by an organizer while it shows.
    HMENU hMenu = ::CreatePopupMenu();
    if (!hMenu) return 0;
    const BOOL bSeparator = IsSeparatorAt(m_hMenu, nIndex);
    ::AppendMenu(hMenu, MF_STRING, OXBM_CMDDELETE, u"Delete");
    // A separator is offered Delete alone.
    if (!bSeparator) {
        ::AppendMenu(hMenu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenu(hMenu, MF_STRING, OXBM_CMDAPPEARANCE, u"Appearance...");
        ::AppendMenu(hMenu, MF_SEPARATOR, 0, nullptr);
        COXBitmapMenuOrganizer* pOrganizer = Organizer();
        // The mark matters only while the organizer shortens menus, so the command is left out
        // otherwise.
        if (pOrganizer && pOrganizer->IsShowOnlyRecentlyUsedItems()) {
            const BOOL bRecent = pOrganizer->IsItemRecentlyUsed(this, nIndex);
            ::AppendMenu(hMenu, MF_STRING | (bRecent ? MF_CHECKED : MF_UNCHECKED), OXBM_CMDRECENTLYUSED,
                            u"Recently Used");
            ::AppendMenu(hMenu, MF_SEPARATOR, 0, nullptr);
        }
        const int count = static_cast<int>(GetMenuItemCount());
        // No separator may go at the menu's edge or beside another one. With five items, index 0
        // greys "before" and index 4 greys "after"; index 2 greys "before" when item 1 is a
        // separator.
        const BOOL bBefore = nIndex > 0 && !IsSeparatorAt(m_hMenu, nIndex - 1);
        const BOOL bAfter = nIndex < count - 1 && !IsSeparatorAt(m_hMenu, nIndex + 1);
        ::AppendMenu(hMenu, MF_STRING | (bBefore ? MF_ENABLED : MF_GRAYED), OXBM_CMDSEPARATORBEFORE,
                        u"Put Separator Before");
        ::AppendMenu(hMenu, MF_STRING | (bAfter ? MF_ENABLED : MF_GRAYED), OXBM_CMDSEPARATORAFTER,
                        u"Put Separator After");
    }
    // The commands go to the popup window that shows this menu; without
    // one, to the notify window or the main window.
    HWND hWndOwner = PopupWindowHandle(m_pPopupWnd);
    if (!::IsWindow(hWndOwner)) hWndOwner = m_hWndNotify;
    if (!::IsWindow(hWndOwner)) {
        CWnd* pMainWnd = AfxGetMainWnd();
        hWndOwner = pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr;
    }
    ::TrackPopupMenu(hMenu, TPM_RIGHTBUTTON, x, y, 0, hWndOwner, nullptr);
    ::DestroyMenu(hMenu);
    // Tells only that the menu was shown. The chosen command reaches hWndOwner as WM_COMMAND.
    return 1;
}

void COXBitmapMenu::OnCustomizeDelete()
{
    // The owner is asked first, even with nothing selected, and a nonzero answer means it dealt
    // with the command, so the default action is skipped. The separator and recently-used commands
    // follow the same rule.
    if (NotifyOwner(OXBM_CMDDELETE) != 0 || m_nCustomizeSelection < 0) return;
    // DeleteMenu also destroys a submenu the item opens. The selection is dropped next because its
    // index now belongs to the following item, or to none.
    DeleteMenu(static_cast<UINT>(m_nCustomizeSelection), MF_BYPOSITION);
    SetCustomizeSelection(-1);
    UpdateAfterChange();
}

void COXBitmapMenu::OnCustomizeAppearance() { NotifyOwner(OXBM_CMDAPPEARANCE); }

void COXBitmapMenu::OnCustomizeSeparatorBefore()
{
    if (NotifyOwner(OXBM_CMDSEPARATORBEFORE) != 0 || m_nCustomizeSelection < 0) return;
    const int nSelection = m_nCustomizeSelection;
    InsertMenu(static_cast<UINT>(nSelection), MF_BYPOSITION | MF_SEPARATOR);
    UpdateAfterChange();
    // The new separator took the selected position and pushed the item down one: with selection 3
    // the separator is at 3 and the item at 4, so the selection follows it.
    SetCustomizeSelection(nSelection + 1);
}

void COXBitmapMenu::OnCustomizeSeparatorAfter()
{
    if (NotifyOwner(OXBM_CMDSEPARATORAFTER) != 0 || m_nCustomizeSelection < 0) return;
    // Inserting below leaves the selected item's position as it was, so the selection needs no
    // change.
    InsertMenu(static_cast<UINT>(m_nCustomizeSelection + 1), MF_BYPOSITION | MF_SEPARATOR);
    UpdateAfterChange();
}

void COXBitmapMenu::OnCustomizeRecentlyUsed()
{
    if (NotifyOwner(OXBM_CMDRECENTLYUSED) != 0 || m_nCustomizeSelection < 0) return;
    COXBitmapMenuOrganizer* pOrganizer = Organizer();
    if (!pOrganizer) return;
    // Works as a toggle: the organizer's present answer decides whether the item is excluded or
    // included.
    if (pOrganizer->IsItemRecentlyUsed(this, m_nCustomizeSelection))
        pOrganizer->ExcludeItem(m_nCustomizeSelection, this);
    else
        pOrganizer->IncludeItem(m_nCustomizeSelection, this);
    UpdateAfterChange();
}

LRESULT COXBitmapMenu::OnDragEnter(WPARAM, LPARAM lParam)
{
    if (!m_bCustomizable) return 0;
    // The menu takes the event but reports that no drop is possible. OnDragOver and OnDrop give
    // the same answer through this method.
    if (auto* pEvent = reinterpret_cast<SHBDropTargetEvent*>(lParam)) pEvent->nResult = DROPEFFECT_NONE;
    return TRUE;
}

LRESULT COXBitmapMenu::OnDragOver(WPARAM wParam, LPARAM lParam) { return OnDragEnter(wParam, lParam); }

LRESULT COXBitmapMenu::OnDragLeave(WPARAM, LPARAM)
{
    if (!m_bCustomizable) return 0;
    if (m_nDropPosition >= 0) {
        const int nOld = m_nDropPosition;
        // Reset before the redraws, so the items on both sides of the old position are drawn with
        // no drop position set. For position 0 the first redraw gets -1 and does nothing.
        m_nDropPosition = -1;
        RedrawPopupItem(nOld - 1);
        RedrawPopupItem(nOld);
        NotifyOwner(OXBM_INSERTMARKREMOVED);
    }
    return TRUE;
}

LRESULT COXBitmapMenu::OnDrop(WPARAM wParam, LPARAM lParam) { return OnDragEnter(wParam, lParam); }

BOOL COXBitmapMenu::InsertItemsFromData(const BYTE* pData, std::size_t nSize, std::size_t& nPos, HMENU hMenu,
                                        int nIndex)
{
    if (!pData || !::IsMenu(hMenu)) return FALSE;
    // Everything is read before anything is inserted: a damaged block
    // leaves the menu as it was.
    std::size_t nRead = nPos;
    std::vector<CommandDragItem> items;
    if (!ReadCommandDragItems(pData, nSize, nRead, items)) return FALSE;
    if (!InsertItemsFromRecords(items.data(), items.size(), hMenu, nIndex)) return FALSE;
    // The caller's cursor moves only once both reading and inserting have succeeded.
    nPos = nRead;

    COXBitmapMenuOrganizer* pOrganizer = Organizer();
    // FromHandlePermanent gives null instead of a temporary wrapper. A handle with no lasting
    // object gets a new one, kept in the organizer's list; without an organizer none is made and
    // the conversion is skipped.
    COXBitmapMenu* pTarget = DYNAMIC_DOWNCAST(COXBitmapMenu, CMenu::FromHandlePermanent(hMenu));
    if (!pTarget && pOrganizer) {
        pTarget = new COXBitmapMenu;
        pTarget->Attach(hMenu);
        pOrganizer->m_BitmapMenuList.AddTail(pTarget);
    }
    if (pTarget) pTarget->UpdateAfterChange();
    return TRUE;
}

// Inserts the records in order, so three records at nIndex 2 land at 2, 3 and 4. The command id
// picks the kind: -1 is a popup, whose own records are inserted by recursion, 0 is a separator,
// and other values are commands.
BOOL COXBitmapMenu::InsertItemsFromRecords(const CommandDragItem* pItems, std::size_t nCount, HMENU hMenu, int nIndex)
{
    for (std::size_t i = 0; i < nCount; i++) {
        const CommandDragRecord& record = pItems[i].record;
        CString sText = record.strText;
        if (sText.IsEmpty() && record.nCommandId != 0 && record.nCommandId != -1) {
            CString sResource;
            if (sResource.LoadString(static_cast<UINT>(record.nCommandId))) {
                // A command's string may hold a prompt and a short name split by a line break:
                // "Open a file\nOpen" gives "Open". Without a break the whole string is used, and
                // if it cannot be loaded the text stays empty.
                const int lineBreak = sResource.Find(u'\n');
                sText = lineBreak < 0 ? sResource : sResource.Mid(lineBreak + 1);
            }
        }
        const UINT nPosition = static_cast<UINT>(nIndex + static_cast<int>(i));
        if (record.nCommandId == -1) {
            HMENU hPopup = ::CreatePopupMenu();
            if (!hPopup) return FALSE;
            // The organizer is told of the popup before it is filled, so it knows the handle even
            // if a nested insert fails.
            if (COXBitmapMenuOrganizer* pOrganizer = Organizer()) pOrganizer->AddCreatedPopup(hPopup);
            ::InsertMenu(hMenu, nPosition, MF_BYPOSITION | MF_POPUP | MF_STRING,
                         reinterpret_cast<UINT_PTR>(hPopup), sText);
            if (!InsertItemsFromRecords(pItems[i].items.data(), pItems[i].items.size(), hPopup, 0)) return FALSE;
        } else if (record.nCommandId == 0) {
            ::InsertMenu(hMenu, nPosition, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        } else {
            ::InsertMenu(hMenu, nPosition, MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(record.nCommandId),
                         sText);
        }
    }
    return TRUE;
}
