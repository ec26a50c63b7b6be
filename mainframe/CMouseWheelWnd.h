// The round marker an editor view shows at the origin of middle-button
// panning: a child window with an elliptic region that paints its round
// picture (bitmap 130, drawn here) with red transparent.
#pragma once

#include "platform/mfc/CWnd.h"

class CMouseWheelWnd : public CWnd {
    DECLARE_DYNAMIC(CMouseWheelWnd)
public:
    // The picture's width and height.
    static constexpr int kMarkerSize = 26;

    CMouseWheelWnd();
    ~CMouseWheelWnd() override;

    // Creates the hidden 1 by 1 window in the editor with its round region;
    // the editor moves, sizes and shows it.
    BOOL Create(CWnd* pEditor);

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    SIZE BitmapSize() const;

    HBITMAP m_hBitmap = nullptr;
};
