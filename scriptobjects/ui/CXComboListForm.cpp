/*
 * Sets up the shared table form with the combo-and-list template, and gives scripts its members
 * through one dispatch table built on first use.
 */
#include "scriptobjects/ui/CXComboListForm.h"

#include "platform/com/DispatchTable.h"

IMPLEMENT_DYNAMIC(CXComboListForm, CXTableForm)

CXComboListForm::CXComboListForm() : CXTableForm(kComboListTemplate, 1023, Kind::kList, true) {}

const DispatchTable* CXComboListForm::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXComboListForm::GetThisDispatchTable()
{
    static const DispatchTable table = Members(u"ComboListForm", u"getListTable", true);
    return table;
}
