// An activity indicator: a segment 40 units long on a range of 0 to 100
// runs to one end and back, one unit each time its owner steps it, drawn on
// white in a blend between two colours.
#pragma once

#include "platform/mfc/CStatic.h"

class CEZSnakeCtrl : public CStatic {
    DECLARE_DYNAMIC(CEZSnakeCtrl)
public:
    enum { kMax = 100, kLength = 40 };

    CEZSnakeCtrl() = default;

    void SetColors(COLORREF start, COLORREF end);
    // One unit on; turns at either end. Answers the new position.
    int StepIt();
    int GetPos() const { return m_nPos; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    int m_nPos = 0;
    int m_nDirection = 1;
    COLORREF m_start = RGB(0, 0, 128);
    COLORREF m_end = RGB(128, 192, 255);
};
