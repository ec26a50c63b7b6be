// The node of a tree table's hidden root. It answers the node members under
// their own numbers plus 65536 and has no row of its own; a script gets it
// from detachRootNode, hangs nodes below it and gives it back with
// attachRootNode, when its whole tree appears at once.
#pragma once

#include "scriptobjects/ui/CXTreeNode.h"

class CXRootTreeNode : public CXTreeNode {
    DECLARE_DYNAMIC(CXRootTreeNode)
public:
    CXRootTreeNode();
    CXRootTreeNode(COXTreeItem* item, CXTreeTable* table);

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();
};

// A new hidden root: an item with a root node bound to it, which holds the
// one reference. Null (and no node) when the item cannot be made.
COXTreeItem* CreateRootTreeItem();
