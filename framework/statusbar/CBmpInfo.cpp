/*
 * Loads a bitmap resource and notes its size; the new bitmap is loaded before the old one goes, so
 * a failed load changes nothing.
 */
#include "framework/statusbar/CBmpInfo.h"

#include "platform/gdi/icon.h"
#include "platform/mfc/CWinApp.h"

BOOL COXStatusBar::CBmpInfo::Load(UINT nBitmapID)
{
    HBITMAP loaded = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(nBitmapID));
    if (!loaded) return FALSE;
    m_bitmap.DeleteObject();
    m_bitmap.Attach(loaded);
    BITMAP info{};
    m_bitmap.GetBitmap(&info);
    m_nBitmapID = nBitmapID;
    m_nWidth = info.bmWidth;
    m_nHeight = info.bmHeight;
    return TRUE;
}
