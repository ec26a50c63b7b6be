// CGdiObject and its kinds: owners of one GDI handle each.
//
// An object made with Create... or Attach owns its handle and deletes it
// when destroyed; FromHandle gives a temporary wrapper (per thread, deleted
// at idle time) that does not own the handle.
#pragma once

#include "platform/base/CObject.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/atltypes.h"

class CGdiObject : public CObject {
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;

    // Null means no object. Except in FromHandle's temporary wrappers the handle is owned, and
    // assigning it directly skips the deletion of the old one that Attach does.
    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return this ? m_hObject : nullptr; }

    // Gives the same wrapper for a handle until DeleteTempMap runs; the pointer must not be kept
    // beyond that. Null gives null.
    static CGdiObject* FromHandle(HGDIOBJ hObject);
    static void DeleteTempMap();
    // Deletes the handle held before and takes over the new one. A null handle returns FALSE and
    // leaves the old object in place, so a Create... call that fails on a used object keeps what
    // it had.
    BOOL Attach(HGDIOBJ hObject);
    // Gives up the handle without deleting it; the caller is then responsible for it.
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Returns the number of bytes stored, 0 on failure. The typed getters below pass the size of
    // their own structure.
    int GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }
    UINT GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }
    // The stock handle goes through Attach like a newly made one, so it replaces, and deletes, the
    // handle held before.
    BOOL CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }
    // Compares handles, not attributes: two pens made alike are different, while two empty objects
    // are equal.
    BOOL operator==(const CGdiObject& o) const { return m_hObject == o.m_hObject; }
    BOOL operator!=(const CGdiObject& o) const { return m_hObject != o.m_hObject; }
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    // A constructor cannot report failure; if the pen is not made, m_hObject stays null.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    // The cast is unchecked. It relies on the base FromHandle making a CPen for a handle of type
    // OBJ_PEN, so a handle of another kind must not be passed.
    static CPen* FromHandle(HPEN h) { return static_cast<CPen*>(CGdiObject::FromHandle(h)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
    BOOL CreatePenIndirect(LOGPEN* lp) { return Attach(::CreatePenIndirect(lp)); }
    int GetLogPen(LOGPEN* lp) const { return GetObject(sizeof(LOGPEN), lp); }
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
    static CBrush* FromHandle(HBRUSH h) { return static_cast<CBrush*>(CGdiObject::FromHandle(h)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
    BOOL CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
    // The bitmap remains the caller's. A null pointer gives FALSE and keeps the present brush.
    BOOL CreatePatternBrush(class CBitmap* pBitmap);
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
    int GetLogBrush(LOGBRUSH* lb) const { return GetObject(sizeof(LOGBRUSH), lb); }
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    static CFont* FromHandle(HFONT h) { return static_cast<CFont*>(CGdiObject::FromHandle(h)); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }
    // The size is in tenths of a point, so 90 means 9 points. Without a DC the screen's resolution
    // is used.
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, class CDC* pDC = nullptr);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
    {
        return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                   cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily,
                                   lpszFacename));
    }
    int GetLogFont(LOGFONT* lf) const { return GetObject(sizeof(LOGFONT), lf); }
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    static CBitmap* FromHandle(HBITMAP h) { return static_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    // Rows in `bits` are padded to 16-bit boundaries: a row of 20 pixels at 1 bit each needs 3
    // bytes and takes 4.
    BOOL CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits)
    {
        return Attach(::CreateBitmap(w, h, planes, bpp, bits));
    }
    BOOL CreateCompatibleBitmap(class CDC* pDC, int w, int h);
    int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
    // This is the size noted on the bitmap with SetBitmapDimensionEx, not its size in pixels,
    // which GetBitmap gives. It is 0 by 0 when none was set.
    CSize GetBitmapDimension() const
    {
        SIZE s{0, 0};
        ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &s);
        return s;
    }
};

class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    static CRgn* FromHandle(HRGN h) { return static_cast<CRgn*>(CGdiObject::FromHandle(h)); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    // The right and bottom edges lie outside the region: (0, 0, 10, 10) contains the point (9, 9)
    // but not (10, 10).
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
    BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
    // w and h are the full width and height of the ellipse that rounds the corners, not its radii.
    BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) { return Attach(::CreateRoundRectRgn(l, t, r, b, w, h)); }
    BOOL CreatePolygonRgn(const POINT* pts, int n, int mode) { return Attach(::CreatePolygonRgn(pts, n, mode)); }
    // Changes the region held in place and keeps its handle, so one must have been created before.
    void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(static_cast<HRGN>(m_hObject), l, t, r, b); }
    // The result is stored in this object's region, which must exist already. `a` must not be
    // null; `b` may be null for RGN_COPY, which uses one source. Returns the kind of the resulting
    // region, or ERROR.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode)
    {
        return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(a->m_hObject),
                            b ? static_cast<HRGN>(b->m_hObject) : nullptr, mode);
    }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), dx, dy); }
    // Returns the region's kind and fills `r` with the bounding box.
    int GetRgnBox(LPRECT r) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), r); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
    BOOL RectInRegion(LPCRECT r) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), r); }
    // `o` is read without a check and must not be null.
    BOOL EqualRgn(const CRgn* o) const { return ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(o->m_hObject)); }
};

class CPalette : public CGdiObject {
    DECLARE_DYNAMIC(CPalette)
public:
    static CPalette* FromHandle(HPALETTE h) { return static_cast<CPalette*>(CGdiObject::FromHandle(h)); }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    BOOL CreatePalette(const LOGPALETTE* lp) { return Attach(::CreatePalette(lp)); }
    // Returns the number of entries copied; with a null `e` it returns how many entries the
    // palette has.
    UINT GetPaletteEntries(UINT start, UINT n, PALETTEENTRY* e) const
    {
        return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, n, e);
    }
};
