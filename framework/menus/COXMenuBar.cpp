#include "framework/menus/COXMenuBar.h"

IMPLEMENT_DYNAMIC(COXMenuBar, COXCoolToolBar)

CRect COXMenuBar::m_rectDropDown;
int COXMenuBar::m_nDropDownFlag = 0;
HWND COXMenuBar::s_hWndOldFocus = nullptr;

COXMenuBar::COXMenuBar() = default;
COXMenuBar::~COXMenuBar() = default;

BOOL COXMenuBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!COXCoolToolBar::Create(pParentWnd, dwStyle, nID)) return FALSE;
    m_pFrameWnd = pParentWnd;
    SetWindowText(u"Menu");
    return TRUE;
}

BOOL COXMenuBar::SetMenu(HMENU hMenu)
{
    if (hMenu == m_hMenu) return TRUE;
    m_hMenu = hMenu;
    return RebuildButtons();
}
BOOL COXMenuBar::RebuildButtons() { return TRUE; }
void COXMenuBar::RefreshIfCreated(COXMenuBar* pBar)
{
    if (pBar && ::IsWindow(pBar->m_hWnd)) pBar->RebuildButtons();
}
COXMenuBar* COXMenuBar::FindMenuBar(CWnd*) { return nullptr; }
BOOL COXMenuBar::IsItemDroppedDown(const COXMenuBar* pBar)
{
    return pBar && pBar->m_nDroppedItem >= 0 && pBar->m_nDroppedItem <= pBar->GetCount();
}
void COXMenuBar::RegisterCurrentMenu(COXMenuBar*) {}
void COXMenuBar::UpdateMenuFont(BOOL) {}
void COXMenuBar::RefreshMDIIcon(BOOL) {}
BOOL COXMenuBar::HandleKey(UINT) { return FALSE; }
void COXMenuBar::DropDownItem(int) {}
void COXMenuBar::EndDropDown() {}
BOOL COXMenuBar::SetMenuMode(int, BOOL) { return FALSE; }
int COXMenuBar::GetPrevItem(int) const { return 0; }
int COXMenuBar::GetNextItem(int) const { return 0; }
int COXMenuBar::HitTestBar(CPoint, int) const { return OXMB_HT_NOTHING; }
BOOL COXMenuBar::OnHookMouseMove(CPoint) { return FALSE; }
BOOL COXMenuBar::OnHookLButtonDown(CPoint) { return FALSE; }
int COXMenuBar::CalcMDIButtonRects() { return 0; }
BOOL COXMenuBar::SaveMenuState(HMENU, LPCTSTR) { return TRUE; }
BOOL COXMenuBar::LoadMenuState(HMENU, LPCTSTR) { return TRUE; }
CString COXMenuBar::MenuSectionName(LPCTSTR lpszName)
{
    CString name = lpszName ? lpszName : u"";
    return name.IsEmpty() ? CString(u"Menu_Default~!@#$#$%^") : CString(u"Menu_") + name;
}
void COXMenuBar::WriteMenu(HMENU, CArchive&) {}
BOOL COXMenuBar::ReadMenu(HMENU, CArchive&) { return FALSE; }
BOOL COXMenuBar::IsCustomizable(BOOL bAdvanced) const { return bAdvanced != FALSE; }
BOOL COXMenuBar::SaveState(LPCTSTR, LPCTSTR, BOOL) { return TRUE; }
BOOL COXMenuBar::LoadState(LPCTSTR, LPCTSTR, BOOL) { return TRUE; }
BOOL COXMenuBar::BuildContextMenu(int, int, int) { return FALSE; }
CSize COXMenuBar::CalcLayout(DWORD dwMode, int nLength) { return COXCoolToolBar::CalcLayout(dwMode, nLength); }
void COXMenuBar::GetExtraBorders(CRect& rect, DWORD dwOrientation) const
{
    COXCoolToolBar::GetExtraBorders(rect, dwOrientation);
}
void COXMenuBar::DrawExtraNonClient(CDC*, const CRect&) {}
void COXMenuBar::RefreshCustomButtons(int nFloating) { COXCoolToolBar::RefreshCustomButtons(nFloating); }
void COXMenuBar::MarkForRelayout(DWORD dwSide) { COXCoolToolBar::MarkForRelayout(dwSide); }
LRESULT COXMenuBar::OnDragOver(WPARAM, LPARAM) { return 0; }
LRESULT COXMenuBar::OnDrop(WPARAM, LPARAM) { return 0; }
void COXMenuBar::DeleteButton(int nIndex) { COXCoolToolBar::DeleteButton(nIndex); }
void COXMenuBar::DrawMDIButtons(CDC*) {}
void COXMenuBar::BuildPopupMenu(const BYTE*, CMenu*, int) {}
LRESULT COXMenuBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return COXCoolToolBar::WindowProc(message, wParam, lParam);
}
