// CDC and its scoped forms: a device context with the calls painting code
// makes, CPaintDC (BeginPaint/EndPaint), CClientDC and CWindowDC.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CGdiObject.h"

class CWnd;

// Nearly every call goes straight to GDI on m_hDC, with null objects turned into null handles
// where the wrapper tests for them. The setters return the previous value, which callers keep in
// order to restore it.
class CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    CDC() = default;
    // Deletes the handle if one is still held, which suits contexts made by CreateCompatibleDC. A
    // context obtained with GetDC or BeginPaint has to be detached before this runs.
    ~CDC() override;

    HDC m_hDC = nullptr;
    // Set and cleared together with m_hDC by Attach and Detach. The queries in this class read
    // from m_hDC, not from this handle.
    HDC m_hAttribDC = nullptr;
    // Set by the framework while the DC prints a document for a view.
    BOOL m_bPrinting = FALSE;
    BOOL IsPrinting() const { return m_bPrinting; }
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return this ? m_hDC : nullptr; }

    // For handles that arrive from the system, as in a message parameter. The wrapper belongs to
    // the temporary map, so the caller must not delete it.
    static CDC* FromHandle(HDC hDC);
    static void DeleteTempMap();
    // Takes over the handle: unless Detach is called, the destructor deletes it. A handle already
    // held is replaced without being deleted, so detach or delete that one first.
    BOOL Attach(HDC hDC);
    // Hands the context back to the caller, who must then release or delete it in the way it was
    // obtained.
    HDC Detach();
    // A null pDC gives a memory context compatible with the screen. The result is FALSE when GDI
    // could not make one. A new memory context holds a one by one monochrome bitmap, so select a
    // bitmap into it before drawing.
    BOOL CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }
    BOOL DeleteDC();
    // A memory or printer context has no window behind it, so the lookup then starts from a null
    // handle.
    CWnd* GetWindow() const;

    int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the number SaveDC returned, or a negative one counted back from the latest save: -1
    // undoes the last SaveDC. States saved after the restored one are dropped.
    BOOL RestoreDC(int n) { return ::RestoreDC(m_hDC, n); }
    int GetDeviceCaps(int i) const { return ::GetDeviceCaps(m_hDC, i); }

    // Printer DCs: one document of pages.
    int StartDoc(const DOCINFOW* info);
    // Fills in a DOCINFOW holding just the name, so output goes to the device's own port. Each
    // page then runs from StartPage to EndPage, and EndDoc finishes the job or AbortDoc drops it.
    int StartDoc(LPCTSTR lpszDocName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();

    // The result is the object that was selected before, not the stock object.
    CGdiObject* SelectStockObject(int nIndex) { return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex))); }
    // The cast in this and the next overloads rests on GDI returning the previous object of the
    // same kind: selecting a pen gives back a pen. Select that one back before deleting the new
    // object.
    CPen* SelectObject(CPen* p) { return static_cast<CPen*>(SelectGdiObject(p)); }
    CBrush* SelectObject(CBrush* p) { return static_cast<CBrush*>(SelectGdiObject(p)); }
    CFont* SelectObject(CFont* p) { return static_cast<CFont*>(SelectGdiObject(p)); }
    CBitmap* SelectObject(CBitmap* p) { return static_cast<CBitmap*>(SelectGdiObject(p)); }
    // Regions differ from the other objects: GDI copies the region into the clipping area and
    // returns its complexity, not a previous object. The caller may therefore delete the region at
    // once, and null removes the clipping.
    int SelectObject(CRgn* p) { return ::SelectClipRgn(m_hDC, p ? static_cast<HRGN>(p->m_hObject) : nullptr); }
    CGdiObject* SelectObject(CGdiObject* p) { return SelectGdiObject(p); }
    HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
    // Palettes have their own GDI call, as the general SelectObject does not accept them.
    // RealizePalette must follow before the colours take effect.
    CPalette* SelectPalette(CPalette* p, BOOL bForceBackground)
    {
        return CPalette::FromHandle(::SelectPalette(m_hDC, p ? static_cast<HPALETTE>(p->m_hObject) : nullptr, bForceBackground));
    }
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    CFont* GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }

    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int m) { return ::SetBkMode(m_hDC, m); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    UINT SetTextAlign(UINT a) { return ::SetTextAlign(m_hDC, a); }
    int SetMapMode(int m) { return ::SetMapMode(m_hDC, m); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    // Returns the previous origin. The point starts at zero, so a failed call gives 0,0, which
    // cannot be told from a real origin there.
    CPoint SetViewportOrg(int x, int y) { POINT p{}; ::SetViewportOrgEx(m_hDC, x, y, &p); return p; }
    CPoint SetViewportOrg(POINT pt) { return SetViewportOrg(pt.x, pt.y); }
    CPoint GetViewportOrg() const { POINT p{}; ::GetViewportOrgEx(m_hDC, &p); return p; }
    CPoint OffsetViewportOrg(int dx, int dy) { POINT p{}; ::OffsetViewportOrgEx(m_hDC, dx, dy, &p); return p; }
    CPoint SetWindowOrg(int x, int y) { POINT p{}; ::SetWindowOrgEx(m_hDC, x, y, &p); return p; }
    CPoint SetWindowOrg(POINT pt) { return SetWindowOrg(pt.x, pt.y); }
    CPoint GetWindowOrg() const { POINT p{}; ::GetWindowOrgEx(m_hDC, &p); return p; }
    CSize SetViewportExt(int x, int y) { SIZE s{}; ::SetViewportExtEx(m_hDC, x, y, &s); return s; }
    CSize SetWindowExt(int x, int y) { SIZE s{}; ::SetWindowExtEx(m_hDC, x, y, &s); return s; }
    void LPtoDP(LPPOINT p, int n = 1) const { ::LPtoDP(m_hDC, p, n); }
    // Converts the rectangle as two points, its top left and bottom right corners. With the
    // viewport origin at 10,20 in MM_TEXT, 0,0,5,5 becomes 10,20,15,25. A mapping mode whose y
    // axis points up can leave top greater than bottom.
    void LPtoDP(LPRECT r) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }
    void DPtoLP(LPPOINT p, int n = 1) const { ::DPtoLP(m_hDC, p, n); }
    void DPtoLP(LPRECT r) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }

    int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
    // Can only shrink the clipping area, so bracket it with SaveDC and RestoreDC to get the old
    // area back.
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    int SelectClipRgn(CRgn* p) { return ::SelectClipRgn(m_hDC, p ? static_cast<HRGN>(p->m_hObject) : nullptr); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }

    CPoint MoveTo(int x, int y) { POINT p{}; ::MoveToEx(m_hDC, x, y, &p); return p; }
    CPoint MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT pt) { return LineTo(pt.x, pt.y); }
    BOOL Polyline(const POINT* p, int n) { return ::Polyline(m_hDC, p, n); }
    BOOL Polygon(const POINT* p, int n) { return ::Polygon(m_hDC, p, n); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    void FillRect(LPCRECT r, CBrush* b) { ::FillRect(m_hDC, r, b ? static_cast<HBRUSH>(b->m_hObject) : nullptr); }
    void FrameRect(LPCRECT r, CBrush* b) { ::FrameRect(m_hDC, r, b ? static_cast<HBRUSH>(b->m_hObject) : nullptr); }
    void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
    void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
    BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
    BOOL DrawFrameControl(LPRECT r, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, r, type, state); }
    BOOL DrawIcon(int x, int y, HICON h) { return ::DrawIcon(m_hDC, x, y, h); }
    BOOL DrawIcon(POINT pt, HICON h) { return DrawIcon(pt.x, pt.y, h); }
    void FillSolidRect(LPCRECT r, COLORREF c);
    // Turns the size into edges: 10,20 with size 5 by 3 becomes 10,20,15,23. The right and bottom
    // edges are not painted, so exactly 5 by 3 pixels are filled.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c) { CRect r(x, y, x + cx, y + cy); FillSolidRect(&r, c); }
    void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // Unlike FillRect, this needs both a region and a brush; neither may be null.
    BOOL FillRgn(CRgn* rgn, CBrush* b) { return ::FillRgn(m_hDC, static_cast<HRGN>(rgn->m_hObject), static_cast<HBRUSH>(b->m_hObject)); }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    // src may be null only for raster operations that use no source, such as PATCOPY or BLACKNESS.
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop)
    {
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, rop);
    }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

    BOOL TextOut(int x, int y, LPCTSTR s, int n) { return ::TextOut(m_hDC, x, y, s, n); }
    // Passes the stored length, so a null character inside the string does not end the text.
    BOOL TextOut(int x, int y, const CString& s) { return TextOut(x, y, s, s.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT opts, LPCRECT r, LPCTSTR s, UINT n, LPINT dx)
    {
        return ::ExtTextOut(m_hDC, x, y, opts, r, s, n, dx);
    }
    BOOL ExtTextOut(int x, int y, UINT opts, LPCRECT r, const CString& s, LPINT dx)
    {
        return ExtTextOut(x, y, opts, r, s, static_cast<UINT>(s.GetLength()), dx);
    }
    int DrawText(LPCTSTR s, int n, LPRECT r, UINT fmt) { return ::DrawText(m_hDC, s, n, r, fmt); }
    int DrawText(const CString& s, LPRECT r, UINT fmt) { return DrawText(s, s.GetLength(), r, fmt); }
    // Measures with the font now selected, so select the font before calling. A failed call gives
    // a zero size.
    CSize GetTextExtent(LPCTSTR s, int n) const { SIZE z{}; ::GetTextExtentPoint(m_hDC, s, n, &z); return z; }
    CSize GetTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
    CSize GetOutputTextExtent(const CString& s) const { return GetTextExtent(s); }
    BOOL GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }
    int GetTextFace(CString& name) const;
    // The outline of a drag: the band of size.cx by size.cy pixels just
    // inside lpRect, inverted through the brush (the halftone brush when
    // none). The previous outline (lpRectLast and sizeLast, with pBrushLast
    // or else pBrush) is inverted back first, so drawing the same outline
    // again takes it away.
    void DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush = nullptr,
                      CBrush* pBrushLast = nullptr);

protected:
    // The common path of the typed SelectObject overloads; it returns a wrapper for the object
    // that was replaced. A null p reaches GDI as a null handle, which selects nothing.
    CGdiObject* SelectGdiObject(CGdiObject* p)
    {
        return CGdiObject::FromHandle(::SelectObject(m_hDC, p ? p->m_hObject : nullptr));
    }
};

// Make one per WM_PAINT, at the start of handling it: BeginPaint validates the update region, so a
// second one would find nothing left to paint. pWnd must not be null.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    // Filled by BeginPaint and needed again by EndPaint, so leave it unchanged; rcPaint in it
    // bounds the area to repaint.
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd;
};

class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    // Kept because ReleaseDC needs the same window that GetDC was given, null included.
    HWND m_hWnd;
};

// Covers the whole window, title bar and borders included, with 0,0 at the window's top left
// corner rather than the client area's.
class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
