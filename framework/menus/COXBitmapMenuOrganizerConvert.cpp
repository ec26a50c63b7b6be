// Wrapping the popups that open, converting their items to owner-drawn
// items (shortening a newly wrapped popup to its recently used items),
// restoring them, and answering WM_MEASUREITEM and WM_MENUCHAR for them.
#include "framework/menus/COXBitmapMenuOrganizer.h"

#include "framework/menus/CBitmapMenuCmdUI.h"
#include "framework/menus/COXBitmapMenu.h"
#include "framework/menus/COXImageInfo.h"
#include "framework/menus/COXItemInfo.h"
#include "framework/menus/MenuMessageIds.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/controls/stdctrls.h"

#if __has_include("framework/menus/COXBitmapMenuPopupWnd.h")
#include "framework/menus/COXBitmapMenuPopupWnd.h"
// Defined only when the popup window header exists in the build. ShowOnlyRecentlyUsedItems
// compiles its refresh of popup windows under this macro.
#define OX_BITMAPMENU_HAS_POPUPWND 1
#endif

#include <vector>

namespace {

// The size counts the terminating null, so a plain item text is read up to 299 characters.
constexpr UINT kTextChars = 300;

// One item read with every field; the text of an owner-drawn item is its
// item info's.
struct ItemRead {
    MENUITEMINFO mii{};
    // ReadItem points mii.dwTypeData here, so that pointer lives only as long as this ItemRead.
    // Code that keeps mii longer has to clear or replace it.
    char16_t buffer[kTextChars] = {};
    CString sText;
    BOOL bOwnerDrawn = FALSE;
    BOOL bSeparator = FALSE;
};

// Expects a fresh ItemRead, because sText is not cleared here. The text stays empty for bitmaps,
// plain separators and owner-drawn items without data. The data of an owner-drawn item is taken to
// be a COXItemInfo.
BOOL ReadItem(HMENU hMenu, int nPos, ItemRead& item)
{
    item.mii = MENUITEMINFO{};
    item.mii.cbSize = sizeof item.mii;
    item.mii.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE | MIIM_DATA;
    item.mii.dwTypeData = item.buffer;
    item.mii.cch = kTextChars;
    item.buffer[0] = 0;
    if (!::GetMenuItemInfo(hMenu, static_cast<UINT>(nPos), TRUE, &item.mii)) return FALSE;
    item.bOwnerDrawn = (item.mii.fType & MFT_OWNERDRAW) != 0;
    // An item with id 0 and no submenu counts as a separator even when it lacks the separator
    // type.
    item.bSeparator = (item.mii.fType & MFT_SEPARATOR) || (item.mii.wID == 0 && !item.mii.hSubMenu);
    if (item.bOwnerDrawn && item.mii.dwItemData)
        item.sText = reinterpret_cast<COXItemInfo*>(item.mii.dwItemData)->GetText();
    else if (!item.bOwnerDrawn && !(item.mii.fType & (MFT_SEPARATOR | MFT_BITMAP)))
        item.sText = item.buffer;
    return TRUE;
}

// The character after the first single '&' of a text, 0 for none.
char16_t Mnemonic(const CString& sText)
{
    const int n = sText.GetLength();
    for (int i = 0; i + 1 < n; i++) {
        if (sText[i] != u'&') continue;
        // A double ampersand is a printed one and is skipped whole: "Cut && &Paste" gives 'P',
        // while "R&&D" gives 0.
        if (sText[i + 1] == u'&') {
            i++;
            continue;
        }
        return sText[i + 1];
    }
    return 0;
}

// The key of the image list that stands for a command with no image.
CString DefaultImageKey(UINT nCommandID)
{
    // Command 57600 gives U+007F, "57600", U+FF80. An icon resource numbered 57600 gets the same
    // key in SetMenuIcon, so DefaultImageInfo has to look before it stores, and ImageListFor must
    // not hand out the shared list.
    CString sKey;
    sKey.Format(u"\x7f%u", nCommandID);
    sKey += u'\xff80';
    return sKey;
}

// The menu under hMenu that holds the item (an id, or a submenu's handle;
// -1 matches a first item).
HMENU FindMenuOfItem(HMENU hMenu, UINT nID, int nDepth = 0)
{
    if (!hMenu || nDepth > 32) return nullptr;
    const int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; i++) {
        HMENU hSub = ::GetSubMenu(hMenu, i);
        // For -1 the answer is hMenu itself unless it is empty, since the first item already
        // matches.
        if (nID == 0xFFFFFFFFu && i == 0) return hMenu;
        if (hSub ? reinterpret_cast<UINT_PTR>(hSub) == nID : ::GetMenuItemID(hMenu, i) == nID) return hMenu;
        if (hSub) {
            if (HMENU hFound = FindMenuOfItem(hSub, nID, nDepth + 1)) return hFound;
        }
    }
    return nullptr;
}

} // namespace

