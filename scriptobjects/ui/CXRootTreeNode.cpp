/*
 * Supplies the hidden root item of tree controls together with its script node, through a factory
 * installed while static objects are made.
 */
#include "scriptobjects/ui/CXRootTreeNode.h"

#include "controlpack/tree/COXTreeCtrl.h"

#include <new>

IMPLEMENT_DYNAMIC(CXRootTreeNode, CXTreeNode)

namespace {

// Every tree control of the program gets its hidden root with a root node.
const bool g_rootFactoryInstalled = (SetTreeRootFactory(CreateRootTreeItem), true);

} // namespace

CXRootTreeNode::CXRootTreeNode() = default;

CXRootTreeNode::CXRootTreeNode(COXTreeItem* item, CXTreeTable* table) : CXTreeNode(item, table, false) {}

// The node's constructor gets the item, so its pointer is not kept here.
COXTreeItem* CreateRootTreeItem()
{
    auto* item = new (std::nothrow) COXTreeItem;
    if (!item) return nullptr;
    new CXRootTreeNode(item, nullptr);
    return item;
}

const DispatchTable* CXRootTreeNode::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXRootTreeNode::GetThisDispatchTable()
{
    static const DispatchTable table = [] {
        // Starts from the CCmdTarget table, not CXTreeNode's, so the node members are added only
        // under the shifted numbers.
        DispatchTable t = CCmdTarget::GetThisDispatchTable();
        AddMembers(t, 65536);
        return t;
    }();
    return table;
}
