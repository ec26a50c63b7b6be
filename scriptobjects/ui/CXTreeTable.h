// The script object "TreeTable": the multi-column tree as a pane shows it to
// scripts. Every row is a COXTreeItem with a CXTreeNode bound to it; the
// hidden root carries a CXRootTreeNode. Scripts add columns, insert, detach
// and attach nodes and take rows off the display. The table holds a
// reference on its root node and on the nodes it attached (attachRootNode);
// a node a script inserted is held by its tree, so that its row stays until
// a script deletes it or the tree goes, however the script's variables fare.
#pragma once

#include "controlpack/tree/COXTreeCtrl.h"
#include "platform/com/oleauto.h"

class CXTreeNode;

// Appends a column: wParam the heading (LPCTSTR), lParam a TreeTableColumn;
// answers the new column count.
constexpr UINT UM_TREETABLE_INSERT_COLUMN = 35371;
// Redraws one row at once: wParam the row, lParam the column (-1 all).
constexpr UINT UM_TREETABLE_EDIT_ITEM = 35377;

struct TreeTableColumn {
    int format = -1; // above 0 right-aligned, 0 centred, below 0 left-aligned
    int width = -1;  // below 0: an even share of the client width
};

class CXTreeTable : public COXTreeCtrl {
    DECLARE_DYNAMIC(CXTreeTable)
public:
    CXTreeTable();
    ~CXTreeTable() override;

    BOOL InitTree() override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    // A selected row is outlined; it takes the selection colours only while
    // it has the keyboard focus in the focused table.
    SelectionLook GetSelectionLook(const DRAWITEMSTRUCT& dis, bool selected) const override;
    // The top-level rows stand without lines to the hidden root.
    bool DrawsTopLevelLines() const override { return false; }

    // The script members' work, on the user-interface thread.
    int AddColumn(LPCTSTR heading, int format, int width);
    // Gives the first `m_nColumnCount` columns shares of `width` in
    // proportion to their widths.
    void FitColumns(int width, bool force);
    BOOL RemoveNodeRows(CXTreeNode* node);
    void RemoveAllRows();
    // A node for a new item with the text, or the given node moved; null on failure.
    CXTreeNode* InsertNode(const VARIANT& what, CXTreeNode* parent, CXTreeNode* after);
    // The tree takes its reference on a node a script linked into it.
    static void KeepInTree(CXTreeNode* node);
    // Deletes the node's item with its subtree and rows; false for a node
    // without an item, a hidden root or a row of another table.
    BOOL DeleteNodeItem(CXTreeNode* node);
    CXTreeNode* DetachRootNode();
    // False when nothing was attached and the node is not the shown root.
    bool AttachRootNode(CXTreeNode* root, bool redraw);
    void DefineContextMenu(LPCTSTR path);
    void SetEnabled(bool enable);
    // The script's function called with the node of a row the user double
    // clicks; null for none. The table holds one reference.
    void SetDoubleClickHandler(IDispatch* function);
    IDispatch* DoubleClickHandler() const { return m_pDoubleClick; }
    // Whether the item belongs to the tree this table shows now.
    bool Shows(const COXTreeItem* item) const;
    // Defines a node's children the first time its row is drawn.
    void DefineChildren(CXTreeNode* node);

    const CString& GetContextMenuScript() const { return m_strContextMenuScript; }
    int GetAddedColumnCount() const { return m_nColumnCount; }
    bool IsEnabledByScript() const { return m_bEnable; }

    // Deletes every item, then every column.
    void DeleteAllColumns();
    // The colour scheme's text and background colours and the controls
    // font, for the rows, their lines and the in-place editor.
    void TakeSchemeLook();

    // The last reference deletes the table, and its window with it.
    void OnFinalRelease() override;
    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

protected:
    // After a heading changed outside column fitting, the last added column
    // reaches the right edge.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The node object for an item the table makes.
    virtual CXTreeNode* NewNode(COXTreeItem* item);
    // The table members under ids moved by `offset` (a deriving object lists
    // them after its own).
    static void AddMembers(DispatchTable& table, DISPID offset);

    void OnSize(UINT type, int cx, int cy);
    void OnLButtonUp(UINT flags, CPoint point);
    // The tree's own handling, then the double-click handler with the row's node.
    void OnLButtonDblClk(UINT flags, CPoint point);
    // The context-menu script fills a popup for the row under the point (the
    // selected row from the keyboard).
    void OnContextMenu(CWnd* wnd, CPoint point);
    // The scheme's colours or font changed: the table takes the new ones.
    LRESULT OnSchemeChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnInsertColumn(WPARAM wParam, LPARAM lParam);
    LRESULT OnEditItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Drops the table's references on the nodes of the tree below `root`
    // (the root's own included) and leaves them without a table.
    void ReleaseNodes(COXTreeItem* root);
    // The same for the nodes below the root, after their rows have gone.
    void ReleaseNodesBelowRoot();
    void ReleaseCollected(COXTreeItem* root, bool withRoot);

    CString m_strContextMenuScript;
    int m_nRedrawColumn = -1;
    bool m_bFitting = false;
    int m_nColumnCount = 0;
    bool m_bEnable = true;
    IDispatch* m_pDoubleClick = nullptr;
};