COXBitmapMenu* COXBitmapMenuOrganizer::FindWrappedMenu(HMENU hMenu) const
{
    POSITION pos = m_BitmapMenuList.GetHeadPosition();
    while (pos) {
        COXBitmapMenu* pMenu = m_BitmapMenuList.GetNext(pos);
        if (pMenu->m_hMenu == hMenu) return pMenu;
    }
    return nullptr;
}

COXImageInfo* COXBitmapMenuOrganizer::DefaultImageInfo(UINT nCommandID)
{
    const CString sKey = DefaultImageKey(nCommandID);
    CImageList* pList = nullptr;
    if (!m_mapImageList.Lookup(sKey, pList) || !pList) {
        // The map entry now points at a member of the organizer, so code that frees the lists in
        // the map must leave this pointer out.
        pList = &m_DefaultImgList;
        m_mapImageList.SetAt(sKey, pList);
    }
    // Image 0, marked as a default image, with -1 for no hot image. ConvertMenu calls this only
    // after finding no info for the command; otherwise SetAt would drop the pointer to an existing
    // one.
    auto* pInfo = new COXImageInfo(pList, 0, TRUE, -1);
    m_mapImageInfo.SetAt(nCommandID, pInfo);
    return pInfo;
}

// A popup that is not yet a COXBitmapMenu is wrapped and listed, and ConvertMenu may shorten it.
// One that is already wrapped keeps its set of items and is only refreshed.
void COXBitmapMenuOrganizer::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    if (!pPopupMenu || !::IsMenu(pPopupMenu->m_hMenu)) return;
    auto* pBitmapMenu = DYNAMIC_DOWNCAST(COXBitmapMenu, pPopupMenu);
    BOOL bNewlyWrapped = FALSE;
    if (!pBitmapMenu) {
        // The handle moves from the caller's object to the new wrapper, so pPopupMenu is empty
        // afterwards; FindWrappedMenu gets from the handle to the wrapper.
        HMENU hMenu = pPopupMenu->Detach();
        pBitmapMenu = new COXBitmapMenu;
        pBitmapMenu->Attach(hMenu);
        m_BitmapMenuList.AddTail(pBitmapMenu);
        bNewlyWrapped = TRUE;
    }
    // The command update runs before the conversion, so that ConvertMenu picks up any text the
    // handlers have just set.
    if (!bSysMenu) UpdateMenuCmdUI(pBitmapMenu, nIndex);
    ConvertMenu(pBitmapMenu, bNewlyWrapped);
    pBitmapMenu->SetCustomizeMode(m_bCustomizeMode, m_hWndCustomizeNotify);
}

void COXBitmapMenuOrganizer::UpdateMenuCmdUI(CMenu* pPopupMenu, UINT)
{
    if (!m_pFrameWnd || !pPopupMenu) return;
    CBitmapMenuCmdUI state;
    vesk::afx::UpdateMenuCmdUI(pPopupMenu, m_pFrameWnd, m_pFrameWnd->m_bAutoMenuEnable, state);
}

