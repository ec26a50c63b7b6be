/*
 * Draws an owner-drawn push button with a still image or an animated clip, a caption, a drop-down
 * arrow, toggle states, a flat look that changes under the mouse and a look that shows the parent
 * behind it. The image list holds the normal image at index 0, the inactive one at 1 and the
 * disabled one at 2. WindowProc follows hover and press and advances the toggle state before the
 * button class reports a click; DrawItem lays out and paints from those states into a bitmap.
 * Caption and tip share the window text, separated by a line feed.
 */
#include "controlpack/COXBitmapButton.h"

#include "framework/hooks/ControlPackGlobals.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/animate.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(COXBitmapButton, CButton)

namespace {

constexpr int kImageMarginX = 5, kImageMarginY = 5;
// The literals 14 and 12 in CalcFitSize and LayoutContents are twice these margins, so a change
// here has to be made there too.
constexpr int kTextMarginX = 7, kTextMarginY = 6;
constexpr UINT kRedrawNow = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;

// Layout subtracts margins from space that may be smaller than they are; the result must not turn
// into a negative size.
int NonNegative(int v) { return std::max(v, 0); }

// The 32-bit pixels of a bitmap, top row first.
bool ReadPixels(HBITMAP bitmap, int& width, int& height, std::vector<DWORD>& pixels)
{
    BITMAP info{};
    if (!::GetObject(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return false;
    width = info.bmWidth;
    height = info.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height asks for rows from the top down; a positive one would deliver the bottom
    // row first.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    HDC screen = ::GetDC(nullptr);
    const int lines = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    // A partial read counts as a failure, since the remaining rows would be black.
    return lines == height;
}

// The vector must hold exactly width times height pixels: the copy below writes as many as it
// contains. Rows of 32-bit pixels need no padding, so one run covers the picture. The caller owns
// the bitmap.
HBITMAP MakeBitmap(int width, int height, const std::vector<DWORD>& pixels)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
    return bitmap;
}

// Pixels are 0x00RRGGBB in a 32-bit DIB.
COLORREF PixelColour(DWORD p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
// The inverse of PixelColour. A COLORREF has red in its low byte, a DIB pixel has blue there:
// RGB(255, 0, 0) is 0x000000FF and becomes 0x00FF0000. The top byte comes out as zero.
DWORD ColourPixel(COLORREF c) { return (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c); }

// The caption draws itself for DrawState and GrayString.
struct CaptionJob {
    // Borrowed: the job and its text live in PaintText for the length of the DrawState call.
    const CString* text;
    UINT format;
};
BOOL CALLBACK DrawCaption(HDC dc, LPARAM data, WPARAM, int cx, int cy)
{
    const auto* job = reinterpret_cast<const CaptionJob*>(data);
    // DrawState has moved the origin to the caption's place, so the rectangle starts at 0, 0.
    RECT r{0, 0, cx, cy};
    ::DrawText(dc, *job->text, job->text->GetLength(), &r, job->format);
    // FALSE would make DrawState fail, and PaintText would then draw the caption in the plain way.
    return TRUE;
}

} // namespace

// Measured once, since each layout needs the width to reserve room for the arrow.
COXBitmapButton::COXBitmapButton() { m_nArrowWidth = MeasureArrowWidth(); }

COXBitmapButton::~COXBitmapButton()
{
    m_background.DeleteImageList();
    if (::IsWindow(m_toolTip.m_hWnd)) m_toolTip.DestroyWindow();
    m_font.DeleteObject();
    m_images.DeleteImageList();
}

BOOL COXBitmapButton::PreCreateWindow(CREATESTRUCT& cs)
{
    // Without this style Windows paints the button itself and DrawItem gets no requests.
    cs.style |= BS_OWNERDRAW;
    return CButton::PreCreateWindow(cs);
}

// --- Images

BYTE COXBitmapButton::GreyLevel(COLORREF clr)
{
    // The weights add up to 255, so white stays 255. RGB(200, 100, 50) gives (15400 + 15300 +
    // 1250) / 255 = 125, which falls in the band from 64 to 159 and becomes 128.
    const int v = (77 * GetRValue(clr) + 153 * GetGValue(clr) + 25 * GetBValue(clr)) / 255;
    if (v < 64) return 0;
    if (v < 160) return 128;
    if (v < 224) return 192;
    return 255;
}

// Fills the list in its fixed order: the image, its grey version, then the disabled one from
// MakeDisabledImage. The old images are dropped first, so a failed load leaves the button without
// a still image.
BOOL COXBitmapButton::LoadBitmap(LPCTSTR lpszResource, BOOL bResize, COLORREF crMask)
{
    m_images.DeleteImageList();
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImage(AfxGetResourceHandle(), lpszResource, IMAGE_BITMAP, 0, 0, 0));
    if (!bitmap) return FALSE;
    int width = 0, height = 0;
    std::vector<DWORD> pixels;
    if (!ReadPixels(bitmap, width, height, pixels)) {
        ::DeleteObject(bitmap);
        return FALSE;
    }
    // The inactive image: every pixel but the mask colour to one of four
    // grey levels. Images here have no colour table, so the rule is applied
    // per pixel.
    std::vector<DWORD> grey = pixels;
    for (DWORD& p : grey) {
        const COLORREF c = PixelColour(p);
        // Masked pixels must keep their exact colour, because the image list finds the transparent
        // parts of the grey image by comparing with it.
        if (crMask != CLR_NONE && c == crMask) continue;
        const BYTE g = GreyLevel(c);
        p = ColourPixel(RGB(g, g, g));
    }
    HBITMAP greyBitmap = MakeBitmap(width, height, grey);
    const bool masked = crMask != CLR_NONE;
    m_images.Create(width, height, ILC_COLOR32 | (masked ? ILC_MASK : 0), 0, 5);
    // FromHandle only wraps the handles. The image list takes copies of the pixels, and the
    // bitmaps are deleted here afterwards.
    CBitmap* image = CBitmap::FromHandle(bitmap);
    CBitmap* inactive = CBitmap::FromHandle(greyBitmap);
    if (masked) {
        m_images.Add(image, crMask);
        m_images.Add(inactive, crMask);
    } else {
        m_images.Add(image, static_cast<CBitmap*>(nullptr));
        m_images.Add(inactive, static_cast<CBitmap*>(nullptr));
    }
    ::DeleteObject(greyBitmap);
    ::DeleteObject(bitmap);
    MakeDisabledImage();
    // Has to come before SizeToContent: GetImageSize prefers the animation window to the image
    // list, and the button would be sized for the old clip.
    DestroyAnimation();
    if (bResize) SizeToContent();
    return TRUE;
}

// A size of 0 stands for the system's icon size. The grey version is a second icon built from
// recoloured pixels and the original mask, so both have the same outline.
BOOL COXBitmapButton::LoadIcon(LPCTSTR lpszResource, BOOL bResize, int cx, int cy)
{
    m_images.DeleteImageList();
    if (cx == 0) cx = ::GetSystemMetrics(SM_CXICON);
    if (cy == 0) cy = ::GetSystemMetrics(SM_CYICON);
    HICON icon = static_cast<HICON>(::LoadImage(AfxGetResourceHandle(), lpszResource, IMAGE_ICON, cx, cy, 0));
    if (!icon) return FALSE;
    ICONINFO info{};
    // A purely black-and-white icon has no colour bitmap and is refused.
    if (!::GetIconInfo(icon, &info) || !info.hbmColor) {
        ::DestroyIcon(icon);
        return FALSE;
    }
    int width = 0, height = 0;
    std::vector<DWORD> pixels;
    const bool read = ReadPixels(info.hbmColor, width, height, pixels);
    if (read) {
        // Every pixel to its grey level; the icon's mask keeps the shape.
        for (DWORD& p : pixels) {
            const BYTE g = GreyLevel(PixelColour(p));
            // The top byte is put back because ColourPixel returns it as zero; in a 32-bit icon it
            // carries the alpha value.
            p = (p & 0xFF000000u) | ColourPixel(RGB(g, g, g));
        }
        HBITMAP grey = MakeBitmap(width, height, pixels);
        ICONINFO made{};
        made.fIcon = TRUE;
        made.hbmColor = grey;
        made.hbmMask = info.hbmMask;
        HICON greyIcon = ::CreateIconIndirect(&made);
        m_images.Create(width, height, ILC_COLOR32 | ILC_MASK, 0, 5);
        m_images.Add(icon);
        if (greyIcon) m_images.Add(greyIcon);
        if (greyIcon) ::DestroyIcon(greyIcon);
        ::DeleteObject(grey);
    }
    // GetIconInfo hands out copies of the icon's bitmaps, which the caller has to delete.
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);
    if (!read) return FALSE;
    MakeDisabledImage();
    DestroyAnimation();
    if (bResize) SizeToContent();
    return TRUE;
}

