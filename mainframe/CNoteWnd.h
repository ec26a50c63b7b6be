// A yellow speech balloon with a short note whose pointer tip touches a
// screen point. It holds the mouse capture, so that the first left click
// anywhere takes it away; it deletes itself when its window goes.
#pragma once

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CWnd.h"

class CNoteWnd : public CWnd {
    DECLARE_DYNAMIC(CNoteWnd)
public:
    // Shows the note at once. The caller allocates it with new and forgets
    // it. Lines of the text are separated by "\n".
    CNoteWnd(const CString& text, POINT point);
    ~CNoteWnd() override;
    // The same, for callers that want to know: the shown note, or null when
    // its window could not be made (the object is gone then too).
    static CNoteWnd* Show(const CString& text, POINT point);

    // Where the text goes inside the window.
    const RECT& GetTextRect() const { return m_rcText; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void Close();

    CFont m_font;
    // The window's shape is the system's once set; this copy draws the outline.
    CRgn m_rgnOutline;
    CString m_strText;
    RECT m_rcText{0, 0, 0, 0};
};
