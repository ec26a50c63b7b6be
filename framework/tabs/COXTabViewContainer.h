// A container of tab pages: each page is a child window with a title; one
// page is active and shows, the others are hidden. The tab buttons run
// along the bottom edge with the container's own horizontal scroll bar to
// their right; its vertical scroll bar stands at the right edge. Pages that
// scroll use these two bars instead of their own (GetHorzScrollBar and
// GetVertScrollBar); the bars' scroll messages go to the active page.
//
// Removing a page never destroys its window unless asked; the caller then
// owns the window.
#pragma once

#include "platform/mfc/CScrollBar.h"
#include "platform/mfc/CTabCtrl.h"
#include "platform/mfc/CWnd.h"

#include <vector>

class COXTabViewContainer : public CWnd {
    DECLARE_DYNAMIC(COXTabViewContainer)
public:
    static constexpr UINT kTabsId = 1000;
    static constexpr UINT kHorzBarId = 1001;
    static constexpr UINT kVertBarId = 1002;

    COXTabViewContainer() = default;
    ~COXTabViewContainer() override;

    BOOL CreateContainer(CWnd* parent, const RECT& rect, DWORD style, UINT id);

    // Makes an existing window the page at `index` (clamped to the end);
    // the window becomes a child of the container, hidden unless it is the
    // only page, which becomes active. False for a null or foreign window.
    BOOL InsertPage(int index, CWnd* page, LPCTSTR title);
    // Takes the page out; its window is destroyed only with `destroy`. The
    // page after it (or before, at the end) becomes active when it was.
    BOOL DeletePage(int index, BOOL destroy);
    // Whether the window is a page; its index in `index`.
    BOOL FindPage(HWND page, int& index) const;
    CWnd* GetPageWnd(int index) const;
    CString GetPageTitle(int index) const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    int GetActivePageIndex() const { return m_nActive; }
    // Shows the page and hides the one before; false for an index outside.
    BOOL SetActivePageIndex(int index);

    // The shared scroll bars, null while their windows do not exist.
    CScrollBar* GetHorzScrollBar();
    CScrollBar* GetVertScrollBar();

    // The area a page covers, in client coordinates.
    CRect GetPageRect() const;
    // Places the tab buttons, the scroll bars and the pages.
    void PositionScrollBars();

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    // The shared bars' scroll messages go on to the active page as they are.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnTabSelChange(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    struct Page {
        HWND hWnd;
        CString title;
    };
    std::vector<Page> m_pages;
    int m_nActive = -1;
    CTabCtrl m_tabs;
    CScrollBar m_horzBar;
    CScrollBar m_vertBar;
    static constexpr int kBarSize = 16;
    static constexpr int kTabsHeight = 22;
};
