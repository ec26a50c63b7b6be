// CImageList: owner of one HIMAGELIST.
#pragma once

#include "platform/base/CObject.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/atltypes.h"

class CArchive;
class CBitmap;
class CDC;
class CWnd;

// Wraps one image list handle and forwards its inline calls to the common controls' ImageList
// functions. The destructor deletes the list, so a handle must have one owning object at a time; a
// second owner of the same handle would delete it again. The drag calls that show, move and end
// the image are static because the common controls keep one drag image at a time, not one per
// list.
class CImageList : public CObject {
    DECLARE_DYNCREATE(CImageList)
public:
    CImageList() = default;
    ~CImageList() override { DeleteImageList(); }

    HIMAGELIST m_hImageList = nullptr;
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return this ? m_hImageList : nullptr; }
    static CImageList* FromHandle(HIMAGELIST h);
    static void DeleteTempMap();

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL Create(CImageList* pImageList);
    BOOL Attach(HIMAGELIST h);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    BOOL SetImageCount(UINT n) { return ImageList_SetImageCount(m_hImageList, n); }
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    int Add(CBitmap* pbmImage, COLORREF crMask);
    // Index -1 makes ReplaceIcon append. The result is the new image's index, or -1 on failure.
    int Add(HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, -1, hIcon); }
    // Removing one image moves the later ones down by one index, so stored indexes go stale; -1
    // removes them all.
    BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
    BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
    int Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
    // The list makes a new icon for the caller, who must release it with DestroyIcon.
    HICON ExtractIcon(int nImage) { return ImageList_GetIcon(m_hImageList, nImage, 0); }
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
    BOOL DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle);
    COLORREF SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    // nImage counts from 0 but nOverlay counts from 1.
    BOOL SetOverlayImage(int nImage, int nOverlay) { return ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay); }
    BOOL GetImageInfo(int nImage, IMAGEINFO* pInfo) const { return ImageList_GetImageInfo(m_hImageList, nImage, pInfo); }
    BOOL GetIconSize(int& cx, int& cy) const { return ImageList_GetIconSize(m_hImageList, &cx, &cy); }
    BOOL Copy(int nDst, int nSrc, UINT uFlags = 0) { return ImageList_Copy(m_hImageList, nDst, m_hImageList, nSrc, uFlags); }

    BOOL BeginDrag(int nImage, CPoint ptHotSpot) { return ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y); }
    static BOOL DragEnter(CWnd* pWndLock, CPoint point);
    // The point is relative to the upper-left corner of the window being dragged over, borders and
    // caption included, not to its client area.
    static BOOL DragMove(CPoint pt) { return ImageList_DragMove(pt.x, pt.y); }
    static BOOL DragLeave(CWnd* pWndLock);
    static BOOL DragShowNolock(BOOL bShow) { return ImageList_DragShowNolock(bShow); }
    static void EndDrag() { ImageList_EndDrag(); }

    // The list in the layer's own archive form behind a 32-bit byte count.
    // Read replaces this list with the one read; FALSE, and the list
    // unchanged, when the data is cut or garbled.
    BOOL Read(CArchive* pArchive);
    BOOL Write(CArchive* pArchive);
};