void COXBitmapMenuOrganizer::ConvertMenu(COXBitmapMenu* pBitmapMenu, BOOL bNewlyWrapped)
{
    if (!pBitmapMenu || !::IsMenu(pBitmapMenu->m_hMenu)) return;
    HMENU hMenu = pBitmapMenu->m_hMenu;
    const int count = ::GetMenuItemCount(hMenu);
    // Only a first wrap can shorten. During an expansion and in customise mode the popup has to
    // show every item.
    BOOL bShorten = bNewlyWrapped && !m_bExpanding && !m_bCustomizeMode && m_bShowOnlyRecentlyUsed;
    if (bShorten) {
        // Separators go only to tidy up after hidden items: a menu all of
        // whose items are recently used stays whole.
        BOOL bAnyHidden = FALSE;
        // A separator has id 0, which is never excluded, so separators alone do not make a menu
        // count as shortened.
        for (int i = 0; i < count && !bAnyHidden; i++) {
            HMENU hSub = ::GetSubMenu(hMenu, i);
            bAnyHidden = hSub ? !IsPopupRecentlyUsed(hSub)
                              : !IsRecentlyUsed(static_cast<int>(::GetMenuItemID(hMenu, i)));
        }
        bShorten = bAnyHidden;
    }
    COXArrSavedMenuItem hidden;
    // TRUE means the next separator is hidden, so a separator at the top goes too. For A,
    // separator, B (hidden), separator, C, the first separator stays because A cleared the flag, B
    // sets it again, the second separator goes, and the result is A, separator, C.
    BOOL bSeparatorFlag = TRUE;
    BOOL bAboveIsSeparator = FALSE;

    for (int i = 0; i < count; i++) {
        ItemRead item;
        if (!ReadItem(hMenu, i, item)) continue;
        const BOOL bThisIsSeparator = item.bSeparator;
        BOOL bHide = FALSE;
        if (bShorten) {
            if (item.mii.hSubMenu)
                bHide = !IsPopupRecentlyUsed(item.mii.hSubMenu);
            else if (item.bSeparator)
                bHide = bSeparatorFlag;
            else
                bHide = !IsRecentlyUsed(static_cast<int>(item.mii.wID));
        }
        if (bHide) {
            // A hidden item under a separator leaves that separator next to
            // whatever follows: the next separator must go too.
            if (!item.bSeparator && bAboveIsSeparator) bSeparatorFlag = TRUE;
            _tagOXSAVEDMENUITEM saved;
            saved.nPosition = i;
            saved.miInfo = item.mii;
            // The pointer leads into the local item buffer, which is gone after this pass; the
            // text is kept in sText instead.
            saved.miInfo.dwTypeData = nullptr;
            saved.miInfo.cch = 0;
            saved.sText = item.sText;
            // DeleteMenu below destroys the submenu along with its item, so a copy is saved to be
            // put back. After RestoreMenu the submenu therefore has a different handle.
            if (item.mii.hSubMenu) saved.miInfo.hSubMenu = CopyPopupMenu(item.mii.hSubMenu);
            hidden.Add(saved);
        } else {
            bSeparatorFlag = FALSE;
            // All submenus share the one image key 0xFFFFFFFF; an image cannot be set for a single
            // submenu.
            const UINT nKey = item.mii.hSubMenu ? 0xFFFFFFFFu : item.mii.wID;
            COXImageInfo* pImageInfo = nullptr;
            if (!m_mapImageInfo.Lookup(nKey, pImageInfo) || !pImageInfo) pImageInfo = DefaultImageInfo(nKey);
            COXItemInfo* pItemInfo = reinterpret_cast<COXItemInfo*>(item.mii.dwItemData);
            // On a first wrap, data already in the item is replaced and not used as an item info.
            // Each new info also goes into the wrapper's list, where OnMeasureItem finds the menu
            // an item belongs to.
            if (!pItemInfo || bNewlyWrapped) {
                pItemInfo = new COXItemInfo(pImageInfo, item.sText);
                pBitmapMenu->m_ItemInfoList.AddTail(pItemInfo);
            } else {
                // An item that has an info but is no longer owner-drawn was given a new text since
                // the last conversion; the info takes over that text before the item becomes
                // owner-drawn again.
                if (!item.bOwnerDrawn && !(item.mii.fType & (MFT_SEPARATOR | MFT_BITMAP)))
                    pItemInfo->SetText(item.buffer);
                pItemInfo->SetImageInfo(pImageInfo);
            }
            MENUITEMINFO mii{};
            mii.cbSize = sizeof mii;
            mii.fMask = MIIM_DATA;
            mii.dwItemData = reinterpret_cast<ULONG_PTR>(pItemInfo);
            if (!item.bOwnerDrawn) {
                // Separators stay separators: drawn by the menu, never chosen.
                mii.fMask |= MIIM_FTYPE;
                mii.fType = (item.mii.fType & ~MFT_BITMAP) | MFT_OWNERDRAW;
            }
            ::SetMenuItemInfo(hMenu, static_cast<UINT>(i), TRUE, &mii);
        }
        bAboveIsSeparator = bThisIsSeparator;
    }

    if (bNewlyWrapped) {
        if (hidden.GetSize() > 0) {
            COXImageInfo* pImageInfo = nullptr;
            if (!m_mapImageInfo.Lookup(ID_OXBITMAPMENU_EXPANSION, pImageInfo) || !pImageInfo)
                pImageInfo = DefaultImageInfo(ID_OXBITMAPMENU_EXPANSION);
            // The expansion item has an empty text, so it gets no mnemonic below.
            auto* pItemInfo = new COXItemInfo(pImageInfo, u"");
            pBitmapMenu->m_ItemInfoList.AddTail(pItemInfo);
            MENUITEMINFO mii{};
            mii.cbSize = sizeof mii;
            mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA;
            mii.fType = MFT_OWNERDRAW;
            mii.wID = ID_OXBITMAPMENU_EXPANSION;
            mii.dwItemData = reinterpret_cast<ULONG_PTR>(pItemInfo);
            ::InsertMenuItem(hMenu, static_cast<UINT>(::GetMenuItemCount(hMenu)), TRUE, &mii);
        }
        // Stored even when nothing was hidden. The positions are those of the full menu, in rising
        // order, and RestoreMenu depends on that order.
        m_mapHiddenItems.SetAt(pBitmapMenu, hidden);
        // Deleting from the highest position down keeps the lower ones valid. With 1 and 3 hidden,
        // deleting 1 first would move the other item to 2, and position 3 would hit the wrong
        // item.
        for (INT_PTR k = hidden.GetSize(); k-- > 0;)
            ::DeleteMenu(hMenu, static_cast<UINT>(hidden[k].nPosition), MF_BYPOSITION);
    }

    // Mnemonics by the positions the items have now that hidden ones are gone.
    pBitmapMenu->m_KeyAccessMap.RemoveAll();
    const int nShown = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < nShown; i++) {
        ItemRead item;
        if (!ReadItem(hMenu, i, item)) continue;
        char16_t ch = Mnemonic(item.sText);
        if (!ch) continue;
        // CharLower converts a single character when it is passed in place of the pointer with the
        // upper bits zero. The map keys are thus lower case.
        ch = static_cast<char16_t>(reinterpret_cast<ULONG_PTR>(::CharLower(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(ch)))));
        int nExisting = 0;
        // When two items share a mnemonic, the upper one keeps it.
        if (!pBitmapMenu->m_KeyAccessMap.Lookup(ch, nExisting)) pBitmapMenu->m_KeyAccessMap.SetAt(ch, i);
    }
    pBitmapMenu->CalcExtents();
}

