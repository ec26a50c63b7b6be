/*
 * Redirects drawing to a bitmap as large as the painted rectangle, and the destructor copies it to
 * the target, which must therefore outlive this object.
 */
#include "controlpack/CMemDC.h"

CMemDC::CMemDC(CDC* target, const CRect* rect) : m_pDC(target), m_bMemDC(target && !target->IsPrinting())
{
    if (!target) return;
    if (rect)
        m_rect = *rect;
    else
        target->GetClipBox(&m_rect);
    if (!m_bMemDC) {
        // A printer gets the drawing itself.
        m_bPrinting = target->m_bPrinting;
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
        return;
    }
    CreateCompatibleDC(target);
    m_bitmap.CreateCompatibleBitmap(target, m_rect.Width(), m_rect.Height());
    m_oldBitmap = SelectObject(&m_bitmap);
    // Lets callers draw in the target's coordinates: with a left edge of 40, x = 40 lands in
    // bitmap column 0.
    SetWindowOrg(m_rect.left, m_rect.top);
    FillSolidRect(m_rect, target->GetBkColor());
}

CMemDC::~CMemDC()
{
    if (!m_pDC) return;
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
        // A bitmap still selected into a device context cannot be deleted, so it comes out first.
        SelectObject(m_oldBitmap);
        DeleteDC();
    } else {
        // The target's handles are the target's: not ours to release.
        m_hDC = m_hAttribDC = nullptr;
    }
}
