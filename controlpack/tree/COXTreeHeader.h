// The tree's column header: a click on a column sorts the tree by it (a
// second click on the same column reverses the order), the sorted column
// carries an arrow drawn here, and a double click on a divider fits the
// column to its content.
#pragma once

#include "platform/mfc/CHeaderCtrl.h"

class COXTreeHeader : public CHeaderCtrl {
    DECLARE_DYNAMIC(COXTreeHeader)
public:
    COXTreeHeader() = default;

    void SetSortMark(int column, int order);
    int GetSortColumn() const { return m_sortColumn; }
    int GetSortOrder() const { return m_sortOrder; }
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int m_sortColumn = -1;
    int m_sortOrder = 0;
    BOOL m_pressed = FALSE;
};
