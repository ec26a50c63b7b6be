/*
 * Keeps a line spacing and a repaint callback; a new size shows only once the callback has led to
 * another Draw.
 */
#include "browser/designer/CXHtmlGrid.h"

#include "platform/html/PainterCanvas.h"

HRESULT CXHtmlGrid::SetGridSize(int size)
{
    if (size <= 0) return E_INVALIDARG;
    m_nGridSize = size;
    return Refresh();
}

HRESULT CXHtmlGrid::Refresh()
{
    if (m_invalidate) m_invalidate();
    return S_OK;
}

void CXHtmlGrid::Init(Invalidate invalidate) { m_invalidate = std::move(invalidate); }

void CXHtmlGrid::Detach()
{
    // Must precede clearing the callback, or the old lines would get no repaint.
    Refresh();
    m_invalidate = nullptr;
}

void CXHtmlGrid::Draw(const RECT& bounds, vesk::html::PainterCanvas& canvas)
{
    // A step of 0 would never end the loops.
    if (m_nGridSize <= 0) return;
    // With left 10, right 100 and size 36, lines fall at 10, 46 and 82.
    for (LONG x = bounds.left; x <= bounds.right; x += m_nGridSize)
        canvas.DrawLine({x, bounds.top}, {x, bounds.bottom}, kLineColour, true);
    for (LONG y = bounds.top; y <= bounds.bottom; y += m_nGridSize)
        canvas.DrawLine({bounds.left, y}, {bounds.right, y}, kLineColour, true);
}
