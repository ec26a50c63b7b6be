#include "framework/menus/COXBitmapMenu.h"

#include "framework/menus/COXItemInfo.h"

IMPLEMENT_DYNAMIC(COXBitmapMenu, CMenu)

COXBitmapMenu::COXBitmapMenu() = default;

COXBitmapMenu::~COXBitmapMenu()
{
    POSITION pos = m_ItemInfoList.GetHeadPosition();
    while (pos) delete m_ItemInfoList.GetNext(pos);
    m_ItemInfoList.RemoveAll();
}

void COXBitmapMenu::DrawItem(DRAWITEMSTRUCT*) {}
void COXBitmapMenu::MeasureItem(MEASUREITEMSTRUCT*) {}
int COXBitmapMenu::ShowCustomizeMenu(int, int, int) { return 0; }
COXSHBDropSource* COXBitmapMenu::GetDropSource(CWnd*) { return nullptr; }
COXSHBDropTarget* COXBitmapMenu::GetDropTarget() { return nullptr; }
void COXBitmapMenu::OnBeginDragItem(int) { m_bDragging = FALSE; }
void COXBitmapMenu::CalcItemRects(UINT, COXImageInfo*, const CRect&, CRect&, CRect&, CRect&, CRect&) {}
void COXBitmapMenu::DrawBackground(CDC*, UINT, COXImageInfo*, CRect, CRect) {}
void COXBitmapMenu::DrawButtonFrame(CDC*, UINT, COXImageInfo*, CRect) {}
void COXBitmapMenu::DrawImage(CDC*, UINT, COXImageInfo*, CRect) {}
void COXBitmapMenu::DrawItemText(CDC*, UINT, const CString&, CRect, CRect) {}
void COXBitmapMenu::DrawSeparator(CDC*, CRect) {}
void COXBitmapMenu::DrawCustomizeSelection(CDC*, CRect) {}
void COXBitmapMenu::DrawInsertMark(CDC*, CRect, BOOL) {}
void COXBitmapMenu::DrawSubmenuItem(CDC*, UINT, const CString&, COXImageInfo*, CRect, CRect, CRect, CRect) {}
void COXBitmapMenu::DrawExpansionItem(CDC*, CRect, UINT) {}
LRESULT COXBitmapMenu::OnDragEnter(WPARAM, LPARAM) { return 0; }
LRESULT COXBitmapMenu::OnDragOver(WPARAM, LPARAM) { return 0; }
LRESULT COXBitmapMenu::OnDragLeave(WPARAM, LPARAM) { return 0; }
LRESULT COXBitmapMenu::OnDrop(WPARAM, LPARAM) { return 0; }
BOOL COXBitmapMenu::InsertItemsFromData(const BYTE*, std::size_t, std::size_t&, HMENU, int) { return FALSE; }
void COXBitmapMenu::OnCustomizeDelete() {}
void COXBitmapMenu::OnCustomizeAppearance() {}
void COXBitmapMenu::OnCustomizeSeparatorBefore() {}
void COXBitmapMenu::OnCustomizeSeparatorAfter() {}
void COXBitmapMenu::OnCustomizeRecentlyUsed() {}
void COXBitmapMenu::CalcExtents() {}
int COXBitmapMenu::HitTest(LPPOINT, BOOL*) { return -1; }
void COXBitmapMenu::SetCustomizeMode(BOOL bOn, HWND hWndNotify)
{
    m_bCustomizeMode = bOn;
    m_hWndNotify = hWndNotify;
}
int COXBitmapMenu::SetCustomizeSelection(int nIndex)
{
    int old = m_nCustomizeSelection;
    m_nCustomizeSelection = nIndex;
    return old;
}
LRESULT COXBitmapMenu::NotifyOwner(int) { return 0; }
void COXBitmapMenu::UpdateAfterChange() {}
COXBitmapMenuOrganizer* COXBitmapMenu::Organizer() { return nullptr; }
void COXBitmapMenu::UpdatePopupMetrics() {}
void COXBitmapMenu::RedrawPopupItem(int) {}
BOOL COXBitmapMenu::InsertItemsFromRecords(const CommandDragItem*, std::size_t, HMENU, int) { return FALSE; }
