/*
 * Answers a script's calls on one row of a list table. The handlers that touch the tree find their
 * object through Owner, work inside RunTreeWork and set a result only after that work has ended. A
 * row that is no longer live, or has no neighbour, leaves the result unset.
 */
#include "scriptobjects/ui/CXListItem.h"

#include "controlpack/tree/COXTreeItem.h"
#include "platform/com/oleauto.h"
#include "scriptobjects/ui/CXTreeTable.h"

IMPLEMENT_DYNAMIC(CXListItem, CXTreeNode)

namespace {

CXListItem& Owner(const DispCall& call) { return *static_cast<CXListItem*>(vesk::afx::DispOwner(call)); }

// The node of the row beside the item, with a new reference; empty
// (without the deleted-node line) when there is none.
void ReturnBeside(DispCall& call, bool next)
{
    IDispatch* found = nullptr;
    RunTreeWork([&] {
        COXTreeItem* item = Owner(call).LiveItem(false);
        if (!item) return;
        if (CXTreeNode* other = CXTreeNode::FromItem(next ? item->next : item->previous))
            found = other->GetIDispatch(FALSE);
    });
    if (found) call.Return(found);
}

} // namespace

CXListItem::CXListItem(COXTreeItem* item, CXTreeTable* table) : CXTreeNode(item, table, false) {}

const DispatchTable* CXListItem::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXListItem::GetThisDispatchTable()
{
    static const DispatchTable table = [] {
        DispatchTable t = CCmdTarget::GetThisDispatchTable();
        t.Property(u"type", 1, VT_BSTR, [](DispCall& c) { c.Return(u"ListItem"); });
        t.Method(u"getNextItem", 2, VT_VARIANT, {}, [](DispCall& c) { ReturnBeside(c, true); });
        t.Method(u"getPreviousItem", 3, VT_VARIANT, {}, [](DispCall& c) { ReturnBeside(c, false); });
        t.Method(u"getListTable", 4, VT_VARIANT, {}, [](DispCall& c) {
            IDispatch* found = nullptr;
            RunTreeWork([&] {
                CXListItem& item = Owner(c);
                // The table is handed out only while its pointer is set, its window exists and
                // this row is still live; otherwise the script gets no value.
                if (item.m_pTable && ::IsWindow(item.m_pTable->m_hWnd) && item.LiveItem(false))
                    found = item.m_pTable->GetIDispatch(FALSE);
            });
            if (found) c.Return(found);
        });
        // Shifting the node's ids keeps them clear of ids 1 to 4 above: a node member with id 3
        // answers as 65539.
        AddMembers(t, 65536);
        return t;
    }();
    return table;
}