// Undoes ConvertMenu and deletes the wrapper, so the caller must not use pBitmapMenu afterwards.
// The expansion item goes first, then the shown items become text again if asked, and the hidden
// ones return last. The popup counts as newly wrapped the next time it opens.
void COXBitmapMenuOrganizer::RestoreMenu(COXBitmapMenu* pBitmapMenu, BOOL bRestoreText)
{
    if (!pBitmapMenu) return;
    if (POSITION pos = m_BitmapMenuList.Find(pBitmapMenu)) m_BitmapMenuList.RemoveAt(pos);
    HMENU hMenu = pBitmapMenu->m_hMenu;
    COXArrSavedMenuItem hidden;
    const BOOL bHadHidden = m_mapHiddenItems.Lookup(pBitmapMenu, hidden);
    m_mapHiddenItems.RemoveKey(pBitmapMenu);

    if (::IsMenu(hMenu)) {
        const int nLast = ::GetMenuItemCount(hMenu) - 1;
        if (nLast >= 0 && ::GetMenuItemID(hMenu, nLast) == ID_OXBITMAPMENU_EXPANSION)
            ::DeleteMenu(hMenu, static_cast<UINT>(nLast), MF_BYPOSITION);
        if (bRestoreText) {
            const int count = ::GetMenuItemCount(hMenu);
            for (int i = 0; i < count; i++) {
                ItemRead item;
                // ReadItem takes the text from the item info, so this has to happen while the
                // infos still exist. Clearing the data below leaves no item pointing at one.
                if (!ReadItem(hMenu, i, item) || !item.bOwnerDrawn || !item.mii.dwItemData) continue;
                MENUITEMINFO mii{};
                mii.cbSize = sizeof mii;
                mii.fMask = MIIM_FTYPE | MIIM_DATA;
                mii.dwItemData = 0;
                if (item.bSeparator) {
                    mii.fType = (item.mii.fType & ~MFT_OWNERDRAW) | MFT_SEPARATOR;
                } else {
                    mii.fMask |= MIIM_STRING;
                    mii.fType = item.mii.fType & ~MFT_OWNERDRAW;
                    mii.dwTypeData = const_cast<LPWSTR>(static_cast<LPCTSTR>(item.sText));
                }
                ::SetMenuItemInfo(hMenu, static_cast<UINT>(i), TRUE, &mii);
            }
        }
        // Rising order makes every saved position right at the moment of its insertion. With B and
        // D hidden in A B C D E, the menu holds A C E; B at 1 gives A B C E, then D at 3 gives the
        // full menu.
        for (INT_PTR k = 0; bHadHidden && k < hidden.GetSize(); k++) {
            MENUITEMINFO mii = hidden[k].miInfo;
            mii.cbSize = sizeof mii;
            mii.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_FTYPE | MIIM_DATA;
            if (!(mii.fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW))) {
                mii.fMask |= MIIM_STRING;
                mii.dwTypeData = const_cast<LPWSTR>(static_cast<LPCTSTR>(hidden[k].sText));
            }
            // A copy whose insertion fails stays in the list of created popups and is destroyed
            // with the organizer.
            if (::InsertMenuItem(hMenu, static_cast<UINT>(hidden[k].nPosition), TRUE, &mii) && mii.hSubMenu) {
                // The copy now belongs to the menu it went back into.
                for (INT_PTR c = m_arrCreatedPopupMenus.GetSize(); c-- > 0;)
                    if (m_arrCreatedPopupMenus[c] == mii.hSubMenu) m_arrCreatedPopupMenus.RemoveAt(c);
            }
        }
    }
    // The CMenu destructor destroys an attached handle, and this menu is still in use by the
    // frame, so the wrapper has to let go of it first.
    pBitmapMenu->Detach();
    delete pBitmapMenu;
}