// Derives the disabled image from image 0: Windows draws it in its disabled style on the button
// face colour, and the original mask cuts the result to shape. It is appended, so it must be
// called after the normal and inactive images are in.
void COXBitmapButton::MakeDisabledImage()
{
    HICON icon = m_images.ExtractIcon(0);
    if (!icon) return;
    int cx = 0, cy = 0;
    m_images.GetIconSize(cx, cy);
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap face;
    face.CreateCompatibleBitmap(&screen, cx, cy);
    CBitmap* old = dc.SelectObject(&face);
    dc.FillSolidRect(0, 0, cx, cy, OXButtonFaceColor());
    ::DrawState(dc.GetSafeHdc(), nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 0, 0, cx, cy,
                DST_ICON | DSS_DISABLED);
    // The bitmap is taken out of the device context before an icon is made from it.
    dc.SelectObject(old);
    ICONINFO info{};
    ::GetIconInfo(icon, &info);
    ICONINFO made{};
    made.fIcon = TRUE;
    made.hbmColor = static_cast<HBITMAP>(face.GetSafeHandle());
    made.hbmMask = info.hbmMask;
    HICON disabled = ::CreateIconIndirect(&made);
    if (disabled) {
        m_images.Add(disabled);
        ::DestroyIcon(disabled);
    }
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);
}

// Replaces the derived image at index 1, so a normal image has to be loaded first; a later
// LoadBitmap or LoadIcon discards the replacement with the whole list.
BOOL COXBitmapButton::LoadInactiveBitmap(LPCTSTR lpszResource)
{
    if (!m_images.GetSafeHandle() || m_images.GetImageCount() == 0) return FALSE;
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImage(AfxGetResourceHandle(), lpszResource, IMAGE_BITMAP, 0, 0, 0));
    if (!bitmap) return FALSE;
    const BOOL done = m_images.Replace(1, CBitmap::FromHandle(bitmap), nullptr);
    ::DeleteObject(bitmap);
    return done;
}

// Works like LoadInactiveBitmap, but on index 2.
BOOL COXBitmapButton::LoadDisabledBitmap(LPCTSTR lpszResource)
{
    if (!m_images.GetSafeHandle() || m_images.GetImageCount() == 0) return FALSE;
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImage(AfxGetResourceHandle(), lpszResource, IMAGE_BITMAP, 0, 0, 0));
    if (!bitmap) return FALSE;
    const BOOL done = m_images.Replace(2, CBitmap::FromHandle(bitmap), nullptr);
    ::DeleteObject(bitmap);
    return done;
}

BOOL COXBitmapButton::ReplaceImageByIcon(int index, LPCTSTR lpszResource, int cx, int cy)
{
    if (!m_images.GetSafeHandle() || m_images.GetImageCount() <= index) return FALSE;
    if (cx == 0) cx = ::GetSystemMetrics(SM_CXICON);
    if (cy == 0) cy = ::GetSystemMetrics(SM_CYICON);
    HICON icon = static_cast<HICON>(::LoadImage(AfxGetResourceHandle(), lpszResource, IMAGE_ICON, cx, cy, 0));
    if (!icon) return FALSE;
    // Replace answers with the index on success and with -1 on failure.
    const BOOL done = m_images.Replace(index, icon) == index;
    ::DestroyIcon(icon);
    return done;
}

BOOL COXBitmapButton::LoadInactiveIcon(LPCTSTR lpszResource, int cx, int cy)
{
    return ReplaceImageByIcon(1, lpszResource, cx, cy);
}

BOOL COXBitmapButton::LoadDisabledIcon(LPCTSTR lpszResource, int cx, int cy)
{
    return ReplaceImageByIcon(2, lpszResource, cx, cy);
}

void COXBitmapButton::DestroyAnimation()
{
    if (m_hAnimation) {
        // The clip's window is a child of the button and may have gone with it, leaving a stale
        // handle here.
        if (::IsWindow(m_hAnimation)) {
            ::SendMessage(m_hAnimation, ACM_OPEN, 0, 0);
            ::DestroyWindow(m_hAnimation);
        }
        m_hAnimation = nullptr;
    }
    m_bAnimationPlaying = FALSE;
}

BOOL COXBitmapButton::LoadAnimation(UINT nID, LPCTSTR lpszName, BOOL bResize)
{
    if (!::IsWindow(m_hWnd)) return FALSE;
    // An animation control that still exists is reused after its clip is closed; otherwise one is
    // made over the client area.
    if (!m_hAnimation || !::IsWindow(m_hAnimation)) {
        CRect client;
        GetClientRect(&client);
        m_hAnimation = ::CreateWindowEx(0, ANIMATE_CLASS, u"", WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT, client.left,
                                        client.top, client.Width(), client.Height(), m_hWnd, nullptr,
                                        AfxGetInstanceHandle(), nullptr);
        if (!m_hAnimation) return FALSE;
    } else {
        ::SendMessage(m_hAnimation, ACM_OPEN, 0, 0);
    }
    m_bAnimationPlaying = FALSE;
    // A name wins over the number; nID is read only when the name is null.
    LPCTSTR clip = lpszName ? lpszName : MAKEINTRESOURCE(nID);
    if (!::SendMessage(m_hAnimation, ACM_OPEN, reinterpret_cast<WPARAM>(AfxGetInstanceHandle()),
                       reinterpret_cast<LPARAM>(clip)))
        return FALSE;
    // The still images go only after the clip has opened, so a failed load does not discard them.
    m_images.DeleteImageList();
    if (bResize) SizeToContent();
    return TRUE;
}

