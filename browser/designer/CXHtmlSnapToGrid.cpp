/*
 * Rounds the edges of a rectangle to multiples of the grid size through Snap, then shifts them to
 * sit around the grid line.
 */
#include "browser/designer/CXHtmlSnapToGrid.h"

HRESULT CXHtmlSnapToGrid::SetGridSize(int size)
{
    // Snapping divides by the size.
    if (size <= 0) return E_INVALIDARG;
    m_nGridSize = size;
    return S_OK;
}

// With a size of 40, 59 gives 40 and 60 gives 80.
int CXHtmlSnapToGrid::Snap(int v) const { return m_nGridSize * ((v + m_nGridSize / 2) / m_nGridSize); }

HRESULT CXHtmlSnapToGrid::SnapRect(RECT& rect, int handle) const
{
    if (!m_bEnabled) return S_OK;
    const bool top = handle == 1 || handle == 5 || handle == 6;
    const bool left = handle == 2 || handle == 5 || handle == 7;
    const bool bottom = handle == 3 || handle == 7 || handle == 8;
    const bool right = handle == 4 || handle == 6 || handle == 8;
    if (handle == 0) {
        // A move snaps the left and top edges alone and rebuilds the others from the old size, so
        // the element is not stretched.
        const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
        rect.left = Snap(rect.left) - 2;
        rect.top = Snap(rect.top) - 2;
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        return S_OK;
    }
    if (top) rect.top = Snap(rect.top) - 2;
    if (left) rect.left = Snap(rect.left) - 2;
    if (bottom) rect.bottom = Snap(rect.bottom) + 1;
    if (right) rect.right = Snap(rect.right) + 1;
    return S_OK;
}