// Looks for the menu in three steps: the wrapper that holds the item info, then the frame's menu
// tree by item id, then the innermost popup of the trace. FALSE means that no menu was found or
// the structure was null.
BOOL COXBitmapMenuOrganizer::OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct)
{
    if (!lpMeasureItemStruct) return FALSE;
    if (lpMeasureItemStruct->CtlType != ODT_MENU) {
        // A control's own item: the control measures it.
        HWND hChild = nullptr;
        for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h && !hChild; h = ::GetWindow(h, GW_HWNDNEXT)) {
            if (::GetDlgCtrlID(h) == nIDCtl) hChild = h;
        }
        if (!hChild && m_hWnd) hChild = ::GetDlgItem(m_hWnd, nIDCtl);
        // A child without a permanent CWnd is not measured, yet the message still counts as
        // handled.
        CWnd* pChild = hChild ? CWnd::FromHandlePermanent(hChild) : nullptr;
        LRESULT lResult = 0;
        if (pChild) pChild->OnChildNotify(WM_MEASUREITEM, static_cast<WPARAM>(nIDCtl),
                                          reinterpret_cast<LPARAM>(lpMeasureItemStruct), &lResult);
        return TRUE;
    }

    // The item's own menu, known by its item info, measures it by its own
    // columns.
    CMenu* pMenu = nullptr;
    POSITION pos = m_BitmapMenuList.GetHeadPosition();
    while (pos && !pMenu && lpMeasureItemStruct->itemData) {
        COXBitmapMenu* pCandidate = m_BitmapMenuList.GetNext(pos);
        if (pCandidate->m_ItemInfoList.Find(reinterpret_cast<COXItemInfo*>(lpMeasureItemStruct->itemData)))
            pMenu = pCandidate;
    }
    if (!pMenu) {
        HMENU hFound = FindMenuOfItem(::GetMenu(m_hWnd), lpMeasureItemStruct->itemID);
        pMenu = hFound ? CMenu::FromHandlePermanent(hFound) : nullptr;
    }
    if (!pMenu) {
        ValidatePopupTrace();
        if (m_nActivePopupMenuCount <= 0) return FALSE;
        // The trace is read at the count less one: with two active popups, entry 1 is the
        // innermost.
        pMenu = CMenu::FromHandlePermanent(m_arrPopupMenusTrace[m_nActivePopupMenuCount - 1].hMenu);
        if (!pMenu) return FALSE;
    }
    pMenu->MeasureItem(lpMeasureItemStruct);
    return TRUE;
}

