// The bitmap of one status-bar pane: the resource it came from, the loaded
// bitmap, its size, where it goes in the pane and its transparent colour.
#pragma once

#include "framework/statusbar/COXStatusBar.h"

#include "platform/mfc/CGdiObject.h"

class COXStatusBar::CBmpInfo : public CObject {
public:
    // Placements: the whole pane (stretched); left, centred or right, shrunk
    // to the pane when it is smaller; left, centred or right, clipped to the
    // pane and never scaled.
    enum Mode { stretch = 1, left = 2, centre = 3, right = 4, leftClipped = 5, centreClipped = 6, rightClipped = 7 };

    CBmpInfo() = default;
    ~CBmpInfo() override = default;
    // Loads a bitmap resource of the resource module into this record's
    // bitmap (the old one goes); FALSE when there is no such bitmap.
    BOOL Load(UINT nBitmapID);

    UINT m_nBitmapID = 0;
    CBitmap m_bitmap;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nMode = rightClipped;
    COLORREF m_clrTransparent = RGB(255, 255, 255);
};
