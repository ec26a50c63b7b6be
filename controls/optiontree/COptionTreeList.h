// The rows of an option tree: paints the background, the expand-box column
// and the frame and lets each item draw its row; turns clicks, double
// clicks, wheel turns and keys into the tree's focus, selection, expansion
// and activation; keeps the vertical scroll bar in step with the expanded
// rows; and lets the user drag the column divider.
#pragma once

#include "platform/mfc/CWnd.h"

class COptionTree;

class COptionTreeList : public CWnd {
    DECLARE_DYNAMIC(COptionTreeList)
public:
    static constexpr UINT kControlId = 30000;
    static constexpr int kLine = 21;

    COptionTreeList() = default;
    ~COptionTreeList() override;

    using CWnd::Create;
    BOOL Create(const RECT& rect, COptionTree* owner);
    void SetOwnerTree(COptionTree* owner) { m_owner = owner; }

    void UpdateScrollRange();
    void DropHiddenFocus();
    BOOL IsDragging() const { return m_dragging; }

    // Drawing routines the items share.
    static void DrawHorzLine(int y, int width, CDC* dc);
    static void DrawVertLine(int y, int x, CDC* dc, int height);
    // The text shortened with "..." to fit `width` (at least one character
    // is kept); the text itself when it fits.
    static CString FitTextToWidth(CDC* dc, const CString& text, int width);

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSizing(UINT side, LPRECT rect);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    DECLARE_MESSAGE_MAP()

private:
    // Input is taken only with an owner, input enabled and the tree enabled.
    bool TakesInput() const;
    // Activates the item; false when the tree or this window went away
    // meanwhile (a modal dialog of the item ran), so nothing more may be done.
    bool StartEditAndSurvive(class COptionTreeItem* item);
    void ScrollTo(int offset);
    void ToggleExpand(class COptionTreeItem* item);
    void AutoFitColumn();

    COptionTree* m_owner = nullptr;
    BOOL m_dragging = FALSE;
    HCURSOR m_dividerCursor = nullptr;
    HCURSOR m_handCursor = nullptr;
    int m_dragPos = -1;
};
