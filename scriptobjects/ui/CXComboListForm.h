// A pane of an information panel with a labelled combo box above a list
// table: newComboListForm makes it, getComboBox and getListTable give its
// parts and setComboBoxLabel names the combo.
#pragma once

#include "scriptobjects/ui/CXTableForm.h"

class CXComboListForm : public CXTableForm {
    DECLARE_DYNAMIC(CXComboListForm)
public:
    CXComboListForm();

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();
};