BOOL COXBitmapButton::RemoveImage(BOOL bResize)
{
    // Opening null closes the clip. The control itself stays for a later LoadAnimation to reuse.
    if (m_hAnimation && ::IsWindow(m_hAnimation)) ::SendMessage(m_hAnimation, ACM_OPEN, 0, 0);
    m_bAnimationPlaying = FALSE;
    m_images.DeleteImageList();
    if (bResize) SizeToContent();
    return TRUE;
}

// --- Look

void COXBitmapButton::Redraw()
{
    // Paints before returning, unlike Invalidate, which leaves the painting to a later WM_PAINT.
    if (::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, kRedrawNow);
}

BOOL COXBitmapButton::SetTrackLook(BOOL bTrack)
{
    // The low four style bits hold the button type. The flat look is drawn by DrawItem, so it is
    // refused for a button that is not owner-drawn.
    if (!::IsWindow(m_hWnd) || (GetStyle() & 0xF) != BS_OWNERDRAW) return FALSE;
    if (m_bTrackLook != bTrack) {
        m_bTrackLook = bTrack;
        Invalidate();
    }
    return TRUE;
}

void COXBitmapButton::SetHorizontalAlignment(DWORD dwAlign)
{
    // The mask covers BS_LEFT (0x100) and BS_RIGHT (0x200); BS_CENTER is both bits together, so
    // the values must be compared whole and not tested bit by bit.
    const DWORD now = GetStyle() & 0x300;
    if (now != (dwAlign & 0x300)) {
        ModifyStyle(0x300, dwAlign & 0x300);
        Invalidate();
    }
}

DWORD COXBitmapButton::GetHorizontalAlignment() const
{
    const DWORD bits = ::IsWindow(m_hWnd) ? GetStyle() & 0x300 : 0;
    // No alignment bits mean the default, so callers get one of three values and need no fourth
    // case.
    return bits ? bits : BS_CENTER;
}

void COXBitmapButton::SetVerticalAlignment(DWORD dwAlign)
{
    // BS_TOP is 0x400 and BS_BOTTOM 0x800; BS_VCENTER is both.
    const DWORD now = GetStyle() & 0xC00;
    if (now != (dwAlign & 0xC00)) {
        ModifyStyle(0xC00, dwAlign & 0xC00);
        Invalidate();
    }
}

DWORD COXBitmapButton::GetVerticalAlignment() const
{
    const DWORD bits = ::IsWindow(m_hWnd) ? GetStyle() & 0xC00 : 0;
    return bits ? bits : BS_VCENTER;
}

void COXBitmapButton::SetTextColor(COLORREF clr)
{
    if (m_clrText == clr) return;
    m_clrText = clr;
    if (::IsWindow(m_hWnd)) Invalidate();
}

// Returns the button's own copy of the window's font. With no window or no window font the result
// is an object without a handle, which callers test before selecting it.
CFont* COXBitmapButton::GetTextFont()
{
    HFONT window = ::IsWindow(m_hWnd) ? reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)) : nullptr;
    if (!window) {
        m_font.DeleteObject();
        return &m_font;
    }
    // The handles are equal when the window has been given m_font itself; a font from elsewhere is
    // copied again at each call.
    if (window != static_cast<HFONT>(m_font.GetSafeHandle())) {
        LOGFONT lf{};
        if (::GetObject(window, sizeof(lf), &lf)) {
            m_font.DeleteObject();
            m_font.CreateFontIndirect(&lf);
        }
    }
    return &m_font;
}

void COXBitmapButton::SetTextFont(CFont* pFont)
{
    if (!pFont || !pFont->GetSafeHandle()) return;
    if (pFont->GetSafeHandle() != m_font.GetSafeHandle()) {
        LOGFONT lf{};
        pFont->GetLogFont(&lf);
        m_font.DeleteObject();
        m_font.CreateFontIndirect(&lf);
        Redraw();
    }
    if (::IsWindow(m_hWnd)) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
}

void COXBitmapButton::SetExtendedStyle(DWORD dwStyle)
{
    if (m_dwExStyle == dwStyle) return;
    m_dwExStyle = dwStyle;
    Redraw();
}

void COXBitmapButton::SetState(DWORD dwState)
{
    if (m_dwState == dwState) return;
    m_dwState = dwState;
    Redraw();
}

// --- Sizes and layout

CSize COXBitmapButton::GetDropDownReserve() const
{
    // Two pixels separate the contents from the arrow: an arrow 13 wide reserves 15. The height is
    // unaffected.
    return HasDropDownArrow() ? CSize(m_nArrowWidth + 2, 0) : CSize(0, 0);
}

CSize COXBitmapButton::GetImageSize() const
{
    if (m_hAnimation && ::IsWindow(m_hAnimation)) {
        RECT r{};
        ::GetWindowRect(m_hAnimation, &r);
        // One spare pixel on each side of the clip; DrawItem offsets the control by one to match.
        return CSize(r.right - r.left + 2, r.bottom - r.top + 2);
    }
    if (!m_images.GetSafeHandle() || m_images.GetImageCount() == 0) return CSize(0, 0);
    int cx = 0, cy = 0;
    m_images.GetIconSize(cx, cy);
    return CSize(cx, cy);
}

