// The script object "TreeNode": one row of a tree table. The node stands for
// one COXTreeItem and is found from it through g_liveTreeItems; a node whose
// item has gone stays usable as an object, but its members write the
// deleted-node line and answer empty. The node owns its item: when its last
// reference goes the item leaves the tree (rows included) and is deleted.
// A node a script linked into a tree is held by that tree as well (one
// reference, m_bTableHoldsRef), so that its row stays whatever becomes of
// the script's variables; the tree lets go when the row is deleted or the
// tree itself goes.
#pragma once

#include "platform/base/collections.h"
#include "platform/mfc/afxdisp.h"

#include <functional>
#include <vector>

class COXTreeItem;
class CXTreeTable;
class TreeNodeValueSource;

class CXTreeNode : public CCmdTarget {
    DECLARE_DYNAMIC(CXTreeNode)
public:
    // Stands in for an item in a node made without one.
    static constexpr uintptr_t kHiddenRootMarker = 0xFFFF0000u;

    CXTreeNode();
    CXTreeNode(COXTreeItem* item, CXTreeTable* table, bool needsDefining);
    ~CXTreeNode() override;

    // The node bound to a live item, else null.
    static CXTreeNode* FromItem(const COXTreeItem* item);
    // The node a script value holds, else null.
    static CXTreeNode* FromVariant(const VARIANT& value);
    // The node's item while it exists and is still bound to this node; null
    // otherwise, after writing the deleted-node line when `report`.
    COXTreeItem* LiveItem(bool report) const;
    COXTreeItem* Item() const { return m_pItem; }

    CString GetText(int column) const;
    // Sets a cell's text; a further column's cell is made when missing and,
    // with `plainEdit`, edited as free text. The shown cell is redrawn.
    void SetText(LPCTSTR text, int column, bool plainEdit);
    // Redraws the node's row (or one column of it) when the row is shown.
    void RedrawCell(int column);

    // Properties: heap VARIANTs by name.
    BOOL SetProperty(LPCTSTR name, const VARIANT& value);
    VARIANT GetProperty(LPCTSTR name, const VARIANT& defaultValue);
    VARIANT RemoveProperty(LPCTSTR name);
    void ClearProperties();

    // The node's script function for its children, with one reference; null when none.
    IDispatch* FunctionHandler() const { return m_pFunctionHandler; }
    void SetFunctionHandler(IDispatch* function);

    CXTreeTable* m_pTable = nullptr;
    bool m_bHasChildren = false;
    // False: clicks on the row act as on a plain list row.
    bool m_bClickThrough = true;
    bool m_bNeedsDefining = false;
    // The node's table or tree holds a reference of its own on the node.
    bool m_bTableHoldsRef = false;
    int m_nRefreshGeneration = -1;

    // A debugger's value row: kind (0 plain, 2 static field, 4 instance
    // field), the value's tag letter, the frame slot of a local variable
    // (-1 for none), whether a click may expand it, and the suspension at
    // which its value was last read.
    int m_nKind = 0;
    char16_t m_chTag = u'L';
    int m_nSlot = -1;
    bool m_bExpandable = true;
    int m_nRefreshMark = -1;
    // Set once the row's children were made from its value.
    bool m_bPopulated = false;

    // The row's value source, with the row's reference; replacing it
    // releases the previous one.
    TreeNodeValueSource* ValueSource() const { return m_pValueSource; }
    void SetValueSource(TreeNodeValueSource* source);

    // Sets a cell's text only when it differs; a shown cell is redrawn.
    void SetColumnText(const CString& text, int column);
    // Shows or hides the node's row (in its table when it is shown there).
    void SetVisible(bool visible, bool redraw);
    bool IsHidden() const;

    void OnFinalRelease() override;
    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

protected:
    // The node members under ids moved by `offset` (a deriving object lists
    // them after its own).
    static void AddMembers(DispatchTable& table, DISPID offset);

private:
    COXTreeItem* m_pItem;
    CMapStringToPtr m_properties;
    IDispatch* m_pFunctionHandler = nullptr;
    TreeNodeValueSource* m_pValueSource = nullptr;
};

// Takes the references trees hold on the nodes of the subtree below `top`
// (and on its own node with `withTop`): the flags are cleared and the nodes
// come back in tree order, for ReleaseTreeHolds once their items may go.
std::vector<CXTreeNode*> TakeTreeHolds(COXTreeItem* top, bool withTop);
// Drops the references TakeTreeHolds took, deepest nodes first.
void ReleaseTreeHolds(const std::vector<CXTreeNode*>& nodes);

// Runs the work on the user-interface thread; without a main window (a
// table made outside the program) on the calling thread.
void RunTreeWork(const std::function<void()>& work);
