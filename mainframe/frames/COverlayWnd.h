// The small child window an editor view shows over its text at the overlay
// column: it loads the overlay bitmap of the tools folder, takes its size
// and paints it with white transparent. Clicks on it do nothing.
#pragma once

#include "platform/mfc/CWnd.h"

class COverlayWnd : public CWnd {
    DECLARE_DYNAMIC(COverlayWnd)
public:
    COverlayWnd() = default;
    ~COverlayWnd() override;

    // Creates the hidden 1 by 1 window in the view and loads the bitmap
    // ("\Data\Images\Overlay.bmp", else "\Data\Overlay.bmp" of the tools
    // folder), sized to it when there is one. FALSE only when the window
    // cannot be created.
    BOOL Create(CWnd* pView);
    HBITMAP Bitmap() const { return m_hBitmap; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    HBITMAP m_hBitmap = nullptr;
};
