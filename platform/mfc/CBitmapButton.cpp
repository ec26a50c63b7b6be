/*
 * Loads up to four bitmaps for a button and paints the one that fits its state. Both LoadBitmaps
 * forms and AutoLoad end in the string form, which replaces all four slots; DrawItem later picks
 * from those slots, and SizeToContent measures the up bitmap, so loading has to come first.
 */
#include "platform/mfc/CBitmapButton.h"

#include "platform/gdi/icon.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

namespace {
BOOL Load(CBitmap& b, LPCTSTR name)
{
    // Frees the earlier bitmap before anything else, so a null name or a failed load leaves the
    // slot empty.
    b.DeleteObject();
    if (!name) return FALSE;
    HBITMAP h = ::LoadBitmap(AfxGetResourceHandle(), name);
    return h ? b.Attach(h) : FALSE;
}
} // namespace

BOOL CBitmapButton::LoadBitmaps(LPCTSTR up, LPCTSTR sel, LPCTSTR focus, LPCTSTR disabled)
{
    // The up look is required; the others are optional.
    const BOOL ok = Load(m_bitmap, up);
    Load(m_bitmapSel, sel);
    Load(m_bitmapFocus, focus);
    Load(m_bitmapDisabled, disabled);
    return ok;
}

BOOL CBitmapButton::LoadBitmaps(UINT up, UINT sel, UINT focus, UINT disabled)
{
    auto name = [](UINT id) { return id ? MAKEINTRESOURCE(id) : static_cast<LPCTSTR>(nullptr); };
    return LoadBitmaps(name(up), name(sel), name(focus), name(disabled));
}

BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent)
{
    if (!SubclassDlgItem(nID, pParent)) return FALSE;
    CString caption;
    GetWindowText(caption);
    if (caption.IsEmpty()) return FALSE;
    // A caption of "OK" asks for the resources OKU, OKD, OKF and OKX.
    const CString u = caption + u"U", d = caption + u"D", f = caption + u"F", x = caption + u"X";
    if (!LoadBitmaps(u, d, f, x)) return FALSE;
    ModifyStyle(0, BS_OWNERDRAW);
    SizeToContent();
    return TRUE;
}

void CBitmapButton::SizeToContent()
{
    BITMAP bm{};
    if (!m_bitmap.m_hObject || !::GetObject(m_bitmap.m_hObject, sizeof bm, &bm)) return;
    SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis) return;
    HBITMAP pick = static_cast<HBITMAP>(m_bitmap.m_hObject);
    const UINT state = dis->itemState;
    // Pressed wins over focused, and focused over disabled. A pressed, focused button without a
    // pressed bitmap shows the focus one if it has it, else the up one.
    if ((state & ODS_SELECTED) && m_bitmapSel.m_hObject) pick = static_cast<HBITMAP>(m_bitmapSel.m_hObject);
    else if ((state & ODS_FOCUS) && m_bitmapFocus.m_hObject) pick = static_cast<HBITMAP>(m_bitmapFocus.m_hObject);
    else if ((state & ODS_DISABLED) && m_bitmapDisabled.m_hObject)
        pick = static_cast<HBITMAP>(m_bitmapDisabled.m_hObject);
    if (!pick) return;
    HDC mem = ::CreateCompatibleDC(dis->hDC);
    // Kept so the bitmap can be selected out again before the DC goes; a bitmap fits in only one
    // DC at a time.
    HGDIOBJ old = ::SelectObject(mem, pick);
    const RECT& r = dis->rcItem;
    ::BitBlt(dis->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}
