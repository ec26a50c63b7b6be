// The script object "ListItem": one row of a list table. It is a tree node
// directly below the table's hidden root; besides the node's members (at
// their ids plus 65536) it walks to the rows beside it and to its table.
#pragma once

#include "scriptobjects/ui/CXTreeNode.h"

class CXListItem : public CXTreeNode {
    DECLARE_DYNAMIC(CXListItem)
public:
    CXListItem(COXTreeItem* item, CXTreeTable* table);

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();
};
