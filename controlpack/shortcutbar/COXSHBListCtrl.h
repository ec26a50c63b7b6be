// The icon list that the shortcut bar makes for each group. It keeps its
// items, texts, images and item data in the list view, but lays out, paints,
// hit-tests and scrolls them itself (by whole items, with two small scroll
// buttons), tracks a hot item, renames items in place and moves or copies
// items between lists by OLE drag and drop. It asks its bar for the style,
// view, colours and font of its group and notifies through the bar; a list
// that is not in a bar takes them from its own window styles.
#pragma once

#include "controlpack/COXSHBDropSource.h"
#include "controlpack/COXSHBDropTarget.h"
#include "controlpack/shortcutbar/COXSHBEdit.h"
#include "controlpack/shortcutbar/COXShortcutBar.h"

#include "platform/mfc/CImageList.h"
#include "platform/mfc/CListCtrl.h"

#include <map>

class COleDataSource;

// The tip text record of SHB_NOTIFY_GET_ITEM_TIP_TEXT.
struct SHB_ITEM_TIP_RECORD {
    LPTSTR lpszText;
    TCHAR szText[80];
    HINSTANCE hinst;
};

// The {size, bytes} pair of SHB_NOTIFY_GET_DRAG_DATA and SHB_NOTIFY_DROP_DRAG_DATA.
struct SHB_DRAG_DATA {
    int nSize;
    void* pData;
};

// Hit-test areas beyond the list view's own codes.
constexpr int SHB_HT_BOTTOM_BUTTON = -4;
constexpr int SHB_HT_TOP_BUTTON = -3;
constexpr int SHB_HT_ITEM_BOX = -2;
constexpr int SHB_HT_ITEM_CELL = -1;

constexpr UINT_PTR SHB_TIMER_SCROLL = 1;
constexpr UINT_PTR SHB_TIMER_HOVER = 0x113;

class COXSHBListCtrl : public CListCtrl {
    DECLARE_DYNCREATE(COXSHBListCtrl)
    friend class COXShortcutBar;
public:
    COXSHBListCtrl();
    ~COXSHBListCtrl() override;

    DWORD GetBarStyle() const;
    int GetView() const;
    LRESULT SendNotify(NMSHORTCUTBAR* pNotify);
    COXShortcutBar* GetBar() const { return m_pBar; }
    HSHBGROUP GetGroup() const { return m_hGroup; }

    virtual int SetPressedItem(int nItem);
    int SetHotItem(int nItem);
    int SetSelectedItem(int nItem);
    int GetPressedItem() const { return m_nPressedItem; }
    int GetHotItem() const { return m_nHotItem; }
    int GetLastHotItem() const { return m_nLastHotItem; }
    int GetSelectedItem() const { return m_nSelectedItem; }
    int GetEditedItem() const { return m_nEditedItem; }
    int GetDragItem() const { return m_nDragItem; }
    int GetInsertIndex() const { return m_nInsertIndex; }
    BOOL IsDragOver() const { return m_bDragOver; }
    BOOL IsScrollingUp() const { return m_bScrollingUp; }
    BOOL IsScrollingDown() const { return m_bScrollingDown; }
    BOOL IsAutoScrolling() const { return m_bAutoScrolling; }
    UINT_PTR GetScrollTimer() const { return m_nScrollTimer; }
    UINT GetScrollTimerPeriod() const { return m_nScrollPeriod; }
    CPoint GetOrigin() const { return m_ptOrigin; }

    virtual BOOL CreateEditControl();
    virtual void CalculateLayout();
    virtual void CalculateScrollButtons();

    int HitTest(CPoint point, int* pArea, BOOL bSkipButtons = FALSE) const;
    BOOL GetItemRect(int nItem, LPRECT pRect, int nCode) const;
    BOOL GetViewRect(LPRECT pRect, BOOL bVisibleOnly) const;
    BOOL GetScrollableRect(LPRECT pRect, int nTop) const;
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL Scroll(int dx, int dy);
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    int FindItem(const LVFINDINFO* pInfo, int nStart) const;
    BOOL RedrawItem(int nItem);
    COXSHBEdit* EditItem(int nItem);
    CRect GetTopButtonRect() const { return m_rectTopButton; }
    CRect GetBottomButtonRect() const { return m_rectBottomButton; }
    CRect GetGapRect(int nIndex) const;
    CRect GetInsertMarkRect(int nIndex) const;
    CImageList* CreateDragImage(int nItem);

