#include "framework/menus/CBitmapMenuCmdUI.h"

#include "framework/menus/COXItemInfo.h"
#include "platform/mfc/CMenu.h"

void CBitmapMenuCmdUI::SetText(LPCTSTR lpszText)
{
    // Nothing to set on a bar button or a popup item.
    if (!m_pMenu || m_pSubMenu) return;
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_TYPE | MIIM_DATA;
    if (!m_pMenu->GetMenuItemInfo(m_nIndex, &mii, TRUE)) return;
    if (mii.fType == MFT_OWNERDRAW) {
        if (auto* pInfo = reinterpret_cast<COXItemInfo*>(mii.dwItemData)) pInfo->SetText(lpszText);
        return;
    }
    CCmdUI::SetText(lpszText);
}
