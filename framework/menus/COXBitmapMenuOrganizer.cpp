#include "framework/menus/COXBitmapMenuOrganizer.h"

#include "framework/menus/COXBitmapMenu.h"
#include "framework/menus/COXImageInfo.h"

IMPLEMENT_DYNAMIC(COXBitmapMenuOrganizer, CObject)

COXBitmapMenuOrganizer::COXBitmapMenuOrganizer() = default;
COXBitmapMenuOrganizer::~COXBitmapMenuOrganizer() = default;
void COXBitmapMenuOrganizer::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {}
LRESULT COXBitmapMenuOrganizer::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) { return {}; }
BOOL COXBitmapMenuOrganizer::OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct) { return {}; }
void COXBitmapMenuOrganizer::ConvertMenu(COXBitmapMenu* pBitmapMenu, BOOL bNewlyWrapped) {}
void COXBitmapMenuOrganizer::RestoreMenu(COXBitmapMenu* pBitmapMenu, BOOL bRestoreText) {}
void COXBitmapMenuOrganizer::ShowOnlyRecentlyUsedItems(BOOL bShowOnlyRecentlyUsed) {}
BOOL COXBitmapMenuOrganizer::ExcludeCommand(int nCmdID) { return {}; }
BOOL COXBitmapMenuOrganizer::ExcludePopup(HMENU hPopupMenu) { return {}; }
BOOL COXBitmapMenuOrganizer::IncludeCommand(int nCmdID) { return {}; }
BOOL COXBitmapMenuOrganizer::IncludePopup(HMENU hPopupMenu) { return {}; }
void COXBitmapMenuOrganizer::SaveExcludedCommands(CArchive& ar) {}
void COXBitmapMenuOrganizer::LoadExcludedCommands(CArchive& ar) {}
void COXBitmapMenuOrganizer::SaveExcludedPopups(HMENU hRootMenu, CArchive& ar) {}
void COXBitmapMenuOrganizer::LoadExcludedPopups(HMENU hRootMenu, CArchive& ar) {}
BOOL COXBitmapMenuOrganizer::AttachFrameWnd(CFrameWnd* pFrameWnd) { return {}; }
CFrameWnd* COXBitmapMenuOrganizer::DetachFrameWnd() { return {}; }
BOOL COXBitmapMenuOrganizer::SubclassFrameWnd(CFrameWnd* pFrameWnd) { return {}; }
void COXBitmapMenuOrganizer::UnsubclassFrameWnd() {}
COXBitmapMenuOrganizer* COXBitmapMenuOrganizer::FromFrameWindow(HWND hWnd) { return {}; }
BOOL COXBitmapMenuOrganizer::AutoSetMenuImages() { return {}; }
BOOL COXBitmapMenuOrganizer::SetMenuBitmap(UINT nCommandID, LPCTSTR pszBitmapID, int nImageWidth) { return {}; }
BOOL COXBitmapMenuOrganizer::SetMenuBitmap(UINT nCommandID, CBitmap* pBitmap, COLORREF crMask, SIZE imageSize) { return {}; }
BOOL COXBitmapMenuOrganizer::SetMenuIcon(UINT nCommandID, LPCTSTR pszIconID) { return {}; }
BOOL COXBitmapMenuOrganizer::SetMenuIcon(UINT nCommandID, HICON hIcon, SIZE imageSize) { return {}; }
BOOL COXBitmapMenuOrganizer::SetMenuHotBitmap(UINT nCommandID, LPCTSTR pszBitmapID, int nImageWidth) { return {}; }
BOOL COXBitmapMenuOrganizer::SetMenuHotIcon(UINT nCommandID, LPCTSTR pszIconID) { return {}; }
BOOL COXBitmapMenuOrganizer::SetMenuHotIcon(UINT nCommandID, HICON hIcon) { return {}; }
COXImageInfo* COXBitmapMenuOrganizer::GetImageInfo(UINT nCommandID) const { return {}; }
void COXBitmapMenuOrganizer::SetCustomizeMode(BOOL bOn, HWND hWndNotify) {}
BOOL COXBitmapMenuOrganizer::IsRecentlyUsed(int nCmdID) const { return {}; }
BOOL COXBitmapMenuOrganizer::IsPopupRecentlyUsed(HMENU hPopupMenu) const { return {}; }
BOOL COXBitmapMenuOrganizer::IsItemRecentlyUsed(COXBitmapMenu* pMenu, int nIndex) const { return {}; }
BOOL COXBitmapMenuOrganizer::ExcludeItem(int nIndex, COXBitmapMenu* pMenu) { return {}; }
BOOL COXBitmapMenuOrganizer::IncludeItem(int nIndex, COXBitmapMenu* pMenu) { return {}; }
BOOL COXBitmapMenuOrganizer::SaveRecentlyUsed() { return {}; }
BOOL COXBitmapMenuOrganizer::LoadRecentlyUsed() { return {}; }
BOOL COXBitmapMenuOrganizer::SaveRecentlyUsedSubmenus(HMENU hRootMenu, LPCTSTR lpszSection) { return {}; }
BOOL COXBitmapMenuOrganizer::LoadRecentlyUsedSubmenus(HMENU hRootMenu, LPCTSTR lpszSection) { return {}; }
void COXBitmapMenuOrganizer::Empty(BOOL bRestoreText) {}
HMENU COXBitmapMenuOrganizer::CopyPopupMenu(HMENU hPopupMenu) { return {}; }
BOOL COXBitmapMenuOrganizer::IsTopLevelPopup(HMENU hPopupMenu) const { return {}; }
COXBitmapMenu* COXBitmapMenuOrganizer::FindWrappedMenu(HMENU hMenu) const { return {}; }
LRESULT COXBitmapMenuOrganizer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) { return {}; }
void COXBitmapMenuOrganizer::UpdateMenuCmdUI(CMenu* pPopupMenu, UINT nIndex) {}
void COXBitmapMenuOrganizer::ValidatePopupTrace() {}
void COXBitmapMenuOrganizer::OnExpansion() {}
void COXBitmapMenuOrganizer::OnRecentlyUsedCommand(UINT nID) {}
void COXBitmapMenuOrganizer::InstallHooks() {}
void COXBitmapMenuOrganizer::RemoveHooks() {}
COXImageInfo* COXBitmapMenuOrganizer::DefaultImageInfo(UINT nCommandID) { return {}; }
CImageList* COXBitmapMenuOrganizer::ImageListFor(const CString& sKey, BOOL bCreate) { return {}; }
LRESULT CALLBACK COXBitmapMenuOrganizer::FrameWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT CALLBACK COXBitmapMenuOrganizer::MouseHookProc(int, WPARAM, LPARAM) { return 0; }
LRESULT CALLBACK COXBitmapMenuOrganizer::KeyboardHookProc(int, WPARAM, LPARAM) { return 0; }
