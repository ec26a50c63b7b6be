// A pane of an information panel that holds one tree table filling it. The
// panel makes it for a script (newTreeForm), which fills the table through
// getTreeTable.
#pragma once

#include "scriptobjects/ui/CXTableForm.h"

class CXTreeForm : public CXTableForm {
    DECLARE_DYNAMIC(CXTreeForm)
public:
    CXTreeForm();

    CXTreeTable* GetTreeTable() const { return GetTable(); }

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();
};
