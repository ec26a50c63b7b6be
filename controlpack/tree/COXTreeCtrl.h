// The multi-column tree: a report list whose rows are the shown items of a
// tree of COXTreeItem objects (an item has a row exactly while it and all its
// ancestors are visible and its ancestors are expanded), drawn by the tree
// with lines, buttons, images and per-cell fonts and colours, and answering a
// tree-view-like interface with the platform's tree-view constants.
#pragma once

#include "controlpack/COXItemTip.h"
#include "controlpack/tree/COXTreeCal.h"
#include "controlpack/tree/COXTreeCombo.h"
#include "controlpack/tree/COXTreeHeader.h"
#include "controlpack/tree/COXTreeItem.h"
#include "controlpack/tree/CXTreeItemEdit.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CListCtrl.h"

class CDC;


// Extended styles of the tree (the exStyle argument of CreateTree).
constexpr DWORD TVOXS_MULTISEL = 0x80000;
constexpr DWORD TVOXS_COLUMNHDR = 0x100000;
constexpr DWORD TVOXS_ROWSEL = 0x200000;
constexpr DWORD TVOXS_HGRID = 0x400000;
constexpr DWORD TVOXS_VGRID = 0x800000;
constexpr DWORD TVOXS_FLGRID = 0x1000000;
constexpr DWORD TVOXS_PICKANYWHERE = 0x2000000;
constexpr DWORD TVOXS_NOSCROLL = 0x4000000;
constexpr DWORD TVOXS_NOSORTHEADER = 0x8000000;
constexpr DWORD TVOXS_SHAREIMAGELISTS = 0x10000000;
constexpr DWORD TVOXS_ITEMTIPS = 0x20000000;

// Makes the hidden root of a new tree; the script objects install theirs
// (which binds a root node to the item). Null restores the default.
using TreeRootFactory = COXTreeItem* (*)();
void SetTreeRootFactory(TreeRootFactory factory);

class COXTreeCtrl : public CListCtrl {
    DECLARE_DYNAMIC(COXTreeCtrl)
public:
    COXTreeCtrl();
    ~COXTreeCtrl() override;

    // --- Creation and style
    virtual BOOL CreateTree(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwExStyle = 0);
    virtual BOOL InitTree();
    // Adds tree styles (buttons, lines, ...) and the list styles that stand
    // for some of them; TRUE when either changed.
    BOOL ModifyTreeStyle(DWORD style);
    // Removes and adds extended styles (the TVOXS_ bits) of a tree whose
    // window exists; the rows are drawn again when they changed. The list's
    // window style stays as it is. TRUE when the styles changed.
    BOOL ModifyTreeExStyle(DWORD remove, DWORD add);
    DWORD GetTreeStyle() const { return m_treeStyle; }
    DWORD GetExStyle() const { return m_exStyle; }
    COXTreeItem* GetRoot() const { return m_root; }
    COXTreeHeader& GetTreeHeader() { return m_header; }
    int GetIndent() const { return m_indent; }

