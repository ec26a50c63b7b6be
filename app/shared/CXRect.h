// The script object "Rect": a window rectangle whose four edges scripts read
// and write. Width and height may be negative when edges are crossed. A
// point lies inside by the window rule: left <= x < right, top <= y < bottom.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXRect : public CCmdTarget {
    DECLARE_DYNAMIC(CXRect)
public:
    // Zeros; one reference, held by the creator.
    CXRect();
    explicit CXRect(const RECT& rect);

    RECT ToRect() const
    {
        return RECT{static_cast<LONG>(m_left), static_cast<LONG>(m_top), static_cast<LONG>(m_right), static_cast<LONG>(m_bottom)};
    }
    bool Contains(long x, long y) const { return m_left <= x && x < m_right && m_top <= y && y < m_bottom; }

    // Script members.
    BSTR GetType();
    long Width() { return m_right - m_left; }
    long Height() { return m_bottom - m_top; }
    LPDISPATCH TopLeft();
    LPDISPATCH BottomRight();
    BOOL IsPointInRect(const VARIANT& point);

    long m_top = 0, m_left = 0, m_bottom = 0, m_right = 0;
    DECLARE_DISPATCH_MAP()
};
