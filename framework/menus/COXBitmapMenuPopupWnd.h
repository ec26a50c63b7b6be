// A popup window that shows the items of a bitmap menu as the menu draws
// them, outside the system's menu loop, so that the menu can be edited
// while it is on screen: a click selects an item, a right click opens the
// item's customisation menu, a held left press starts dragging the item.
// The window never takes the activation from the dialog that opened it,
// and relays the drop-target messages of the menu's drop target to the
// menu.
#pragma once

#include "platform/base/CArray.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CWnd.h"

class COXBitmapMenu;

class COXBitmapMenuPopupWnd : public CWnd {
    DECLARE_DYNAMIC(COXBitmapMenuPopupWnd)
public:
    // Id of the timer that turns a held left press into a drag.
    static constexpr UINT_PTR IDT_PRESS = 412;
    static constexpr UINT PRESS_DELAY_MS = 200;
    // The size of a menu that has nothing to show, before the frame.
    static constexpr int EMPTY_WIDTH = 50;
    static constexpr int EMPTY_HEIGHT = 18;

    COXBitmapMenuPopupWnd();
    ~COXBitmapMenuPopupWnd() override;

    virtual COXBitmapMenu* GetBitmapMenu() const;
    // Shows pMenu aligned on (x, y) by nAlignment (TPM_LEFTALIGN,
    // TPM_CENTERALIGN or TPM_RIGHTALIGN) and puts the menu into
    // customisation mode with pParentWnd as its notify window. FALSE when
    // the window could not be made.
    virtual BOOL ShowMenu(COXBitmapMenu* pMenu, UINT nAlignment, int x, int y, CWnd* pParentWnd);
    virtual void HideMenu();
    // Recomputes the layout after the menu changed and redraws.
    virtual void UpdateMenuMetrics();
    virtual BOOL CalcLayout(UINT nAlignment, int x, int y);
    virtual LRESULT OnDragEnter(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnDragOver(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnDragLeave(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnDrop(WPARAM wParam, LPARAM lParam);

    void RedrawItem(int nIndex);
    void UpdateFont();

    // The window rectangle of the last layout (screen coordinates) and the
    // items' rectangles (client coordinates, menu order).
    const CRect& GetWindowRectangle() const { return m_rectWindow; }
    int GetItemRectCount() const { return static_cast<int>(m_arrItemRects.GetSize()); }
    CRect GetItemRect(int nIndex) const;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Whether a menu is shown and in customisation mode.
    BOOL InCustomizeMode() const;
    // Moves the menu's drop target to this window.
    void RegisterDropTarget(COXBitmapMenu* pMenu);

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnDragEnterMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDragOverMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDragLeaveMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDropMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    COXBitmapMenu* m_pBitmapMenu = nullptr;
    CRect m_rectWindow;
    CArray<CRect, CRect&> m_arrItemRects;
    CFont m_font;
    UINT_PTR m_nPressTimer = 0;
};
