// A page container on a standard tab control: each tab item carries a page
// window (a view or any other window) in its item data, and the page of the
// selected tab is shown inside the control's display area. It draws with
// the system's own tabs and has no scroll bars or splitter of its own. A
// thin border round the control is drawn as a sunken edge.
#pragma once

#include "framework/tabs/COX3DTabViewDropTarget.h"
#include "platform/mfc/CTabCtrl.h"

#include <vector>

class CRuntimeClass;
struct CCreateContext;

class COX3DTabViewContainer : public CTabCtrl {
    DECLARE_DYNAMIC(COX3DTabViewContainer)
public:
    // The style a container made under any class name but "SysTabControl32"
    // gets, whatever style the caller gave: a visible child, never focused
    // by a click, several rows of hot-tracked tabs at the bottom.
    static constexpr DWORD kDefaultStyle = 0x50008243;

    COX3DTabViewContainer();
    ~COX3DTabViewContainer() override;

    // Makes the control with kDefaultStyle.
    virtual BOOL CreateTabControl(CWnd* parent, const RECT& rect, UINT id, DWORD style = kDefaultStyle);
    // Inserts the window as the page of a new tab at `index` (0 to the item
    // count) with the tab's text and image; the page gets the extra extended
    // styles and WS_TABSTOP, and becomes active when asked (else it is hidden).
    virtual BOOL InsertPage(int index, CWnd* page, LPCTSTR text, int image = -1, DWORD exStyle = 0,
                            BOOL activate = TRUE);
    virtual BOOL InsertViewPage(int index, CRuntimeClass* viewClass, CCreateContext* context, LPCTSTR text,
                                int image = -1, DWORD exStyle = 0, BOOL activate = TRUE);
    virtual BOOL DeletePage(int index, BOOL destroy);
    virtual BOOL DeletePageByWindow(CWnd* page, BOOL destroy);
    // Shows the page of the tab; -1 hides the active page.
    virtual BOOL SetActivePage(int index);
    virtual DWORD GetNextPageId();
    virtual void RepositionActivePage();

    using CTabCtrl::Create;
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;

    // Null outside the items and for a page window that is gone.
    CWnd* GetPageWnd(int index) const;
    BOOL FindPage(HWND page, int& index) const;
    CWnd* GetActivePageWnd() const { return GetPageWnd(m_nActivePage); }
    int GetActivePageIndex() const { return m_nActivePage; }
    int GetPageCount() const { return GetItemCount(); }
    // The display area less the page margin, in client coordinates.
    CRect CalcPageRect();

    COX3DTabViewDropTarget m_dropTarget;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    afx_msg void OnNcPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnDestroy();
    afx_msg void OnSelChange(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    bool IdInUse(DWORD id) const;

    std::vector<DWORD> m_freeIds{1};
    // Ids handed out by GetNextPageId; only these go back to m_freeIds.
    std::vector<DWORD> m_issuedIds;
    int m_nBorderWidth = 5;
    int m_nPageMargin = 0;
    int m_nActivePage = -1;
    BOOL m_bErasingNcArea = FALSE;
    CRect m_rectPage;
    // The page windows' handles, item by item: a window destroyed behind the
    // container's back is known without touching its object.
    std::vector<HWND> m_pageHandles;
};