// The low word is the item position and the high word tells Windows to execute it. The positions
// come from the last ConvertMenu, so changing the items without converting again would make a key
// choose the wrong one. An unknown character returns 0, which leaves it to the default handling.
LRESULT COXBitmapMenuOrganizer::OnMenuChar(UINT nChar, UINT, CMenu* pMenu)
{
    auto* pBitmapMenu = DYNAMIC_DOWNCAST(COXBitmapMenu, pMenu);
    int nPos = 0;
    if (!pBitmapMenu || !pBitmapMenu->m_KeyAccessMap.Lookup(static_cast<wchar_t>(nChar), nPos)) return 0;
    return MAKELONG(nPos, MNC_EXECUTE);
}

// This is more than a copy: the exclusion moves from the original popup to the new one. Submenus
// are copied by the same method, and each new popup is recorded in the list of created popups.
HMENU COXBitmapMenuOrganizer::CopyPopupMenu(HMENU hPopupMenu)
{
    HMENU hCopy = ::CreatePopupMenu();
    if (!hCopy) return nullptr;
    m_arrCreatedPopupMenus.Add(hCopy);
    if (!IsPopupRecentlyUsed(hPopupMenu)) {
        // The set is keyed by handle and ConvertMenu is about to destroy the original, so the
        // entry has to move to the copy for the popup to stay excluded.
        IncludePopup(hPopupMenu);
        ExcludePopup(hCopy);
    }
    const int count = ::GetMenuItemCount(hPopupMenu);
    for (int i = 0; i < count; i++) {
        ItemRead item;
        if (!ReadItem(hPopupMenu, i, item)) continue;
        MENUITEMINFO mii = item.mii;
        // Item data is copied as a bare pointer, so an owner-drawn item and its copy share one
        // item info.
        mii.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_FTYPE | MIIM_DATA;
        mii.dwTypeData = nullptr;
        if (!(mii.fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW))) {
            mii.fMask |= MIIM_STRING;
            mii.dwTypeData = item.buffer;
        }
        if (item.mii.hSubMenu) mii.hSubMenu = CopyPopupMenu(item.mii.hSubMenu);
        ::InsertMenuItem(hCopy, static_cast<UINT>(i), TRUE, &mii);
    }
    return hCopy;
}

void COXBitmapMenuOrganizer::SetCustomizeMode(BOOL bOn, HWND hWndNotify)
{
    // Only the change from off to on unwraps the menus. Calling again while the mode is on just
    // replaces the notify window.
    if (bOn && !m_bCustomizeMode && m_bShowOnlyRecentlyUsed && !m_bExpanding) {
        // Set before the menus are restored, so that a popup opened from here on is wrapped
        // without being shortened. The loop below ends because RestoreMenu takes its menu off the
        // list.
        m_bCustomizeMode = bOn;
        while (!m_BitmapMenuList.IsEmpty()) RestoreMenu(m_BitmapMenuList.GetHead(), TRUE);
    }
    m_bCustomizeMode = bOn;
    m_hWndCustomizeNotify = hWndNotify;
}

void COXBitmapMenuOrganizer::ShowOnlyRecentlyUsedItems(BOOL bShowOnlyRecentlyUsed)
{
    if (m_bShowOnlyRecentlyUsed == bShowOnlyRecentlyUsed) return;
    // Only the flag changes here: a popup that is already wrapped keeps its present items, and the
    // new value counts at its next first wrap.
    m_bShowOnlyRecentlyUsed = bShowOnlyRecentlyUsed;
#ifdef OX_BITMAPMENU_HAS_POPUPWND
    POSITION pos = m_BitmapMenuList.GetHeadPosition();
    while (pos) {
        COXBitmapMenu* pMenu = m_BitmapMenuList.GetNext(pos);
        COXBitmapMenuPopupWnd* pPopupWnd = pMenu->GetPopupWnd();
        if (pPopupWnd && ::IsWindow(pPopupWnd->GetSafeHwnd())) pPopupWnd->UpdateMenuMetrics();
    }
#endif
}

// Checks only the direct submenus of the frame's menu bar. The handle must not be null, because a
// bar item without a submenu would match it.
BOOL COXBitmapMenuOrganizer::IsTopLevelPopup(HMENU hPopupMenu) const
{
    HMENU hMenu = m_hWnd ? ::GetMenu(m_hWnd) : nullptr;
    const int count = hMenu ? ::GetMenuItemCount(hMenu) : 0;
    for (int i = 0; i < count; i++)
        if (::GetSubMenu(hMenu, i) == hPopupMenu) return TRUE;
    return FALSE;
}
