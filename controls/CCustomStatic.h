// A colour sample: a static control that paints its text centred in its
// own text and background colours and its own font. The owner sets the
// colours and the text and repaints.
#pragma once

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CStatic.h"

class CCustomStatic : public CStatic {
    DECLARE_DYNAMIC(CCustomStatic)
public:
    CCustomStatic() = default;

    // The control keeps its own copy of the font.
    void SetTextFont(CFont* font);

    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_backColor = RGB(255, 255, 255);
    CString m_strText;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CFont m_font;
};