    // --- Items
    HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItemObject(COXTreeItem* item, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    virtual BOOL Expand(HTREEITEM item, UINT code);
    COXTreeItem* ResolveHandle(HTREEITEM handle) const;
    COXTreeItem* GetSortedInsertPosition(COXTreeItem* parent, LPCTSTR text) const;

    // --- Rows
    BOOL ShowItemRow(COXTreeItem* item);
    int InsertRow(COXTreeItem* item, int row);
    int GetItemIndex(const COXTreeItem* item) const;
    int GetItemIndexFromHandle(HTREEITEM handle) const;
    COXTreeItem* GetRowItem(int row) const;
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;
    void ResetChildren(COXTreeItem* item);
    using CListCtrl::GetItemRect;

    // --- Columns
    int GetColumnCount() const;
    BOOL DeleteColumn(int column);

    // --- Attributes
    BOOL SetItem(TVITEM* tvItem);
    BOOL GetItem(TVITEM* tvItem);
    CString GetItemText(HTREEITEM item, int column = 0);
    BOOL SetItemText(HTREEITEM item, LPCTSTR text, int column = 0);
    UINT GetItemState(HTREEITEM item, UINT mask);
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    int GetStateImageIndex(int row) const;
    BOOL SelectItem(HTREEITEM item, UINT code);
    BOOL EnsureVisible(HTREEITEM item);
    void SetItemHeight(int height);
    int GetItemHeight() const { return m_itemHeight; }
    BOOL GetItemTextFormat(HTREEITEM item, int column, UINT& format) const;
    HTREEITEM GetDropHighlight() const { return m_dropHighlight ? m_dropHighlight->Handle() : nullptr; }

    // --- Structure
    BOOL DeleteItem(HTREEITEM item);
    // Puts `root` in place of the hidden root: every row goes, the new root
    // is marked expanded and its shown descendants get rows. The old root is
    // handed back; from then on it is the caller's.
    COXTreeItem* ReplaceRoot(COXTreeItem* root);
    BOOL SetItemHidden(HTREEITEM item, BOOL hide);
    virtual BOOL SortChildren(HTREEITEM item, int column = 0, BOOL ascending = TRUE, PFNTVCOMPARE compare = nullptr,
                              LPARAM lParamSort = 0);
    COXTreeItem* GetPrevShownItem(COXTreeItem* item) const;
    void RedrawRows(COXTreeItem* item1, COXTreeItem* item2);
    HTREEITEM GetFirstVisibleItem() const;

    // --- Drawing and hit testing
    CRect GetButtonRect(const CRect& cell) const;
    void DrawButton(CDC* dc, const CRect& square, BOOL expanded, COLORREF background);
    void DrawLine(CPen* pen, int shape, const CRect& cell, CDC* dc);
    void DrawItemImages(CDC* dc, COXTreeItem* item, CRect& position, int column, BOOL selected);
    void DrawCellText(LPCTSTR text, int columnFormat, BOOL focusRect, COLORREF cellBackground, UINT textFormat,
                      const CRect& cell, CDC* dc);
    int GetItemIndent(const COXTreeItem* item) const;
    BOOL GetItemPartRect(COXTreeItem* item, CRect& rect, int part, int indentCache = -1);
    CSize GetLabelExtent(int row);
    int HitTest(CPoint point, UINT* flags);
    int GetOptimalColumnWidth(int column);
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    virtual void DrawTreeLines(CDC* dc, const CRect& indentRect, COXTreeItem* item, int level);
    // How a row drawn as selected looks: whether its cells take the
    // selection colours and whether a line is drawn around it. The tree
    // colours every selected row and outlines none.
    struct SelectionLook {
        bool colours = false;
        bool outline = false;
    };
    virtual SelectionLook GetSelectionLook(const DRAWITEMSTRUCT& dis, bool selected) const;
    // Whether the rows at the top level get the line to their parent and
    // carry their siblings' vertical lines (the tree's own look).
    virtual bool DrawsTopLevelLines() const { return true; }
    COLORREF RowBackground() const;

    // --- Item tips: the tree's own answer to a tip request.
    virtual LRESULT FillItemTip(OXITEMTIPDATA* data);
    COXItemTip& GetItemTip() { return m_tip; }
    COXTreeCombo& GetComboEditor() { return m_combo; }
    COXTreeCal& GetDateEditor() { return m_calendar; }
    CWnd* GetActiveEditor() const { return m_activeEditor; }

    // --- Editing hooks of the deriving classes
    virtual int GetEditColumn(COXTreeItem* item, CRect& rect);
    virtual void PrepareEditBox(const CRect& rect);
    CWnd* StartCellEditor(int column, const CRect& rect, HWND listEdit, COXTreeItem* item, LRESULT* result);
    void SetCellText(int column, COXTreeItem* item, LPCTSTR text);

    // The redraw lock's nesting depth and the incremental-search text.
    int GetRedrawLock() const { return m_redrawLock; }
    const CString& GetTypeAheadText() const { return m_typeAhead; }

    // Type-ahead timer id and interval.
    static constexpr UINT_PTR kTypeAheadTimer = 237;
    static constexpr UINT kTypeAheadMs = 500;

protected:
    // The tree lines' dotted pen in the colour (solid where dotted pens are
    // not available); false when no pen could be made.
    BOOL SetLineColor(COLORREF color);

    void PreSubclassWindow() override;
    void PostNcDestroy() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnMButtonDown(UINT nFlags, CPoint point);
    BOOL OnSetFocusNotify(NMHDR* hdr, LRESULT* result);
    BOOL OnKillFocusNotify(NMHDR* hdr, LRESULT* result);
    BOOL OnKeyDownNotify(NMHDR* hdr, LRESULT* result);
    BOOL OnBeginLabelEdit(NMHDR* hdr, LRESULT* result);
    BOOL OnEndLabelEdit(NMHDR* hdr, LRESULT* result);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnStyleChanged(int which, LPSTYLESTRUCT style);
    void OnParentNotify(UINT message, LPARAM lParam);
    LRESULT OnItemTipRequest(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    friend class COXTreeItem;
    LRESULT Notify(UINT code, NMHDR* hdr) const;
    LRESULT NotifyTree(UINT code, UINT action, const TVITEM* oldItem, const TVITEM* newItem) const;
    void LockRedraw();
    void UnlockRedraw();
    void RedrawSelectedRows();
    void TakeFocus();
    void SubclassHeader();
    BOOL HasFocus() const;
    COLORREF CellTextColor(COXTreeItem* item, int column) const;
    int ImageWidth(int list) const;
    CSize ImageSize(int list) const;
    void TypeAhead(UINT vk);
    void ForgetSubtree(COXTreeItem* item, BOOL self);

    BOOL m_initialised = FALSE;
    COXTreeCal m_calendar;
    COXTreeCombo m_combo;
    COXTreeHeader m_header;
    int m_editColumn = -1;
    CWnd* m_activeEditor = nullptr;
    CPoint m_lastClick;
    CXTreeItemEdit m_edit;
    DWORD m_treeStyle = 0;
    CPen m_linePen;
    DWORD m_exStyle = 0;
    int m_indent = 19;
    COXTreeItem* m_root = nullptr;
    int m_itemHeight = 0;
    COXTreeItem* m_dropHighlight = nullptr;
    int m_redrawLock = 0;
    UINT_PTR m_typeAheadTimer = 0;
    CString m_typeAhead;
    HCURSOR m_waitRestore = nullptr;
    BOOL m_ownsRoot = FALSE;
    BOOL m_tipsPending = TRUE;
    COXItemTip m_tip;
    BOOL m_creating = FALSE;
};
