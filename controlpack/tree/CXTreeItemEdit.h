// The tree's in-place edit box. It stays exactly where and as large as the
// tree put it: every move or resize proposed later is replaced by the stored
// position and size. It paints in its tree's text and background colours
// and font, so that it looks like the row it edits (the script tables'
// follow the colour scheme).
#pragma once

#include "platform/mfc/CEdit.h"

class CXTreeItemEdit : public CEdit {
    DECLARE_DYNAMIC(CXTreeItemEdit)
public:
    CXTreeItemEdit() = default;
    ~CXTreeItemEdit() override;
    CXTreeItemEdit(const CXTreeItemEdit&) = delete;
    CXTreeItemEdit& operator=(const CXTreeItemEdit&) = delete;

    // The position in the tree's client coordinates; when the window exists
    // its style becomes WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL and it takes
    // its tree's font.
    void SetPosition(int x, int y);

    int m_width = 0;
    int m_height = 0;

protected:
    void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    HBRUSH m_brush = nullptr;
    COLORREF m_brushColour = CLR_INVALID;
    int m_x = 0;
    int m_y = 0;
};