    virtual COleDropSource* GetDropSource();
    virtual COleDropTarget* GetDropTarget();

    COLORREF GetBkColor() const;
    COLORREF GetTextColor() const;

    void StartScroll(BOOL bUp);
    void StopScroll();
    void CheckMouseOver();

    // Drag and drop steps (also reached through their messages).
    void BeginDragItem(int nItem);
    virtual LRESULT OnStartDragDrop(int nItem, COleDataSource* pDataSource);
    virtual LRESULT OnDragEnter(SHBDropTargetEvent* pEvent);
    virtual LRESULT OnDragOver(SHBDropTargetEvent* pEvent);
    virtual LRESULT OnDragLeave(SHBDropTargetEvent* pEvent);
    virtual LRESULT OnDrop(SHBDropTargetEvent* pEvent);
    // The private block of the item as it travels; empty when the item is unknown.
    std::vector<BYTE> BuildItemBlock(int nItem);
    // Inserts the item of a block at the insert index; FALSE, and nothing
    // inserted, when the block is damaged.
    BOOL InsertFromBlock(const BYTE* pBlock, size_t nSize, int nIndex, BOOL bFromHere);

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const override;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual void DrawScrollButtons(CDC* pDC);
    virtual void DrawInsertMark(CDC* pDC);

    CRect CalcTextRect(int nWidth, CRect& rectImage, const CString& text) const;
    CImageList* ViewImageList() const;
    void FillBackground(CDC* pDC);
    void OnPaint();
    void OnLButtonDown(CPoint point);
    void OnLButtonUp(CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void UpdateHotItem();
    void ScrollStep(BOOL bUp);
    void Repaint(const CRect* pRect = nullptr);
    void RepaintItemParts(int nItem);
    LRESULT OnEditDone(NMSHBEDIT* pNotify);
    LRESULT OnNeedTipText(NMHDR* pHdr);
    void FontOf(CFont& font) const;
    LRESULT Notify(UINT code, int nItem, LPARAM lParam);

    COXShortcutBar* m_pBar = nullptr;
    HSHBGROUP m_hGroup = 0;
    int m_nPressedItem = -1;
    int m_nHotItem = -1;
    int m_nLastHotItem = -1;
    int m_nSelectedItem = -1;
    int m_nDragItem = -1;
    int m_nEditedItem = -1;
    COXSHBEdit m_edit;
    std::map<int, CRect> m_cells;
    std::map<int, CRect> m_images;
    std::map<int, CRect> m_labels;
    CRect m_rectTopButton;
    CRect m_rectBottomButton;
    CPoint m_ptOrigin{0, 0};
    COXSHBDropSource m_dropSource;
    COXSHBDropTarget m_dropTarget;
    CImageList m_ilNormal;
    CImageList m_ilSmall;
    BOOL m_bMouseInside = FALSE;
    BOOL m_bScrollingUp = FALSE;
    BOOL m_bScrollingDown = FALSE;
    BOOL m_bAutoScrolling = FALSE;
    BOOL m_bDrawingDragImage = FALSE;
    CImageList* m_pDragImage = nullptr;
    CPoint m_ptHotSpot{0, 0};
    CPoint m_ptPress{0, 0};
    int m_nDragCandidate = -1;
    BOOL m_bDraggingOut = FALSE;
    BOOL m_bDragOver = FALSE;
    UINT_PTR m_nScrollTimer = 0;
    UINT m_nScrollPeriod = 0;
    UINT_PTR m_nHoverTimer = 0;
    int m_nInsertIndex = -1;
    BOOL m_bCreating = FALSE;
};
