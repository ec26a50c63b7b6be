// A pane of an information panel with a labelled combo box above a tree
// table: newComboTreeForm makes it, getComboBox and getTreeTable give its
// parts and setComboBoxLabel names the combo.
#pragma once

#include "scriptobjects/ui/CXTableForm.h"

class CXComboTreeForm : public CXTableForm {
    DECLARE_DYNAMIC(CXComboTreeForm)
public:
    CXComboTreeForm();

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();
};
