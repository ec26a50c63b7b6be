// The script object "ListTable": a tree table used as a flat list. Its rows
// are list items directly below the hidden root; the tree table's members
// answer as well, at their ids plus 65536.
#pragma once

#include "scriptobjects/ui/CXTreeTable.h"

class CXListTable : public CXTreeTable {
    DECLARE_DYNAMIC(CXListTable)
public:
    CXListTable();

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

protected:
    CXTreeNode* NewNode(COXTreeItem* item) override;
};
