// A child window that holds several pages (views or any other windows) and
// shows one of them at a time. Along its bottom edge run, left to right,
// four tab-scroll buttons (first, previous, next, last), one sheet tab per
// page, a splitter that widens or narrows the row of tabs, the horizontal
// scroll bar and a size box; the vertical scroll bar stands at the right
// edge beside the page. The container takes the scroll bars away from the
// active page: the page's own bars are hidden, the container's bars show
// its scroll state and their scroll messages go to the page.
//
// A page window stays the caller's unless it is deleted with destruction.
#pragma once

#include "framework/tabs/TabPageInfo.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CScrollBar.h"
#include "platform/mfc/CWnd.h"

#include <vector>

class CRuntimeClass;
struct CCreateContext;

class COXTabViewContainer : public CWnd {
    DECLARE_DYNAMIC(COXTabViewContainer)
public:
    // Every container window carries this mark in its GWL_USERDATA.
    static constexpr LONG_PTR kMark = 0x3a7b4567;
    // The repeat timer of a held tab-scroll button.
    static constexpr UINT_PTR kRepeatTimer = 122;
    static constexpr UINT kRepeatMs = 200;

    // Hit codes of HitTest; 0 and up is the tab of that page.
    enum {
        HitHorzBar = -1,
        HitVertBar = -2,
        HitFirstBtn = -3,
        HitPrevBtn = -4,
        HitNextBtn = -5,
        HitLastBtn = -6,
        HitSplitter = -7,
        HitTabArea = -9,
        HitSizeBox = -10,
        HitNowhere = -11,
    };

    COXTabViewContainer();
    ~COXTabViewContainer() override;

    virtual BOOL CreateContainer(CWnd* parent, int left, int top, int right, int bottom, DWORD style, UINT id);
    // Inserts a window as the page at `index` (0 to the page count) and makes
    // it active; the title, when null, is the window text, else the index.
    virtual BOOL InsertPage(int index, CWnd* page, LPCTSTR title);
    // Creates a view of the class as a page and inserts it.
    virtual BOOL InsertViewPage(int index, CRuntimeClass* viewClass, CCreateContext* context, LPCTSTR title);
    // As InsertPage and InsertViewPage, but the page stays hidden.
    virtual BOOL InsertPageInactive(int index, CWnd* page, LPCTSTR title);
    virtual BOOL InsertViewPageInactive(int index, CRuntimeClass* viewClass, CCreateContext* context, LPCTSTR title);
    // Takes the page out, activating another first when it was active; its
    // window is destroyed only with `destroy`.
    virtual BOOL DeletePage(int index, BOOL destroy);
    virtual BOOL DeletePageByWindow(CWnd* page, BOOL destroy);
    // Shows the page and hides the one before; the page left is sent
    // UM_EDITOR_SAVE_PREVIEW and the page shown gets UM_EDITOR_UPDATE_PREVIEW.
    virtual BOOL SetActivePageIndex(int index);
    // The same without the two preview messages.
    virtual BOOL ActivatePageNoPreview(int index);
    // Remakes the two bars for the WS_HSCROLL and WS_VSCROLL bits.
    virtual void UpdateScrollStyle(DWORD bits, BOOL force);
    virtual void PositionScrollBars(BOOL enable = FALSE);
    virtual void TakeOverPageScrollBars();
    virtual void CalcLayout();
    virtual void CalcTabButtonRects();
    // The control id for the next page window.
    virtual DWORD GetNextPageId();
    virtual void DrawScrollButtons(CDC* dc);
    virtual void DrawTabButtonsArea(CDC* dc);
    virtual void DrawSplitter(CDC* dc);
    virtual void DrawSizeGrip(CDC* dc);
    virtual void DrawScrollButton(CDC* dc, CRect rect, int code);
    virtual void DrawTab(CDC* dc, int index);
    // Brings the page's own scroll state into its record and onto the bars.
    virtual void SyncActivePageScrollInfo();
    // Reads which bars the active page needs and remakes the bars for them.
    virtual void ReadActivePageScrollBars();
    // Scrolls the row of tabs by a tab-scroll button's hit code.
    virtual void ScrollTabs(int code);

    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;