// With bFit it measures the size the caption would like, for sizing the button; otherwise the size
// it gets inside the present client area beside or above an image of the given size. It needs a
// window, and answers 0 by 0 without one or without a caption.
CSize COXBitmapButton::GetTextSize(BOOL bFit, CSize image)
{
    const CString text = GetText();
    if (text.IsEmpty() || !::IsWindow(m_hWnd)) return CSize(0, 0);
    CClientDC dc(this);
    CFont* font = GetTextFont();
    CFont* old = font->GetSafeHandle() ? dc.SelectObject(font) : nullptr;
    CRect r(0, 0, 0, 0);
    dc.DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE);
    CSize answer = r.Size();
    const bool multi = (GetStyle() & BS_MULTILINE) != 0;
    if (bFit) {
        if (multi) {
            CRect w(0, 0, r.Width(), 0);
            dc.DrawText(text, &w, DT_CALCRECT | DT_WORDBREAK);
            if (!w.IsRectEmpty()) {
                for (;;) {
                    // Looks for a pleasant block shape: it stops once the width is under 2.6 times
                    // the height and the height is less than the width. Suppose 300 by 16 (ratio
                    // 18.75): it shrinks by a third to 200. If later wrapping gives 134 by 48
                    // (2.79) it goes on to 90, and at 90 by 64 (1.41) it stops. A block taller
                    // than wide grows by a quarter instead.
                    const float wh = float(w.Width()) / float(std::max<LONG>(w.Height(), 1));
                    const float hw = float(w.Height()) / float(std::max<LONG>(w.Width(), 1));
                    if (!(wh >= 2.6f || hw >= 1.0f)) break;
                    const CRect copy = w;
                    if (wh >= 2.0f)
                        w.right = w.left + w.Width() - w.Width() / 3;
                    else
                        w.right = w.left + w.Width() + w.Width() / 4;
                    // The height is reset so that DrawText works it out afresh for the new width.
                    w.bottom = w.top;
                    dc.DrawText(text, &w, DT_CALCRECT | DT_WORDBREAK);
                    // A single long word cannot be wrapped: DrawText widens the rectangle back to
                    // it, nothing changes, and the loop would not end.
                    if (w == copy) break;
                }
            }
            answer = w.Size();
        }
    } else {
        CRect space;
        GetClientRect(&space);
        space.right -= GetDropDownReserve().cx;
        space.DeflateRect(kTextMarginX, kTextMarginY);
        const DWORD v = GetVerticalAlignment();
        if (image.cx > 0 && image.cy > 0) {
            // The 3 makes the boxes of LayoutContents add up. A client 100 wide with an image 16
            // wide leaves 100 - 14 - 19 = 67 for text; there the image box is 16 + 10 = 26 and the
            // text box 67 + 7 = 74, together 100. The 4 below does the same for heights.
            if (v == BS_VCENTER) space.right -= image.cx + 3;
            else space.bottom -= image.cy + 4;
            if (space.right <= space.left || space.bottom <= space.top) space.SetRectEmpty();
        }
        if (multi) {
            CRect m(0, 0, space.Width(), 0);
            dc.DrawText(text, &m, DT_CALCRECT | DT_WORDBREAK);
            answer = m.Size();
        }
        // Next to an image the caption takes the whole remaining extent, so that its alignment
        // works within that space and not within its own width.
        if (image.cx > 0 && image.cy > 0) {
            if (v == BS_VCENTER)
                answer = CSize(space.Width(), std::min<LONG>(answer.cy, space.Height()));
            else
                answer = CSize(std::min<LONG>(answer.cx, space.Width()), space.Height());
        }
    }
    if (old) dc.SelectObject(old);
    return answer;
}

CSize COXBitmapButton::CalcFitSize()
{
    const CSize image = GetImageSize();
    const CSize text = GetTextSize(TRUE);
    const int iw = image.cx, ih = image.cy, tw = text.cx, th = text.cy;
    CSize size;
    const DWORD v = GetVerticalAlignment();
    // Image and caption are stacked: the widths compete and the heights add up. Text of 40 by 13
    // with an image of 16 by 16 gives boxes of 54 by 19 and 26 by 26, so the button is 54 by 45.
    if (v == BS_TOP || v == BS_BOTTOM) {
        CSize textBox(0, 0), imageBox(0, 0);
        if (tw && th) textBox = CSize(tw + 14, th + 6);
        // Text on its own has a margin of 6 above and below; over or under an image it shares one
        // with the image.
        if (iw && ih) imageBox = CSize(iw + 10, ih + 10);
        else if (tw && th) textBox.cy += 6;
        size = CSize(std::max(textBox.cx, imageBox.cx), textBox.cy + imageBox.cy);
        // An empty button still has the size of its text margins, 14 by 12.
        if (size.cy == 0) size.cy = 12;
        if (size.cx == 0) size.cx = 14;
    } else {
        CSize textBox(0, 0), imageBox(0, 0);
        const bool hasImage = iw && ih, hasText = tw && th;
        // Side by side the widths add up: the same text and image give 47 + 26 = 73 across, and
        // max(25, 26) = 26 in height.
        if (hasImage && hasText) {
            if (ih) imageBox = CSize(iw + 10, ih + 10);
            if (th) textBox = CSize(tw + 7, th + 12);
        } else if (!hasImage) {
            textBox = CSize(tw + 14, th + 12);
        } else {
            imageBox = CSize(iw + 10, ih + 10);
        }
        size = CSize(textBox.cx + imageBox.cx, std::max(textBox.cy, imageBox.cy));
    }
    size.cx += GetDropDownReserve().cx;
    return size;
}

void COXBitmapButton::SizeToContent()
{
    if (!::IsWindow(m_hWnd)) return;
    CRect before;
    GetWindowRect(&before);
    const CSize size = CalcFitSize();
    // The resize draws nothing by itself. Invalidating the union of the old and new rectangles on
    // the parent repaints the button and also the strip a shrinking button uncovers.
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    CRect after;
    GetWindowRect(&after);
    CRect both;
    both.UnionRect(before, after);
    if (CWnd* parent = GetParent()) {
        parent->ScreenToClient(&both);
        parent->InvalidateRect(&both, TRUE);
    }
}

