// The item window of a property tree: draws every row through an off-screen
// bitmap, turns clicks, double clicks, wheel turns and keys into the tree's
// focus, selection, expansion, check boxes and in-place edits, keeps the
// vertical scroll bar in step with the expanded rows and lets the user drag
// the column splitter.
#pragma once

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CWnd.h"

class CPropTree;
class CPropTreeItem;

class CPropTreeList : public CWnd {
    DECLARE_DYNAMIC(CPropTreeList)
public:
    static constexpr UINT kControlId = 100;
    // The framework's horizontal split-bar cursor.
    static constexpr UINT kSplitterCursor = 30980;

    CPropTreeList() = default;

    using CWnd::Create;
    BOOL Create(const RECT& rect, CPropTree* tree);
    void SetTree(CPropTree* tree) { m_tree = tree; }

    void UpdateScrollRange();
    // Drops the focus from an item that is no longer shown.
    void DropHiddenFocus();
    // Scrolls to a content offset, clamped to the range.
    void ScrollTo(int offset);
    BOOL IsDragging() const { return m_dragging; }
    SIZE GetBackBufferSize() const { return SIZE{m_bufferWidth, m_bufferHeight}; }

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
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
    DECLARE_MESSAGE_MAP()

private:
    void GrowBackBuffer(int width, int height);
    void DrawDragBar(int x);
    // Selects the item as a click does (null clears the selection).
    void SelectItem(CPropTreeItem* item);
    void ActivateByMouse(CPropTreeItem* item);
    // Expands or collapses after asking the owner.
    void ToggleExpand(CPropTreeItem* item);
    void ToggleCheck(CPropTreeItem* item);
    void Repaint();

    CPropTree* m_tree = nullptr;
    CBitmap m_backBuffer;
    int m_bufferWidth = 0;
    int m_bufferHeight = 0;
    int m_dragX = 0;
    BOOL m_dragging = FALSE;
};