    BOOL FindPage(HWND page, int& index) const;
    // Null for an index at or past the end and for a page window that is
    // gone; a negative index is the framework's invalid-argument exception.
    CWnd* GetPageWnd(int index) const;
    CString GetPageTitle(int index) const;
    CWnd* GetActivePageWnd() const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    int GetActivePageIndex() const { return m_nActivePage; }
    CScrollBar* GetHorzScrollBar();
    CScrollBar* GetVertScrollBar();
    int HitTest(CPoint point) const;

    // The tab-area width in the profile section ("TabButtonsAreaWidth"); an
    // empty section stores nothing.
    BOOL LoadState(LPCTSTR section);
    BOOL SaveState(LPCTSTR section);
    BOOL SetTabButtonsAreaWidth(int width);
    int GetTabButtonsAreaWidth() const { return m_nTabAreaWidth; }

    // The container whose page the window is (only when it is the active
    // page, with `onlyActive`), or null.
    static COXTabViewContainer* FromPageWindow(CWnd* window, BOOL onlyActive);

    void EnsureTabVisible(int index);
    void RedrawTabArea();
    // Redraws the strip from the first button to the splitter, and the size box.
    void RedrawControls();

    CRect GetPageRect() const { return m_rectPage; }
    CRect GetTabAreaRect() const { return m_rectTabArea; }
    CRect GetSplitterRect() const { return m_rectSplitter; }
    int GetTabOffset() const { return m_nTabOffset; }
    // A tab's rectangle relative to the tab area at offset 0.
    CRect GetTabRect(int index) const;

protected:
    // For a container that lays itself out otherwise: the rectangles
    // CalcLayout sets, all at once.
    struct LayoutRects {
        CRect firstBtn, prevBtn, nextBtn, lastBtn, tabArea, horzBar, vertBar, splitter, sizeBox, page;
    };
    void SetLayoutRects(const LayoutRects& rects);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSettingChange(UINT flags, LPCTSTR section);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnCancelMode();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnDestroy();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The bars' scroll messages go on to the active page as they are.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

    BOOL InsertPageAt(int index, CWnd* page, LPCTSTR title, BOOL activate);
    BOOL InsertViewPageAt(int index, CRuntimeClass* viewClass, CCreateContext* context, LPCTSTR title,
                          BOOL activate);
    BOOL Activate(int index, BOOL preview);
    void BeginPress(int code);
    void EndPress();
    void DrawTabButtonsAreaNow();
    // The page window while it is still a window, else null.
    CWnd* LivePage(int index) const;
    bool ActivePageIsDesigner() const;
    // Whether a window of the container holds the control id.
    bool IdInUse(DWORD id) const;

    CRect m_rectFirstBtn, m_rectPrevBtn, m_rectNextBtn, m_rectLastBtn;
    int m_nTabOffset = 0;
    CRect m_rectTabArea;
    std::vector<CRect> m_arrTabRects;
    int m_nTabAreaWidth = 200;
    CRect m_rectHorzBar, m_rectVertBar, m_rectSplitter, m_rectSizeBox, m_rectPage;
    std::vector<_tagPAGEINFO> m_pages;
    int m_nActivePage = -1;
    DWORD m_dwScrollStyle = 0;
    std::vector<DWORD> m_freeIds{1};
    // Ids handed out by GetNextPageId; only these go back to m_freeIds.
    std::vector<DWORD> m_issuedIds;
    CScrollBar m_horzBar, m_vertBar;
    int m_nPressedBtn = HitNowhere;
    BOOL m_bPressedLook = FALSE;
    INT_PTR m_nTimerId = -1;
    BOOL m_bDraggingSplitter = FALSE;
    CFont m_font, m_fontActive;
};

// Whether the window is a page of the container and that page is active.
BOOL IsActiveTabView(CWnd* window, COXTabViewContainer* container);
