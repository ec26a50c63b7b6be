// A report list that the keyboard drives as a list of names: typed letters
// and digits select the first row whose label begins with them (any case),
// the arrow, page and Home/End keys move or extend the selection, and the
// window it is told to notify learns of selection changes and of the
// default action (a double click) through posted messages. Its last column
// takes up whatever width the others leave.
#pragma once

#include "platform/mfc/CListCtrl.h"

// Posted to the notify window, wParam and lParam 0.
constexpr UINT UM_LIST_DEFAULT_ACTION = 35350;
constexpr UINT UM_KEYLIST_SELECTION_CHANGED = 35351;

class CKeyListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CKeyListCtrl)
public:
    CKeyListCtrl() = default;

    // Null: nothing is posted.
    void SetNotifyWindow(CWnd* window) { m_pNotifyWnd = window; }
    CWnd* GetNotifyWindow() const { return m_pNotifyWnd; }

    // Type-ahead and navigation for one key down; 1 when the key was taken,
    // 0 when the list's own handling should have it. The owning dialog also
    // hands it keys pressed in its other controls.
    LRESULT SearchByKey(UINT virtualKey);

    const CString& GetSearchText() const { return m_strSearch; }

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void Notify(UINT message);
    int FirstSelected() const;
    // Only `row` selected and focused, scrolled into view, the anchor.
    void SelectOnly(int row);
    void SetRowState(int row, UINT state, UINT mask);
    bool Navigate(UINT virtualKey);
    bool ExtendSelection(UINT virtualKey);
    void FitLastColumn(int width);

    int m_bResizing = 0;
    CString m_strSearch;
    int m_nAnchor = -1;
    CWnd* m_pNotifyWnd = nullptr;
};
