/*
 * Sets up the shared table form with the combo-and-tree template, and gives scripts its members
 * through one dispatch table built on first use.
 */
#include "scriptobjects/ui/CXComboTreeForm.h"

#include "platform/com/DispatchTable.h"

IMPLEMENT_DYNAMIC(CXComboTreeForm, CXTableForm)

CXComboTreeForm::CXComboTreeForm() : CXTableForm(kComboTreeTemplate, 1418, Kind::kTree, true) {}

const DispatchTable* CXComboTreeForm::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXComboTreeForm::GetThisDispatchTable()
{
    static const DispatchTable table = Members(u"ComboTreeForm", u"getTreeTable", true);
    return table;
}
