// Snapping of the designer's moved and resized elements to its grid: the
// rectangle an element is dragged to, with the handle being dragged (0 the
// element moved; 1 top, 2 left, 3 bottom, 4 right, 5 top left, 6 top right,
// 7 bottom left, 8 bottom right), comes back on the grid's lines: a left or
// top edge two pixels before a line, a right or bottom edge one after it.
#pragma once

#include "platform/base/windef.h"

class CXHtmlSnapToGrid {
public:
    static constexpr int kDefaultGridSize = 40;

    // A size of 0 or less is refused (E_INVALIDARG) and the old one kept.
    HRESULT SetGridSize(int size);
    int GetGridSize() const { return m_nGridSize; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    // Snaps the rectangle in place when snapping is on; always S_OK.
    HRESULT SnapRect(RECT& rect, int handle) const;
    // The grid line nearest to v (halves go up; division toward zero).
    int Snap(int v) const;

private:
    int m_nGridSize = kDefaultGridSize;
    bool m_bEnabled = false;
};