// Places image and caption inside the content area, which excludes the arrow strip. Sizes are
// first wrapped in boxes with margins, then clamped to the area, then aligned, and finally shifted
// for the pressed or hover state. What has no room comes back as an empty rectangle, which the
// painting methods skip.
void COXBitmapButton::LayoutContents(UINT nState, const CRect& content, CRect& rectImage, CRect& rectText)
{
    const int W = content.Width(), H = content.Height();
    const CSize image = GetImageSize();
    int iw = image.cx, ih = image.cy;
    const CSize text = GetTextSize(FALSE, image);
    int tw = text.cx, th = text.cy;
    const DWORD h = GetHorizontalAlignment(), v = GetVerticalAlignment();
    int ix = 0, iy = 0, tx = 0, ty = 0;
    if (v == BS_VCENTER && iw > 0 && tw > 0) {
        CSize imageBox(0, 0), textBox(0, 0);
        if (ih) imageBox = CSize(iw + 10, ih + 10);
        if (th) textBox = CSize(tw + 7, th + 12);
        // The caption is fitted first and the image gets what is left, so in a narrow button the
        // image is the first to shrink.
        if (textBox.cx > W) { tw = NonNegative(W - 7); textBox.cx = W; }
        if (textBox.cy > H) { th = NonNegative(H - 12); textBox.cy = H; }
        const int left = W - textBox.cx;
        if (imageBox.cx > left) { iw = NonNegative(left - 10); imageBox.cx = left; }
        if (imageBox.cy > H) { ih = NonNegative(H - 10); imageBox.cy = H; }
        // With the image squeezed out the text needs its own margin on both sides, 14 in all
        // instead of 7.
        if (iw == 0) tw = NonNegative(textBox.cx - 14);
        // BS_LEFT puts the caption on the left and the image after it; other alignments put the
        // image first.
        if (h == BS_LEFT) {
            tx = 7;
            ix = textBox.cx + 5;
        } else {
            ix = 5;
            tx = imageBox.cx;
        }
        // Centres the box and steps over its margin: a height of 40 and an image of 16 give (40 -
        // 26) / 2 + 5 = 12, so the image covers 12 to 28.
        iy = (H - imageBox.cy) / 2 + 5;
        ty = (H - textBox.cy) / 2 + 6;
    } else {
        // Handles the stacked arrangements, and also BS_VCENTER when the image or the caption is
        // absent.
        CSize imageBox(0, 0), textBox(0, 0);
        if (tw && th) textBox = CSize(tw + 14, th + 6);
        const bool hasImage = iw > 0 && ih > 0;
        if (hasImage) {
            imageBox = CSize(iw + 10, ih + 10);
            if (textBox.cy > H) { th = NonNegative(H - 6); textBox.cy = H; }
        } else if (tw && th) {
            textBox.cy += 6;
            if (textBox.cy > H) { th = NonNegative(H - 12); textBox.cy = H; }
        }
        if (textBox.cx > W) { tw = NonNegative(W - 14); textBox.cx = W; }
        if (imageBox.cx > W) { iw = NonNegative(W - 10); imageBox.cx = W; }
        // Here too the caption keeps its height and the image is cut to the rest.
        if (imageBox.cy > H - textBox.cy) { ih = NonNegative(H - textBox.cy - 10); imageBox.cy = H - textBox.cy; }
        if (h == BS_LEFT) {
            ix = 5;
            tx = 7;
        } else if (h == BS_RIGHT) {
            ix = W - imageBox.cx + 5;
            tx = W - textBox.cx + 7;
        } else {
            ix = (W - imageBox.cx) / 2 + 5;
            tx = (W - textBox.cx) / 2 + 7;
        }
        // BS_TOP puts the image above the caption and BS_BOTTOM puts it below; either one alone
        // goes to the named edge.
        if (v == BS_TOP) {
            iy = 5;
            ty = hasImage ? imageBox.cy : 6;
        } else if (v == BS_BOTTOM) {
            iy = H - ih - 5;
            ty = hasImage ? 6 : H - th - 6;
        } else {
            // With text alone, 13 high in a height of 40, the box is 25, b is 7 and the text
            // starts at 13.
            const int b = (H - imageBox.cy - textBox.cy) / 2;
            iy = b + 5;
            ty = hasImage ? b + imageBox.cy : b + 6;
        }
    }
    rectImage = (iw > 0 && ih > 0) ? CRect(ix, iy, ix + iw, iy + ih) : CRect(0, 0, 0, 0);
    rectText = (tw > 0 && th > 0) ? CRect(tx, ty, tx + tw, ty + th) : CRect(0, 0, 0, 0);
    CPoint shift(0, 0);
    // The contents move with the face: two pixels while pressed, one while latched down, and one
    // up and left under the mouse in the hyper look. A press wins over the latched state.
    if (nState & ODS_SELECTED) shift = CPoint(2, 2);
    else if (m_dwState & BBST_DOWN) shift = CPoint(1, 1);
    else if (m_bHyperLook && m_bHover && IsWindowEnabled()) shift = CPoint(-1, -1);
    rectImage.OffsetRect(content.left, content.top);
    rectText.OffsetRect(content.left, content.top);
    if (!rectImage.IsRectEmpty()) rectImage.OffsetRect(shift);
    if (!rectText.IsRectEmpty()) rectText.OffsetRect(shift);
}

// --- Painting

void COXBitmapButton::PaintFace(CDC* pDC, const CRect& rect, UINT nState)
{
    // The first matching case wins, so the order matters: the hyper look comes before all button
    // states, and the indeterminate and latched states come before a press, the flat look and the
    // disabled look.
    CRect r = rect;
    const bool disabled = (nState & ODS_DISABLED) != 0;
    if (m_bHyperLook) {
        if (m_bBackgroundCaptured && m_background.GetSafeHandle())
            m_background.Draw(pDC, 0, r.TopLeft(), ILD_TRANSPARENT);
    } else if (m_dwState & BBST_INDETERMINATE)
        pDC->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    else if ((m_dwState & BBST_DOWN) && ((m_bTrackLook && m_bHover) || IsDropDown()))
        pDC->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    else if (m_dwState & BBST_DOWN)
        pDC->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_CHECKED);
    else if (nState & ODS_SELECTED)
        pDC->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    else if (m_bTrackLook && (!m_bHover || disabled))
        pDC->FillSolidRect(&r, OXButtonFaceColor());
    else if (!m_bTrackLook && disabled)
        pDC->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_INACTIVE);
    else if (nState & ODS_FOCUS) {
        // Leaves a one-pixel border free for the black frame PaintFocus draws around a focused
        // button.
        if (!m_bTrackLook) r.DeflateRect(1, 1);
        pDC->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH);
    } else
        pDC->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH);
}

void COXBitmapButton::PaintImage(CDC* pDC, const CRect& rect, UINT nState)
{
    if (!m_images.GetSafeHandle() || rect.Width() <= 0 || rect.Height() <= 0) return;
    // A disabled button shows image 2, except in the hyper look. Image 1 is for a flat button
    // without the mouse over it and for the indeterminate state.
    int index = 0;
    if ((nState & ODS_DISABLED) && !m_bHyperLook)
        index = 2;
    else if ((m_bTrackLook && !m_bHyperLook && !m_bHover && !(nState & ODS_SELECTED)) ||
             (m_dwState & BBST_INDETERMINATE))
        index = 1;
    // The derived images may be absent; the normal one then stands in.
    if (index >= m_images.GetImageCount()) index = 0;
    m_images.Draw(pDC, index, rect.TopLeft(), ILD_TRANSPARENT);
}

