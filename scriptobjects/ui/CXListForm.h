// A pane of an information panel that holds one list table filling it; a
// script makes it with newListForm and fills the table through getListTable.
#pragma once

#include "scriptobjects/ui/CXTableForm.h"

class CXListForm : public CXTableForm {
    DECLARE_DYNAMIC(CXListForm)
public:
    CXListForm();

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();
};