void COXBitmapButton::PaintText(CDC* pDC, const CString& text, const CRect& rect, UINT nState)
{
    if (text.IsEmpty() || rect.IsRectEmpty()) return;
    const DWORD h = GetHorizontalAlignment();
    UINT format = h == BS_LEFT ? DT_LEFT : h == BS_RIGHT ? DT_RIGHT : DT_CENTER;
    format |= (GetStyle() & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // DrawText centres vertically only for a single line; wrapped text starts at the top of the
    // rectangle LayoutContents chose.
    format |= DT_VCENTER;
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = pDC->SetTextColor(m_clrText);
    CRect r = rect;
    if ((nState & ODS_DISABLED) && !m_bHyperLook) {
        CaptionJob job{&text, format};
        // DrawState gives the caption the system's disabled appearance through DrawCaption; if it
        // fails, the caption is drawn in the normal text colour.
        if (!::DrawState(pDC->GetSafeHdc(), nullptr, &DrawCaption, reinterpret_cast<LPARAM>(&job), 0, r.left, r.top,
                         r.Width(), r.Height(), DST_COMPLEX | DSS_DISABLED))
            pDC->DrawText(text, &r, format);
    } else {
        // The chosen text colour gives way to the shadow colour in the indeterminate state and to
        // black on a flat button without hover.
        if (m_dwState & BBST_INDETERMINATE)
            pDC->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
        else if (m_bTrackLook && !m_bHyperLook && !m_bHover)
            pDC->SetTextColor(RGB(0, 0, 0));
        pDC->DrawText(text, &r, format);
    }
    pDC->SetTextColor(oldColour);
    pDC->SetBkMode(oldMode);
}

void COXBitmapButton::PaintFocus(CDC* pDC, const CRect& rect, const CRect& rectImage, UINT nState)
{
    if (m_bHyperLook) {
        // The hyper look has no face to frame, so focus is shown as a small ring in the middle of
        // the image, or of the button when there is no image.
        const CPoint centre = (rectImage.IsRectEmpty() ? rect : rectImage).CenterPoint();
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* oldPen = pDC->SelectObject(&pen);
        CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
        pDC->Ellipse(centre.x - 3, centre.y - 3, centre.x + 4, centre.y + 3);
        if (oldBrush) ::SelectObject(pDC->GetSafeHdc(), oldBrush->GetSafeHandle());
        pDC->SelectObject(oldPen);
        return;
    }
    CRect focus = rect;
    focus.DeflateRect(4, 4);
    pDC->DrawFocusRect(&focus);
    // Flat, latched and indeterminate buttons get the dotted rectangle but not the black frame.
    if (m_bTrackLook || (m_dwState & (BBST_DOWN | BBST_INDETERMINATE))) return;
    CBrush black(RGB(0, 0, 0));
    pDC->FrameRect(&rect, &black);
    if (nState & ODS_SELECTED) {
        CRect inner = rect;
        inner.DeflateRect(1, 1);
        CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
        pDC->FrameRect(&inner, &shadow);
    }
}

// Measures the glyph in the font PaintDropDownArrow uses; the two font calls must stay alike, or
// the reserved strip no longer fits the arrow. The width of the down arrow serves for the right
// arrow too.
int COXBitmapButton::MeasureArrowWidth()
{
    CFont font;
    font.CreateFont(::GetSystemMetrics(SM_CYMENUCHECK), 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0,
                    u"Marlett");
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(screen, font.GetSafeHandle());
    int width = 0;
    ::GetCharWidth32(screen, u'6', u'6', &width);
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    return width;
}

void COXBitmapButton::PaintDropDownArrow(CDC* pDC, CRect rect, UINT nState)
{
    // The separator is an etched line two pixels wide, starting three pixels left of the arrow. A
    // flat button shows it only under the mouse.
    if (m_bSeparator && (!m_bTrackLook || m_bHover))
        pDC->Draw3dRect(rect.left - 3, rect.top, 2, rect.Height(), ::GetSysColor(COLOR_BTNSHADOW),
                        ::GetSysColor(COLOR_BTNHIGHLIGHT));
    rect.left -= 1;
    if (nState & ODS_SELECTED) rect.OffsetRect(2, 2);
    else if (m_dwState & BBST_DOWN) rect.OffsetRect(1, 1);
    CFont font;
    font.CreateFont(::GetSystemMetrics(SM_CYMENUCHECK), 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0,
                    u"Marlett");
    CFont* old = pDC->SelectObject(&font);
    const int mode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF colour =
        pDC->SetTextColor((nState & ODS_DISABLED) ? ::GetSysColor(COLOR_BTNSHADOW) : ::GetSysColor(COLOR_BTNTEXT));
    // In the Marlett symbol font "6" is an arrow pointing down and "8" one pointing right.
    pDC->DrawText((m_dwExStyle & BBSX_RIGHTARROW) ? u"8" : u"6", 1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->SetTextColor(colour);
    pDC->SetBkMode(mode);
    pDC->SelectObject(old);
}

// Paints the whole button into a bitmap, with its origin at 0, 0, and copies it to the item's
// place at the end, so no half-drawn state appears. The order is back to front: face, image,
// caption, arrow, focus.
void COXBitmapButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* target = CDC::FromHandle(dis->hDC);
    const CRect item(dis->rcItem);
    CRect rect(0, 0, item.Width(), item.Height());
    CDC dc;
    CBitmap bitmap;
    if (!dc.CreateCompatibleDC(target) || !bitmap.CreateCompatibleBitmap(target, rect.Width(), rect.Height())) return;
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    CFont* font = GetTextFont();
    CFont* oldFont = font->GetSafeHandle() ? dc.SelectObject(font) : nullptr;
    // The disabled flag is worked out again, because in pseudo-disable mode Windows believes the
    // button to be enabled.
    UINT state = dis->itemState & ~ODS_DISABLED;
    if (!IsWindowEnabled()) state |= ODS_DISABLED;
    CRect content = rect;
    // The contents are laid out without the arrow strip, while the face and the focus mark cover
    // the full width.
    content.right -= GetDropDownReserve().cx;
    CRect rectImage, rectText;
    LayoutContents(state, content, rectImage, rectText);
    PaintFace(&dc, rect, state);
    PaintImage(&dc, rectImage, state);
    PaintText(&dc, GetText(), rectText, state);
    if (HasDropDownArrow())
        PaintDropDownArrow(&dc, CRect(content.right, rect.top + 5, content.right + m_nArrowWidth, rect.bottom - 5),
                           state);
    if (state & ODS_FOCUS) PaintFocus(&dc, rect, rectImage, state);
    // The clip is a child window and paints itself; it is only moved to where the layout placed
    // the image.
    if (m_hAnimation && ::IsWindow(m_hAnimation)) {
        ::SetWindowPos(m_hAnimation, nullptr, rectImage.left + 1, rectImage.top + 1, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::InvalidateRect(m_hAnimation, nullptr, TRUE);
    }
    target->BitBlt(item.left, item.top, item.Width(), item.Height(), &dc, 0, 0, SRCCOPY);
    if (oldFont) dc.SelectObject(oldFont);
    // Locals go in reverse order, the bitmap before its device context, so it has to be deselected
    // here.
    dc.SelectObject(oldBitmap);
}

// --- Caption and tip

CString COXBitmapButton::GetText() const
{
    // The window text is "caption\ntip": "Open\nOpens a file" gives "Open". Without a line feed
    // all of it is the caption.
    CString all;
    if (::IsWindow(m_hWnd)) GetWindowText(all);
    const int cut = all.Find(u'\n');
    return cut < 0 ? all : all.Left(cut);
}

// Returns the second line of the window text; anything after a further line feed is ignored.
CString COXBitmapButton::GetToolTipText() const
{
    CString all;
    if (::IsWindow(m_hWnd)) GetWindowText(all);
    const int first = all.Find(u'\n');
    if (first < 0) return CString();
    const CString rest = all.Mid(first + 1);
    const int second = rest.Find(u'\n');
    return second < 0 ? rest : rest.Left(second);
}

void COXBitmapButton::SetText(LPCTSTR lpszText)
{
    // Read before the window text is replaced, since that text also holds the tip.
    const CString tip = GetToolTipText();
    CString all = lpszText ? lpszText : u"";
    if (!tip.IsEmpty()) all += u"\n" + tip;
    SetWindowText(all);
}

void COXBitmapButton::SetToolTipText(LPCTSTR lpszTip)
{
    // Starting from the caption alone drops the old tip, so a null or empty tip removes it. The
    // WM_SETTEXT this causes renews the tip window's tool.
    CString all = GetText();
    if (lpszTip && *lpszTip) all += CString(u"\n") + lpszTip;
    SetWindowText(all);
}

// --- Behaviour

void COXBitmapButton::AddTipTool()
{
    const CString tip = GetToolTipText();
    if (tip.IsEmpty()) return;
    CRect client;
    GetClientRect(&client);
    // The id 1000 must match the DelTool call in WindowProc. The area is the client rectangle at
    // the time of the call.
    m_toolTip.AddTool(this, tip, &client, 1000);
}

BOOL COXBitmapButton::CreateToolTip()
{
    if (HasToolTip()) return TRUE;
    if (!m_toolTip.Create(this)) return FALSE;
    AddTipTool();
    m_toolTip.Activate(TRUE);
    return TRUE;
}

BOOL COXBitmapButton::PreTranslateMessage(MSG* pMsg)
{
    if (HasToolTip()) {
        m_toolTip.Activate(TRUE);
        // The tip window sees no mouse messages of the button by itself; they are passed on before
        // they are dispatched.
        m_toolTip.RelayEvent(pMsg);
    }
    return CButton::PreTranslateMessage(pMsg);
}

// Keeps the real window enabled and tracks the enabled state in a member, so that a button that
// counts as disabled still gets mouse messages and can show its own cursor. The present state and
// tab stop are remembered first, because EnableWindow below depends on both.
void COXBitmapButton::SetPseudoDisableMode()
{
    if (m_bPseudoDisable) return;
    m_bLogicalEnabled = ::IsWindowEnabled(m_hWnd);
    m_bHadTabStop = (GetStyle() & WS_TABSTOP) != 0;
    m_bPseudoDisable = TRUE;
    ::EnableWindow(m_hWnd, TRUE);
    const BOOL logical = m_bLogicalEnabled;
    m_bLogicalEnabled = !logical; // so that the call below applies it
    EnableWindow(logical);
}

BOOL COXBitmapButton::EnableWindow(BOOL bEnable)
{
    if (!m_bPseudoDisable) return ::EnableWindow(m_hWnd, bEnable);
    const BOOL previous = m_bLogicalEnabled;
    m_bLogicalEnabled = bEnable ? TRUE : FALSE;
    // Windows no longer skips the button on Tab once it is really enabled, so the tab stop is
    // taken away while it counts as disabled. A button that had none does not gain one.
    if (m_bHadTabStop) ModifyStyle(bEnable ? 0 : WS_TABSTOP, bEnable ? WS_TABSTOP : 0);
    if (previous != m_bLogicalEnabled) Invalidate();
    return previous;
}

BOOL COXBitmapButton::IsWindowEnabled() const
{
    return m_bPseudoDisable ? m_bLogicalEnabled : ::IsWindowEnabled(m_hWnd);
}

BOOL COXBitmapButton::SetNormalCursor(UINT nID)
{
    // An id of 0 removes the cursor. A failed load returns before the members change, so the
    // previous cursor stays.
    HCURSOR cursor = nID ? ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nID)) : nullptr;
    if (nID && !cursor) return FALSE;
    m_nNormalCursor = nID;
    m_hNormalCursor = cursor;
    return TRUE;
}

BOOL COXBitmapButton::SetDisabledCursor(UINT nID)
{
    HCURSOR cursor = nID ? ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nID)) : nullptr;
    if (nID && !cursor) return FALSE;
    m_nDisabledCursor = nID;
    m_hDisabledCursor = cursor;
    return TRUE;
}

BOOL COXBitmapButton::SetHyperLook(BOOL bHyper)
{
    if (bHyper) {
        SetNormalCursor(IDC_BITMAPBUTTON_HAND);
        SetDisabledCursor(IDC_BITMAPBUTTON_HAND_NO);
        SetPseudoDisableMode();
        m_bBackgroundCaptured = FALSE;
        // Set before the capture: hiding and showing the button sends messages, and their handling
        // must follow the hyper look already.
        m_bHyperLook = TRUE;
        RecaptureBackground();
    } else {
        // Leaving the hyper look clears the cursors, but the pseudo-disable mode stays on.
        m_nNormalCursor = m_nDisabledCursor = 0;
        m_hNormalCursor = m_hDisabledCursor = nullptr;
    }
    m_bHyperLook = bHyper;
    if (::IsWindow(m_hWnd)) {
        if (CWnd* parent = GetParent()) {
            CRect r;
            GetWindowRect(&r);
            parent->ScreenToClient(&r);
            // The parent repaints the area too, because its pixels were or will be part of what
            // the button shows.
            parent->RedrawWindow(&r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        }
    }
    return TRUE;
}

void COXBitmapButton::RecaptureBackground()
{
    // The parent's pixels under a shown button are the button's own: the
    // parent repaints with the button hidden, and those pixels are kept.
    m_bBackgroundCaptured = FALSE;
    CWnd* parent = GetParent();
    // A button not yet visible has nothing to recapture; the flag stays clear and the first
    // WM_ERASEBKGND does the capture.
    if (!parent || !::IsWindowVisible(m_hWnd)) return;
    // Hiding a window takes the focus from it, so it is noted here and given back at the end.
    const bool focused = ::GetFocus() == m_hWnd;
    ShowWindow(SW_HIDE);
    // Forces the parent to paint the uncovered area now, so the capture does not pick up the
    // button's old pixels.
    parent->UpdateWindow();
    CaptureBackground();
    ShowWindow(SW_SHOWNA);
    if (focused) SetFocus();
}

void COXBitmapButton::CaptureBackground()
{
    CWnd* parent = GetParent();
    if (!parent) return;
    CRect r;
    GetWindowRect(&r);
    CRect parentWindow;
    parent->GetWindowRect(&parentWindow);
    // A window device context starts at the parent's outer corner, borders included, hence offsets
    // from its window rectangle: a button at (110, 80) in a parent at (100, 50) is copied from
    // (10, 30).
    CWindowDC source(parent);
    CDC dc;
    dc.CreateCompatibleDC(&source);
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(&source, r.Width(), r.Height())) return;
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.BitBlt(0, 0, r.Width(), r.Height(), &source, r.left - parentWindow.left, r.top - parentWindow.top, SRCCOPY);
    // The bitmap must be out of the device context before the image list reads it.
    dc.SelectObject(old);
    m_background.DeleteImageList();
    if (!m_background.Create(r.Width(), r.Height(), ILC_COLOR32, 0, 1)) return;
    m_background.Add(&bitmap, static_cast<CBitmap*>(nullptr));
    m_bBackgroundCaptured = TRUE;
}

// Steps up, down, up again; with BBSX_TRISTATE a toggle button goes from down to down plus
// indeterminate before it returns to up. A plain button is left alone and just reports its state.
BOOL COXBitmapButton::AdvanceToggleState()
{
    if (!IsDropDown() && !IsToggle()) return IsDown();
    DWORD next = m_dwState;
    if (!(m_dwState & BBST_DOWN))
        next = (m_dwState & ~BBST_INDETERMINATE) | BBST_DOWN;
    else if (IsToggle() && (m_dwExStyle & BBSX_TRISTATE) && !(m_dwState & BBST_INDETERMINATE))
        next = m_dwState | BBST_INDETERMINATE;
    else
        next = m_dwState & ~(BBST_DOWN | BBST_INDETERMINATE);
    SetState(next);
    return IsDown();
}

// Sends WM_NOTIFY to the parent and returns its answer, or 0 without a parent. OnClicked reads a
// nonzero answer as handled and skips its own default.
LRESULT COXBitmapButton::Notify(UINT code)
{
    NMHDR hdr{};
    hdr.hwndFrom = m_hWnd;
    hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
    hdr.code = code;
    HWND parent = ::GetParent(m_hWnd);
    return parent ? ::SendMessage(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr)) : 0;
}

BOOL COXBitmapButton::OnClicked()
{
    if (IsDropDown()) {
        if (!Notify(BBN_DROPDOWN)) OnDropDown();
        // The release advanced the state to down before the click arrived, so the button looks
        // pressed while the drop-down is handled; this second step brings it back up.
        AdvanceToggleState();
        Redraw();
    } else if (IsToggle()) {
        // No step here: the state was advanced on release, and the handlers see the new one.
        if (!Notify(BBN_TOGGLE)) OnToggle();
    }
    return FALSE;
}

BOOL COXBitmapButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        OnClicked();
        return FALSE; // the parent gets BN_CLICKED as well
    }
    return CButton::OnChildNotify(message, wParam, lParam, pResult);
}

// Decides from a screen position whether the mouse is over the button. The capture is taken on
// entry, because otherwise no move message would tell that the mouse has left; it is not touched
// during a press, when the button class manages it.
void COXBitmapButton::CheckHover(CPoint ptScreen)
{
    CRect window;
    GetWindowRect(&window);
    if (window.PtInRect(ptScreen) && IsWindowEnabled()) {
        if (!m_bMouseDown && ::GetCapture() != m_hWnd) SetCapture();
        if (!m_bHover && m_bTrackLook && !(::GetFocus() == m_hWnd && (m_dwState & BBST_INDETERMINATE))) Invalidate();
        m_bHover = TRUE;
        // Starts the clip once per entry, from frame 0 to its last frame; the flag is cleared when
        // the mouse leaves.
        if (m_hAnimation && ::IsWindow(m_hAnimation) && !m_bAnimationPlaying) {
            ::SendMessage(m_hAnimation, ACM_PLAY, 1, MAKELONG(0, 0xFFFF));
            m_bAnimationPlaying = TRUE;
        }
    } else {
        if (!m_bMouseDown && ::GetCapture() == m_hWnd) ::ReleaseCapture();
        if (m_bHover && m_bTrackLook && !(m_dwState & BBST_INDETERMINATE)) Invalidate();
        m_bHover = FALSE;
        m_bAnimationPlaying = FALSE; // the clip plays to its end
    }
}

// The button class releases the capture at the end of a press, and with it the means to notice the
// mouse leaving. Hover is therefore dropped and checked again by a posted message, after the
// current one is finished.
void COXBitmapButton::ResetHover()
{
    if (m_bHover && ::GetCapture() != m_hWnd) {
        m_bHover = FALSE;
        if (m_bTrackLook && !(m_dwState & BBST_INDETERMINATE)) Invalidate();
        PostMessage(UM_BITMAPBUTTON_TRACK_HOVER);
    }
}

LRESULT COXBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // In pseudo-disable mode Windows still delivers input, so the listed messages are swallowed
    // here before the button class can act on them.
    const bool logicallyDisabled = !IsWindowEnabled();
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_KILLFOCUS:
        if (logicallyDisabled) return 0;
        break;
    default: break;
    }
    switch (message) {
    case WM_MOUSEMOVE: {
        if (m_bTrackLook || m_hAnimation) {
            CPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            ClientToScreen(&p);
            CheckHover(p);
        }
        return CButton::WindowProc(message, wParam, lParam);
    }
    case WM_LBUTTONDOWN: {
        // Set before the button class takes the capture, so that CheckHover leaves it alone during
        // the press.
        m_bMouseDown = TRUE;
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        ResetHover();
        return r;
    }
    case WM_LBUTTONUP: {
        CPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        CRect client;
        GetClientRect(&client);
        // Advances before the button class handles the release, because that handling sends the
        // click, whose receivers must find the new state. A release outside, or without a press
        // shown, does not count.
        if (client.PtInRect(p) && (SendMessage(BM_GETSTATE) & BST_PUSHED)) AdvanceToggleState();
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        m_bMouseDown = FALSE;
        ResetHover();
        return r;
    }
    case WM_MBUTTONUP:
    case WM_SYSKEYUP: {
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        ResetHover();
        return r;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) AdvanceToggleState();
        break;
    case WM_KEYUP: {
        // The button class clicks on the release of the space bar, so the state advances here and
        // not on the key press.
        if (wParam == VK_SPACE) AdvanceToggleState();
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        ResetHover();
        return r;
    }
    // BM_CLICK is a press and a release here, and the release advances the
    // toggle state: advancing for the click itself as well would step twice.
    case WM_ENABLE: {
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        ResetHover();
        return r;
    }
    case UM_BITMAPBUTTON_TRACK_HOVER: {
        if (m_bTrackLook || m_hAnimation) {
            // The position is read now, since the mouse may have moved after the message was
            // posted.
            CPoint p;
            ::GetCursorPos(&p);
            CheckHover(p);
        }
        return 1;
    }
    case WM_SETCURSOR: {
        // Uses the logical state, which lets a button in pseudo-disable mode show its disabled
        // cursor.
        HCURSOR cursor = IsWindowEnabled() ? m_hNormalCursor : m_hDisabledCursor;
        if (cursor) {
            ::SetCursor(cursor);
            return TRUE;
        }
        break;
    }
    case WM_ERASEBKGND:
        if (m_bHyperLook) {
            // At the first erase the parent's pixels are still in place under the button. Nothing
            // is erased, as PaintFace draws the captured picture.
            if (!m_bBackgroundCaptured) CaptureBackground();
            return TRUE;
        }
        break;
    case WM_SIZE:
    case WM_MOVE:
        if (m_bHyperLook) {
            const LRESULT r = CButton::WindowProc(message, wParam, lParam);
            // The picture belongs to one place and size, so it is taken again once the base class
            // has handled the change.
            RecaptureBackground();
            return r;
        }
        break;
    case WM_SETTEXT: {
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        if (HasToolTip()) {
            // The tool is removed and added anew; with an empty tip AddTipTool adds nothing and
            // the button is left without one.
            m_toolTip.DelTool(this, 1000);
            AddTipTool();
        }
        return r;
    }
    case WM_SYSCOLORCHANGE: {
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        // The shared face colour is refreshed before the repaint, which fills flat buttons with
        // it.
        OXRefreshButtonFaceColor();
        Invalidate();
        return r;
    }
    default: break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}
